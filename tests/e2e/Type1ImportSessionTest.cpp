// A whole-program session in the font editor: the user imports Nimbus Sans (Debian's
// fonts-urw-base35, written as a ".PFB" by python3-fonttools) through the editor's import
// menu (item 1, Type 1), then corrects the contour direction of the whole font through the
// character tools menu (item 3). The written ".HZE" holds every letter A to Z, each with its
// outer contours counter-clockwise and its holes clockwise (as Type 1 outlines run already:
// the pass rewrites the font with the characters unchanged).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CurveFlattening.h"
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
#include "text/CharacterSense.h"
#include "text/FontEditorState.h"
#include "text/GlyphCoding.h"
#include "text/HzeFont.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr const char* kFont = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular";
constexpr const char* kMakePfb = R"PY(
import sys
from fontTools import t1Lib
data, kind = t1Lib.read(sys.argv[1])
t1Lib.write(sys.argv[2], data, 'PFB')
)PY";
// Where the pointer stands when a choice menu opens; item i of the menu is centred
// 24 + 4 + 21 (i - 1) + 10 pixels below the panel's top (32 above the pointer).
constexpr int kMenuX = 400, kMenuY = 400;

std::string g_folder;
bool g_importSeen = false, g_correctedSeen = false;

int MenuItemY(int item) { return CursorY - 32 + 24 + 4 + (item - 1) * 21 + 10; }

// The letters of the written font, each judged by the program's own direction check on
// its flattened outline: the number of letters with a glyph and of wrong contours.
void JudgeLetters(int& letters, int& wrong) {
    ReleaseFont();
    LoadFont("NIMBUSS.HZE");
    letters = wrong = 0;
    for (uint16_t c = 'A'; c <= 'Z'; ++c) {
        if (!HasGlyph(c)) continue;
        ++letters;
        ExtractGlyph("OUT.TMP", c);
        ArcPrecision = 26;
        CurveResolution = 10;
        FlattenCurvesFile("OUT.TMP", "OUT.FLT", 12, 0);
        TContourCheck check;
        CheckCharacterContours("OUT.FLT", check);
        EXPECT_GT(check.Judged, 0) << char(c);
        for (uint8_t w : check.Wrong) wrong += w;
    }
}

void PlayCorrection();

void PlayImport() {
    script::Click(script::Button::Left, CursorX + 12, MenuItemY(1));  // "Type 1"
    script::FileDialogHighlight(g_folder + "NIMBUSS.PFB");
    script::FileDialogAccept();
    script::TypeChar(27);  // the font-list menu offered after the import: left alone
    script::Check([] {
        g_importSeen = true;
        EXPECT_EQ(FontEditorState.FontFile, "NIMBUSS.HZE");
        EXPECT_EQ(FontEditorState.Loaded, kFontLoaded);
        EXPECT_TRUE(platform::FileExists(g_folder + "NIMBUSSS.HZE"));  // the special characters
        int letters = 0, wrong = 0;
        JudgeLetters(letters, wrong);
        EXPECT_EQ(letters, 26);
    });
    script::MoveMouse(kMenuX, kMenuY);
    script::TypeChar('w');  // "Zeichenwerkzeuge", 8979
    script::Check(PlayCorrection);
}

void PlayCorrection() {
    script::Click(script::Button::Left, CursorX + 12, MenuItemY(3));  // the whole font
    script::Check([] {
        g_correctedSeen = true;
        int letters = 0, wrong = 0;
        JudgeLetters(letters, wrong);
        EXPECT_EQ(letters, 26);
        EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(platform::FileExists(g_folder + "NIMBUSS.BAK"));
    });
    script::TypeChar('r');  // "Zurück", 9900
}

void PlaySession() {
    script::TypeAltChar('t');  // "Text": its block as the side menu
    script::TypeChar('z');     // "Zeicheneditor", 9911
    script::MoveMouse(kMenuX, kMenuY);
    script::TypeChar('i');  // "Importieren"
    script::Check(PlayImport);
}

class Type1ImportSessionTest : public test::ProgramFolderTest {};

TEST_F(Type1ImportSessionTest, NimbusSansImportedAndTurnedTheRightWay) {
    g_folder = Folder();
    const std::string python = test::SystemPython();
    const auto made = test::RunTool({python, "-c", kMakePfb, std::string(kFont) + ".t1", Folder() + "NIMBUSS.PFB"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    test::WriteFileBytes(Path("NIMBUSS.afm"), test::ReadFileBytes(std::string(kFont) + ".afm"));
    if (!test::PosixFileExists(Path("ZUORD.ASC")))
        test::WriteFileBytes(Path("ZUORD.ASC"), test::ReadFileBytes(test::FixturePath("../../data/fonts/ZUORD.ASC")));
    test::WriteStoredMenuStyle(1);  // the text side menu with its hot keys
    script::SetDeliverOnWait(true);
    ShowStartScreenTestSeam = PlaySession;
    script::PushBoxAnswer(platform::IDOK);  // the installation is not complete yet
    script::EditorClose();                  // and its report is closed
    script::PushBoxAnswer(platform::IDOK);  // the font list is not available yet
    EXPECT_THROW(Zevo7(Folder(), {}), script::ScriptExhausted);
    EXPECT_TRUE(g_importSeen);
    EXPECT_TRUE(g_correctedSeen);
}

}  // namespace
}  // namespace zevo
