// A whole-program session in the font editor. The edited font of an earlier visit has
// been deleted: the editor starts without a font at code 65, and taking a character shows
// message 390. The user then imports a TrueType font from the editor's import menu, takes
// its "A" out and stores it as code 66: the new font's "B" decodes to the outline of "A"
// and has A's ink width as its advance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/ExternalTool.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "text/FontEditorState.h"
#include "text/GlyphCoding.h"
#include "text/HzeFont.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr uint8_t kEnter = 13;
// Where the pointer stands when the import menu opens: the menu's panel starts 32 pixels
// above it; with its caption bar, item i is centred 24 + 4 + 21 (i - 1) + 10 pixels
// below the panel's top, 12 pixels right of its left edge.
constexpr int kMenuX = 400, kMenuY = 400;

std::string g_folder;
bool g_startSeen = false, g_storedSeen = false, g_leftSeen = false;
float g_gridX = 0, g_gridY = 0;
TWorldRect g_plate;

std::vector<TVectorRecord> Decoded(uint16_t c) {
    ExtractGlyph("OUT.TMP", c);
    return test::ReadRecordFile(g_folder + "OUT.TMP");
}

void CheckStoredCharacter() {
    g_storedSeen = true;
    EXPECT_EQ(FontEditorState.FontFile, "TEXTFONT.HZE");
    EXPECT_EQ(FontEditorState.CurrentCode, 66);
    ReleaseFont();
    LoadFont("TEXTFONT.HZE");
    const auto a = Decoded('A'), b = Decoded('B');
    ASSERT_EQ(a.size(), 5u);
    ASSERT_EQ(b.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(b[i].Op, a[i].Op) << i;
        EXPECT_NEAR(b[i].X, a[i].X, 0.005) << i;
        EXPECT_NEAR(b[i].Y, a[i].Y, 0.005) << i;
    }
    EXPECT_NEAR(GetGlyphWidth('A'), 5.0, 0.005);  // the ink width after the import
    EXPECT_NEAR(GetGlyphWidth('B'), GetGlyphWidth('A'), 0.01);
}

void PlayImport();

void PlayFontEditorSession() {
    // The font of an earlier visit is gone.
    FontEditorState.FontFile = "GONE.HZE";
    FontEditorState.Loaded = kFontLoaded;
    FontEditorState.CurrentCode = 70;
    script::Check([] {
        GridStepX = 2.5f;
        GridStepY = 1.5f;
        g_gridX = GridStepX;
        g_gridY = GridStepY;
        g_plate = PlateRect;
    });
    script::TypeAltChar('t');  // "Text": its block as the side menu
    script::TypeChar('z');     // "Zeicheneditor", 9911
    script::Check([] {
        g_startSeen = true;
        EXPECT_EQ(FontEditorState.Loaded, kNoFontLoaded);
        EXPECT_EQ(FontEditorState.CurrentCode, 65);
        EXPECT_TRUE(FontEditorState.FontFile.empty());
        EXPECT_EQ(GridStepX, 0.0f);
        EXPECT_EQ(ViewMode, 6);
    });
    script::TypeChar('h');  // "Zeichen holen" without a font: message 390
    script::MoveMouse(kMenuX, kMenuY);
    script::TypeChar('i');  // "Importieren"
    // Handed over while the import menu waits: the menu stands where the pointer was when
    // it opened, so the rest of the session is queued from here.
    script::Check(PlayImport);
}

void PlayImport() {
    const int x = CursorX + 12, y = CursorY - 32 + 24 + 4 + 2 * 21 + 10;  // item 3, "TrueType"
    script::Click(script::Button::Left, x, y);
    script::FileDialogHighlight(g_folder + "TEXTFONT.TTF");
    script::FileDialogAccept();
    script::TypeChar(27);  // the font-list menu offered after the import: left alone
    script::TypeChar('h');  // "Zeichen holen": "A"
    script::TypeChar('A');
    script::TypeChar(kEnter);
    script::TypeChar('s');  // "Zeichen speichern": as "B"
    script::TypeChar('B');
    script::TypeChar(kEnter);
    script::Check(CheckStoredCharacter);
    script::TypeChar('r');  // "Zurück", 9900: the workspace ends
    script::Check([] {
        g_leftSeen = true;
        EXPECT_EQ(GridStepX, g_gridX);
        EXPECT_EQ(GridStepY, g_gridY);
        EXPECT_EQ(+PlateRect.X2, +g_plate.X2);
        EXPECT_EQ(ViewMode, 2);
        EXPECT_FALSE(platform::FileExists(g_folder + "VekAR3.TMP"));
        EXPECT_FALSE(platform::FileExists(g_folder + "TEXTFONT.BAK"));
        EXPECT_EQ(FontEditorState.Loaded, kFontLoaded);  // the font is kept for the next visit
    });
}

class FontEditorSessionTest : public test::ProgramFolderTest {};

TEST_F(FontEditorSessionTest, ATrueTypeLetterTakenAndStoredUnderAnotherCode) {
    g_folder = Folder();
    const auto run = test::RunTool({test::SystemPython(),
                                    std::string(ZEVO_FIXTURE_DIR) + "/fonts/make_truetype_fixtures.py", Folder()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    test::WriteStoredMenuStyle(1);  // the text side menu with its hot keys
    script::SetDeliverOnWait(true);
    ShowStartScreenTestSeam = PlayFontEditorSession;
    script::PushBoxAnswer(platform::IDOK);  // the installation is not complete yet
    script::EditorClose();                  // and its report is closed
    script::PushBoxAnswer(platform::IDOK);  // message 390
    script::PushBoxAnswer(platform::IDOK);  // the font list is not available yet
    // The session ends where the script does: at the next wait for a command.
    EXPECT_THROW(Zevo7(Folder(), {}), script::ScriptExhausted);

    EXPECT_TRUE(g_startSeen);
    EXPECT_TRUE(g_storedSeen);
    EXPECT_TRUE(g_leftSeen);
    bool saw390 = false;
    for (const auto& box : script::BoxesShown()) saw390 = saw390 || box.text.find("Kein Zeichensatz") != std::string::npos;
    EXPECT_TRUE(saw390);
    EXPECT_NE(test::ReadFileText(Path("MENUREC.TXT")).find("#9911 : "), std::string::npos);
}

}  // namespace
}  // namespace zevo
