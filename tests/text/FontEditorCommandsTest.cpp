// The font editor's character view, the character table chooser and the commands that
// take a character out of the font and store it back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/FontFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "text/CharacterTable.h"
#include "text/FontEditorCommands.h"
#include "text/FontEditorState.h"
#include "text/GlyphCoding.h"
#include "text/GlyphEditorView.h"
#include "text/HzeFont.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Character codes for TypeChar. The table's movement keys are given as scan codes instead.
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;

std::vector<uint8_t> GlyphBytes(const std::vector<TVectorRecord>& records) {
    std::vector<uint8_t> out;
    uint8_t piece[kLongestGlyphCommand];
    for (const auto& r : records) {
        const size_t n = EncodeGlyphRecord(r, false, piece);
        out.insert(out.end(), piece, piece + n);
    }
    return out;
}

// An open outline whose largest x is 6, matching the width of 600 hundredths that the test font
// gives it.
const std::vector<TVectorRecord> kGlyphA = {{11, 0, 0, 0}, {10, 3, 10, 0}, {10, 6, 0, 0}};

class FontEditorCommandsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpDialogScreen();
        OpenMessageFile();
        InitFontEditorState();
    }
    // Writes a font holding only a space without outline and the letter A, then makes it the
    // editor's current font. The old font is released and the state set before loading, so that
    // the load finds the new file.
    void UseFont() {
        test::TFontDescription font;
        font.glyphs[' '] = {{}, 300};
        font.glyphs['A'] = {GlyphBytes(kGlyphA), 600};
        test::WriteFileBytes(Path("F.HZE"), test::MakeFontBytes(font));
        ReleaseFont();
        FontEditorState.FontFile = "F.HZE";
        FontEditorState.Loaded = kFontLoaded;
        LoadEditorFont();
    }
    // Gives an empty text when no box has appeared, so a missing box fails the comparison instead
    // of reading from an empty list.
    static std::string LastBox() { return script::BoxesShown().empty() ? "" : script::BoxesShown().back().text; }
};

// The table shows codes 32 to 255 in rows of 75. Down from 179 gives 254, while from 200 it would
// give 275 and stops at 255; up from 100 would give 25 and stops at 32. Scan codes 71 and 79, Home
// and End, jump to the two ends.
TEST_F(FontEditorCommandsTest, TableKeysMoveTheCode) {
    struct Case {
        uint16_t code;
        uint8_t scan;
        uint16_t expected;
    } cases[] = {{200, 80, 255}, {179, 80, 254}, {100, 72, 32}, {150, 73, 75}, {107, 72, 32},
                 {32, 75, 32},   {33, 75, 32},   {255, 77, 255}, {40, 71, 32},  {40, 79, 255}};
    for (const auto& c : cases) EXPECT_EQ(CharacterTableKey(c.code, c.scan), c.expected) << c.code << " " << +c.scan;
    int16_t row = 0, column = 0;
    // Rows and columns count from 1. Code 255 lies 223 places after 32, which is two full rows of
    // 75 and 73 more, hence row 3, column 74.
    CharacterTableCell(33, row, column);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 2);
    CharacterTableCell(255, row, column);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, 74);
}

TEST_F(FontEditorCommandsTest, ChoosingFromTheTable) {
    UseFont();
    // The text starts at code 32, so A, code 65, stands at index 33. Codes without a glyph show as
    // blanks.
    EXPECT_EQ(CharacterTableText(kTableOfCurrentFont).substr(0, 34), std::string(33, ' ') + "A");
    EXPECT_EQ(CharacterTableText(kTableOfZeiFont), std::string(100, ' '));  // no ZEI font loaded
    struct Case {
        uint16_t start;
        std::vector<uint8_t> keys;
        uint16_t expected;
    } cases[] = {{10, {kEnter}, 32}, {65, {'A', kEnter}, 65}, {80, {'A', kEsc}, 0}, {66, {'a', 'A', kEnter}, 65}};
    // A start code below the table is raised to 32, a later typed character replaces an earlier
    // one, and Esc returns 0, which is no valid table code.
    for (const auto& c : cases) {
        for (uint8_t k : c.keys) script::TypeChar(k);
        uint16_t code = c.start;
        PickCharacterFromTable(kTableOfCurrentFont, "F.HZE", code);
        EXPECT_EQ(code, c.expected) << c.start;
    }
    // Down from 200 stops at 255. The font has no glyph there, yet Enter still returns the code,
    // which is what lets a new character be stored.
    script::PressKey(platform::VK_DOWN);
    script::TypeChar(kEnter);
    uint16_t code = 200;
    PickCharacterFromTable(kTableOfCurrentFont, "F.HZE", code);
    EXPECT_EQ(code, 255);
    // A right click cancels like Esc and also sets the code to 0.
    test::QueueStages({test::ClickAt(300, 300, script::Button::Right)});
    code = 70;
    PickCharacterFromTable(kTableOfCurrentFont, "F.HZE", code);
    EXPECT_EQ(code, 0);
}

TEST_F(FontEditorCommandsTest, TitleLine) {
    EXPECT_EQ(GlyphEditorTitle(), GetMessageText(401, -39));
    EXPECT_EQ(GlyphEditorTitle().substr(0, 16), "Kein Zeichensatz");
    UseFont();
    FontEditorState.CurrentCode = 65;
    // The code is padded to three digits and the width of 600 hundredths appears as 6.00. A space
    // would be invisible between the quotes, so its name is written out instead.
    EXPECT_EQ(GlyphEditorTitle(), "F.HZE Test #065 \"A\"     >  6.00");
    EXPECT_FLOAT_EQ(FontEditorState.CurrentWidth, 6.0f);
    FontEditorState.CurrentCode = 32;
    EXPECT_NE(GlyphEditorTitle().find("#032 \"SPACE\"    >  3.00"), std::string::npos);
}

TEST_F(FontEditorCommandsTest, ExtentsAndTheChecksBeforeStoring) {
    TWorldRect r;
    // With no outline to measure, the rectangle is inside out: the left edge at 900 lies beyond
    // the right edge at -900.
    GlyphFileExtents(r);
    EXPECT_EQ(+r.X1, 900.0f);
    EXPECT_EQ(+r.X2, -900.0f);
    struct Case {
        std::vector<TVectorRecord> records;
        uint16_t refused;
    } cases[] = {
        {{{11, 0, 0, 0}}, 42},
        {{{11, 0, 0, 0}, {10, 5, -300.01f, 0}}, 392},
        {{{11, 0, 0, 0}, {10, 300.5f, 2, 0}}, 392},
        {{{11, 0, 0, 0}, {10, 300, 2, 0}}, 0},
        {{{11, -299, 0, 0}, {10, 1, 299, 0}}, 0},
    };
    // A lone point is refused with message 42 and a coordinate beyond 300 in either direction with
    // 392; exactly 300 is still accepted, and 0 means the outline may be stored.
    for (const auto& c : cases) {
        test::WriteRecordFile(Path(kGlyphWorkFile), c.records);
        EXPECT_EQ(CheckGlyphWorkFile(r), c.refused);
    }
    // The rectangle still holds the extents of the last case, so these two checks depend on the
    // order of the table.
    EXPECT_EQ(+r.X2, 1.0f);
    EXPECT_EQ(+r.Y2, 299.0f);
}

TEST_F(FontEditorCommandsTest, WithoutAFontTakingAndStoringShow390) {
    FontEditorState.FontFile = "GONE.HZE";
    FontEditorState.Loaded = kNoFontLoaded;
    script::PushBoxAnswer(platform::IDOK);
    TakeCharacterForEditing();
    EXPECT_NE(LastBox().find("Kein Zeichensatz geladen"), std::string::npos);
    script::PushBoxAnswer(platform::IDOK);
    // Each command shows its own box and returns before the chooser opens, so no keys are queued
    // here.
    EXPECT_FALSE(StoreEditedCharacter());
    EXPECT_EQ(script::BoxesShown().size(), 2u);
}

TEST_F(FontEditorCommandsTest, TakingAndStoringACharacter) {
    UseFont();
    // The keys are queued first because the chooser reads them while the command runs.
    script::TypeChar('A');
    script::TypeChar(kEnter);
    TakeCharacterForEditing();
    EXPECT_EQ(FontEditorState.CurrentCode, 65);
    EXPECT_EQ(test::ReadRecordFile(Path(kGlyphWorkFile)).size(), kGlyphA.size());

    // A cancelled chooser stores nothing and keeps the work file.
    test::WriteRecordFile(Path(kGlyphWorkFile), {{11, 1, 0, 0}, {10, 4.5f, 7, 0}});
    const auto before = test::ReadFileBytes(Path("F.HZE"));
    script::TypeChar(kEsc);
    EXPECT_FALSE(StoreEditedCharacter());
    EXPECT_EQ(test::ReadFileBytes(Path("F.HZE")), before);
    EXPECT_EQ(test::ReadRecordFile(Path(kGlyphWorkFile)).size(), 2u);

    // The font has no B yet, so this adds a character instead of replacing one.
    script::TypeChar('B');
    script::TypeChar(kEnter);
    EXPECT_TRUE(StoreEditedCharacter());
    EXPECT_EQ(FontEditorState.CurrentCode, 66);
    EXPECT_TRUE(HasGlyph('B'));
    EXPECT_FLOAT_EQ(GetGlyphWidth('B'), 4.5f);  // the largest x of the outline
    ExtractGlyph("OUT.TMP", 'B');
    const auto b = test::ReadRecordFile(Path("OUT.TMP"));
    ASSERT_EQ(b.size(), 2u);
    EXPECT_FLOAT_EQ(b[1].Y, 7.0f);
}

TEST_F(FontEditorCommandsTest, OverviewPageSize) {
    // Results are whole units and a started one counts: 20 gives 1, 24.5 already gives 2. The size
    // does not grow in proportion, as 2000 gives 10 and not 100.
    EXPECT_EQ(OverviewPageUnits(2000), 10);
    EXPECT_EQ(OverviewPageUnits(20), 1);
    EXPECT_EQ(OverviewPageUnits(24.5), 2);
}

// An empty name or "KeinName" becomes "-> " plus the file name without extension. "-> X" in
// SEE.HZE counts as a name and stays, so a font once named this way is not renamed.
TEST_F(FontEditorCommandsTest, UnnamedFontsGetTheirFileName) {
    struct Case {
        std::string file, name, expected;
    } cases[] = {{"ONE.HZE", "KeinName", "-> ONE"}, {"TWO.HZE", "", "-> TWO"}, {"SEE.HZE", "-> X", "-> X"},
                 {"NAMED.HZE", "Gothic", "Gothic"}};
    for (const auto& c : cases) {
        test::TFontDescription font;
        THzeFontHeader h = test::MakeFontHeader(font);
        h.Name = c.name;
        std::vector<uint8_t> bytes(sizeof h);
        std::memcpy(bytes.data(), &h, sizeof h);
        test::WriteFileBytes(Path(c.file), bytes);
        // The return value is true only when the name was changed. The header is then read back
        // from the file, which shows that the change was saved.
        EXPECT_EQ(NameUnnamedFont(Path(c.file)), c.expected != c.name) << c.file;
        std::memcpy(&h, test::ReadFileBytes(Path(c.file)).data(), sizeof h);
        EXPECT_EQ(h.Name.str(), c.expected);
    }
    // The stem is cut to eight characters, both kinds of path separator are recognised, and the
    // case of the extension does not matter.
    EXPECT_EQ(TrueTypeTargetName("/x/LiberationSans.ttf"), "Liberati.HZE");
    EXPECT_EQ(TrueTypeTargetName("C:\\F\\dv.TTF"), "dv.HZE");
}

// A damaged font file is named as damaged, a sound one without TrueType outlines as
// such; neither leaves an engraving font behind.
TEST_F(FontEditorCommandsTest, ImportingARefusedFontSaysWhyAndWritesNothing) {
    struct Case {
        const char* fixture;
        int16_t message;
    } cases[] = {{"glyf_past_end.TTF", 4996},
                 {"cmap_offset_wraps.TTF", 4996},
                 {"short_directory.TTF", 4996},
                 {"cff_outlines.OTF", 2245}};
    for (const auto& c : cases) {
        test::WriteFileBytes(Path("IMPORT.TTF"), test::ReadFileBytes(test::FixturePath("broken/truetype/") + c.fixture));
        // Every case imports under the same name, so a target left by an earlier one would spoil
        // the check that nothing was written.
        platform::DeleteFile(Path("IMPORT.HZE"));
        script::FileDialogAccept(Path("IMPORT.TTF"));
        script::PushBoxAnswer(platform::IDOK);
        ImportTrueTypeFont(FontEditorState);
        EXPECT_EQ(LastBox(), DosTextToAnsi(GetMessageText(c.message, -39))) << c.fixture;
        EXPECT_FALSE(platform::FileExists(Path("IMPORT.HZE"))) << c.fixture;
        // The editor must not switch to a font whose import was refused.
        EXPECT_NE(FontEditorState.FontFile, "IMPORT.HZE") << c.fixture;
    }
}

}  // namespace
}  // namespace zevo
