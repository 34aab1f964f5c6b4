// A whole-program session in the font editor with a ZEI font: the editor is opened from the
// text menu, a ZEI font is imported through the import menu into "BLOCK.HZE", and
// character 66 ("B") is moved to 67 ("C"). The glyph table of the written font then has no
// glyph for 66, the outline and advance of 66 under 67, and every other glyph and advance
// as the import wrote it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ScreenPixels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ZeiFiles.h"
#include "text/FontEditorState.h"
#include "text/GlyphCoding.h"
#include "text/HzeFont.h"
#include "e2e/MenuSession.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;
// The pointer's place when the import menu opens: the menu's panel starts 32 pixels above
// it; item i is centred 24 + 4 + 21 (i - 1) + 10 pixels below the panel's top.
constexpr int kMenuX = 400, kMenuY = 400;

std::string g_folder;
std::vector<uint8_t> g_imported;
bool g_importSeen = false, g_movedSeen = false;

struct TGlyphEntry {
    int32_t offset = 0;
    uint16_t width = 0;
};

TGlyphEntry EntryOf(const std::vector<uint8_t>& file, uint16_t c) {
    TGlyphEntry e;
    const size_t at = 48 + 6 * static_cast<size_t>(c - 32);
    std::memcpy(&e.offset, &file[at], 4);
    std::memcpy(&e.width, &file[at + 4], 2);
    return e;
}

std::vector<uint8_t> GlyphOf(const std::vector<uint8_t>& file, uint16_t c) {
    const int32_t from = EntryOf(file, c).offset, to = EntryOf(file, static_cast<uint16_t>(c + 1)).offset;
    return std::vector<uint8_t>(file.begin() + kHzeHeaderSize + from, file.begin() + kHzeHeaderSize + to);
}

std::vector<TVectorRecord> Decoded(const std::string& font, uint16_t c) {
    ReleaseFont();
    LoadFont(font);
    ExtractGlyph("OUT.TMP", c);
    ReleaseFont();
    return test::ReadRecordFile(g_folder + "OUT.TMP");
}

void CheckMovedCharacter() {
    g_movedSeen = true;
    const std::vector<uint8_t> moved = test::ReadFileBytes(g_folder + "BLOCK.HZE");
    ASSERT_GE(moved.size(), static_cast<size_t>(kHzeHeaderSize));
    EXPECT_TRUE(GlyphOf(moved, 66).empty());
    EXPECT_EQ(EntryOf(moved, 67).width, EntryOf(g_imported, 66).width);
    // The glyph went through the work file: 67 decodes to the outline 66 had.
    test::WriteFileBytes(g_folder + "IMPORTED.HZE", g_imported);
    const auto was = Decoded("IMPORTED.HZE", 66), now = Decoded("BLOCK.HZE", 67);
    ASSERT_EQ(was.size(), 3u);
    ASSERT_EQ(now.size(), was.size());
    for (size_t i = 0; i < was.size(); ++i) {
        EXPECT_EQ(now[i].Op, was[i].Op) << i;
        EXPECT_NEAR(now[i].X, was[i].X, 0.005) << i;
        EXPECT_NEAR(now[i].Y, was[i].Y, 0.005) << i;
    }
    for (uint16_t c = 32; c <= 255; ++c) {
        if (c == 66 || c == 67) continue;
        EXPECT_EQ(GlyphOf(moved, c), GlyphOf(g_imported, c)) << c;
        EXPECT_EQ(EntryOf(moved, c).width, EntryOf(g_imported, c).width) << c;
    }
}

void PlayMove();

void PlayZeiSession() {
    script::TypeAltChar('t');  // "Text": its block as the side menu
    script::TypeChar('z');     // "Zeicheneditor", 9911
    script::MoveMouse(kMenuX, kMenuY);
    script::TypeChar('i');  // "Importieren"
    // The import menu stands where the pointer was when it opened.
    script::Check(PlayMove);
}

void PlayMove() {
    const int x = CursorX + 12, y = CursorY - 32 + 24 + 4 + 5 * 21 + 10;  // item 6, ZEI
    script::Click(script::Button::Left, x, y);
    script::FileDialogHighlight(g_folder + "BLOCK.ZEI");
    script::FileDialogAccept();
    script::TypeChar(kEsc);  // the font-list menu offered after the import: left alone
    script::Check([] {
        g_importSeen = true;
        EXPECT_EQ(FontEditorState.Loaded, kFontLoaded);
        EXPECT_NE(FontEditorState.FontFile.find("BLOCK.HZE"), std::string::npos);
        g_imported = test::ReadFileBytes(g_folder + "BLOCK.HZE");
        ASSERT_GE(g_imported.size(), static_cast<size_t>(kHzeHeaderSize));
        EXPECT_FALSE(GlyphOf(g_imported, 66).empty());
        EXPECT_FALSE(GlyphOf(g_imported, 65).empty());
        EXPECT_TRUE(GlyphOf(g_imported, 67).empty());
        EXPECT_EQ(EntryOf(g_imported, 66).width, 625);
    });
    script::TypeChar('g');  // "Zeichen bewegen", 8980
    script::TypeChar('B');  // the source
    script::TypeChar(kEnter);
    script::TypeChar('C');  // the target
    script::TypeChar(kEnter);
    script::TypeChar(kEsc);  // no further source
    script::Check(CheckMovedCharacter);
    script::TypeChar('r');  // "Zurück"
}

class ZeiFontEditorSessionTest : public test::ProgramFolderTest {};

TEST_F(ZeiFontEditorSessionTest, AZeiFontImportedAndACharacterMoved) {
    g_folder = Folder();
    // ZEI codes 33 and 34 become the characters 65 and 66; 66 is 6.25 wide.
    std::vector<uint8_t> zei =
        test::ZeiFileBytes({{33, test::Concat({test::LineRecord(1, 1, 'A'), test::LineRecord(3, 8)})},
                            {34, test::Concat({test::LineRecord(2, 1, 'A'), test::LineRecord(2, 9), test::LineRecord(6, 5)})}});
    zei[21 + 6 * 34 + 1] = 25;
    zei[21 + 6 * 34 + 2] = 6;
    test::WriteFileBytes(Path("BLOCK.ZEI"), zei);
    test::WriteStoredMenuStyle(1);  // the text side menu with its hot keys
    test::RunScriptedSession(Folder(), PlayZeiSession);

    EXPECT_TRUE(g_importSeen);
    EXPECT_TRUE(g_movedSeen);
}

}  // namespace
}  // namespace zevo
