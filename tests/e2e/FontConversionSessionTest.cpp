// A whole-program session in the font editor: an ".LZ1" archive is imported from the
// editor's import menu, the pairs are kerned automatically with Fr 0.5, and the font is
// exported as a ZCOM file. The font file then holds the free space in its header and a pair
// table behind its glyphs, and the ZCOM file the space and both characters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ScreenPixels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/BinLz1Fonts.h"
#include "support/TestSupport.h"
#include "text/FontEditorState.h"
#include "text/HzeFont.h"
#include "text/PairSpacing.h"
#include "e2e/MenuSession.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr int kMenuX = 400, kMenuY = 400;
// Item i of a choice menu opened at the pointer: the panel starts 32 pixels above it; with
// its caption bar, item i is centred 24 + 4 + 21 (i - 1) + 10 pixels below the panel's top.
int ItemY(int i) { return CursorY - 32 + 24 + 4 + 21 * (i - 1) + 10; }

std::string g_folder;
bool g_importSeen = false, g_kernSeen = false, g_exportSeen = false;

void PlayExport();
void PlayKerning();

void PlayImport() {
    script::Click(script::Button::Left, CursorX + 12, ItemY(7));  // ".LZ1"
    script::FileDialogAccept(g_folder + "BARS.LZ1");
    script::TypeChar(27);  // the font-list menu offered after the import: left alone
    script::Check([] {
        g_importSeen = true;
        EXPECT_EQ(FontEditorState.FontFile, "BARS.HZE");
        EXPECT_EQ(FontEditorState.Loaded, kFontLoaded);
        EXPECT_TRUE(HasGlyph('I'));
        EXPECT_TRUE(HasGlyph('V'));
    });
    script::TypeChar('j');  // "Paare justieren", 8986: Fr asked
    script::TypeText("0.5");
    script::PressKey(platform::VK_F1);
    script::Check(PlayKerning);
}

void PlayKerning() {
    g_kernSeen = true;
    const auto bytes = test::ReadFileBytes(g_folder + "BARS.HZE");
    ASSERT_GT(bytes.size(), 1661u);
    EXPECT_EQ(bytes[1654], 50);
    int32_t dataSize = 0;
    std::memcpy(&dataSize, &bytes[48 + 6 * 224], 4);
    ASSERT_EQ(bytes.size(), 1661u + dataSize + 6401u);  // the pair table behind the glyphs
    ReleaseFont();
    LoadFont("BARS.HZE");
    // The same shapes kern alike. The strokes stand at the edges of their advance, so the
    // pair opens by about the free space (0.5 mm, less the share of free area).
    EXPECT_GT(GetKerning('I', 'I'), 0);
    EXPECT_LE(GetKerning('I', 'I'), 5);
    EXPECT_EQ(GetKerning('I', 'I'), GetKerning('V', 'I'));
    EXPECT_EQ(GetKerning('I', 'V'), GetKerning('V', 'V'));
    script::MoveMouse(kMenuX, kMenuY);
    script::TypeChar('e');  // "Exportieren": the export menu at the pointer
    script::Check(PlayExport);
}

void PlayExport() {
    script::Click(script::Button::Left, CursorX + 12, ItemY(3));  // "Kuhlmann ZCOM"
    script::FileDialogAccept(g_folder + "BARS.SOR");
    script::Check([] {
        g_exportSeen = true;
        EXPECT_EQ(test::ReadFileText(g_folder + "BARS.SOR"),
                  "PR SPACE 10.00\r\nEND 2.5\r\n"
                  "PR I 10.00\r\nM 1.25 10\r\nD 1.25 0\r\nD 3.25 0\r\nD 3.25 10\r\nEND 4.5\r\n"
                  "PR V 10.00\r\nM 1.25 10\r\nD 1.25 0\r\nD 3.25 0\r\nD 3.25 10\r\nEND 4.5\r\n");
    });
    script::TypeChar('r');  // "Zurück"
}

void PlayFontConversionSession() {
    script::TypeAltChar('t');  // "Text"
    script::TypeChar('z');     // "Zeicheneditor", 9911
    script::MoveMouse(kMenuX, kMenuY);
    script::TypeChar('i');  // "Importieren"
    script::Check(PlayImport);
}

class FontConversionSessionTest : public test::ProgramFolderTest {};

TEST_F(FontConversionSessionTest, AnArchiveImportedKernedAndExportedAsZcom) {
    g_folder = Folder();
    // Two open boxes 2 mm wide and 10 mm high.
    const std::vector<TVectorRecord> bar = {{11, 0, 10, 0}, {10, 0, 0, 0}, {10, 2, 0, 0}, {10, 2, 10, 0}};
    test::WriteFileBytes(Path("BARS.LZ1"), test::Lz1ArchiveBytes({{'I', bar}, {'V', bar}}));
    test::WriteStoredMenuStyle(1);  // the text side menu with its hot keys
    test::RunScriptedSession(Folder(), PlayFontConversionSession);
    EXPECT_TRUE(g_importSeen);
    EXPECT_TRUE(g_kernSeen);
    EXPECT_TRUE(g_exportSeen);
}

}  // namespace
}  // namespace zevo
