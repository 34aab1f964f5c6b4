// The whole-font passes of the font editor: spacing every character to its ink, scaling a
// font, and a failed pass that leaves the font and its backup alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/FontFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "text/FontEditorState.h"
#include "text/FontSpacing.h"
#include "text/GlyphCoding.h"
#include "text/HzeFont.h"

namespace zevo {
namespace {

// The program folder of the running test.
std::string g_folder;

namespace script = platform::script;

// Encodes the records one after another. EncodeGlyphRecord returns the number of bytes it wrote,
// and only those are taken from the buffer, which has room for the longest command.
std::vector<uint8_t> GlyphBytes(const std::vector<TVectorRecord>& records) {
    std::vector<uint8_t> out;
    uint8_t piece[kLongestGlyphCommand];
    for (const auto& r : records) {
        const size_t n = EncodeGlyphRecord(r, false, piece);
        out.insert(out.end(), piece, piece + n);
    }
    return out;
}

// A box from x0 to x1 and y0 to y1.
std::vector<TVectorRecord> Box(float x0, float y0, float x1, float y1) {
    return {{11, x0, y0, 0}, {10, x1, y0, 0}, {10, x1, y1, 0}, {10, x0, y1, 0}, {10, x0, y0, 0}};
}

// Reads a glyph of the current font back as records. ExtractGlyph gets the bare file name, while
// the reader needs the full path; g_folder supplies it because this function is outside the
// fixture.
std::vector<TVectorRecord> Extracted(uint16_t c) {
    ExtractGlyph("OUT.TMP", c);
    return test::ReadRecordFile(g_folder + "OUT.TMP");
}

class FontSpacingTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        g_folder = Folder();
        test::SetUpDialogScreen();
    }
    // Writes the font and makes it the edited font.
    void UseFont(const test::TFontDescription& font, const std::string& name = "F.HZE") {
        test::WriteFileBytes(Path(name), test::MakeFontBytes(font));
        // Drops the font held in memory, so that a pass works on the file just written.
        ReleaseFont();
        state.FontFile = name;
        state.Loaded = kFontLoaded;
    }
    TFontEditorState state;
};

// Coordinates are in millimetres and widths in hundredths. The ink of A runs from 1.5 to 4, so it
// moves left by 1.5 and gets 250; B runs from -2 to 3, moves right by 2 and gets 500. The old
// widths 900 and 100 play no part.
TEST_F(FontSpacingTest, CharactersMoveToTheirInkAndTakeItsWidth) {
    test::TFontDescription font;
    font.glyphs[' '] = {{}, 300};
    font.glyphs['A'] = {GlyphBytes(Box(1.5f, 0, 4, 7)), 900};
    font.glyphs['B'] = {GlyphBytes(Box(-2, 0, 3, 7)), 100};
    UseFont(font);
    ASSERT_TRUE(NormaliseFontSpacing(1, state));
    EXPECT_EQ(CurrentFontHeader.Glyphs['A' - 32].Width, 250);
    EXPECT_EQ(CurrentFontHeader.Glyphs['B' - 32].Width, 500);
    EXPECT_EQ(CurrentFontHeader.Glyphs[0].Width, 300);  // a wide enough space keeps its width
    const auto a = Extracted('A');
    ASSERT_EQ(a.size(), 5u);
    EXPECT_FLOAT_EQ(a[0].X, 0.0f);
    EXPECT_FLOAT_EQ(a[1].X, 2.5f);
    EXPECT_FLOAT_EQ(a[2].Y, 7.0f);
    EXPECT_FLOAT_EQ(Extracted('B')[0].X, 0.0f);
    // The work file must be gone once the pass has succeeded.
    EXPECT_FALSE(platform::FileExists(Path("F.HLP")));
}

TEST_F(FontSpacingTest, ANarrowSpaceTakesTheWidthOfE) {
    test::TFontDescription font;
    font.glyphs[' '] = {{}, 80};
    font.glyphs['E'] = {GlyphBytes(Box(0.5f, 0, 6.5f, 10)), 700};
    UseFont(font);
    ASSERT_TRUE(NormaliseFontSpacing(1, state));
    EXPECT_EQ(CurrentFontHeader.Glyphs['E' - 32].Width, 600);
    EXPECT_EQ(CurrentFontHeader.Glyphs[0].Width, 600);
}

TEST_F(FontSpacingTest, ScalingAndShiftingAGlyphFile) {
    test::WriteRecordFile(Path("G.TMP"), {{11, 4, 6, 0}, {13, 3, 0.5f, 1.0f}, {10, 1, 1, 0}});
    // The shift applies to Y only and comes before the scaling: (6 - 2) * 0.5 = 2, where the
    // reverse order would give 1. X is only scaled.
    ScaleGlyphFile("G.TMP", -2, 0.5f);
    const auto r = test::ReadRecordFile(Path("G.TMP"));
    ASSERT_EQ(r.size(), 3u);
    EXPECT_FLOAT_EQ(r[0].X, 2.0f);
    EXPECT_FLOAT_EQ(r[0].Y, 2.0f);
    EXPECT_FLOAT_EQ(r[1].X, 1.5f);   // the arc radius
    EXPECT_FLOAT_EQ(r[1].Y, 0.5f);   // its angles stay
    EXPECT_FLOAT_EQ(r[2].Y, -0.5f);
}

TEST_F(FontSpacingTest, ScalingTheFontKeepsTheOldFontAsBackup) {
    test::TFontDescription font;
    font.glyphs['A'] = {GlyphBytes({{11, 1, 1, 0}, {10, 2, 1, 0}}), 300};
    UseFont(font);
    const auto before = test::ReadFileBytes(Path("F.HZE"));
    // Here too Y is shifted before it is scaled: the point (1, 1) becomes (1 * 2, (1 + 1) * 2) =
    // (2, 4).
    ASSERT_TRUE(ScaleFont(state, 1, 2, false));
    EXPECT_EQ(test::ReadFileBytes(Path("F.BAK")), before);
    const auto a = Extracted('A');
    ASSERT_EQ(a.size(), 2u);
    EXPECT_FLOAT_EQ(a[0].X, 2.0f);
    EXPECT_FLOAT_EQ(a[0].Y, 4.0f);
    EXPECT_EQ(CurrentFontHeader.Glyphs['A' - 32].Width, 300);  // advances stay
    EXPECT_FALSE(platform::FileExists(Path("F.NEU")));
}

// A pass whose rename of the finished file fails leaves the font, its backup and the
// current header as they were.
TEST_F(FontSpacingTest, AFailedPassLeavesFontAndBackupAsTheyWere) {
    test::TFontDescription font;
    font.glyphs['A'] = {GlyphBytes(Box(1, 0, 3, 5)), 900};
    UseFont(font);
    // A backup with recognisable contents, so that a pass which replaces it before the new font is
    // complete gets noticed.
    test::WriteFileBytes(Path("F.BAK"), {7, 7, 7});
    const auto before = test::ReadFileBytes(Path("F.HZE"));
    // Lets two writes to F.HLP through and fails the third, so the pass has to give up with a
    // partly written work file and remove it.
    platform::InjectFault(platform::FileOp::Write, 3, 112, "F.HLP");
    EXPECT_FALSE(NormaliseFontSpacing(1, state));
    platform::ClearFaults();
    EXPECT_EQ(test::ReadFileBytes(Path("F.HZE")), before);
    EXPECT_EQ(test::ReadFileBytes(Path("F.BAK")), (std::vector<uint8_t>{7, 7, 7}));
    EXPECT_FALSE(platform::FileExists(Path("F.HLP")));
    // The ink is 2 mm wide, so 200 here would mean that the header in memory was changed before
    // the file was finished.
    EXPECT_EQ(CurrentFontHeader.Glyphs['A' - 32].Width, 900);

    // Clears the error left by the first pass so that the second one starts without it.
    CalcErrorCode = 0;
    platform::InjectFault(platform::FileOp::Write, 2, 112, "F.NEU");
    EXPECT_FALSE(ScaleFont(state, 0, 2, false));
    platform::ClearFaults();
    EXPECT_EQ(test::ReadFileBytes(Path("F.HZE")), before);
    EXPECT_FALSE(platform::FileExists(Path("F.NEU")));
}

// A lone start point draws nothing, so there is no ink to align. The call still succeeds, adds no
// bytes and sets the width to 0; it starts at 5 so that the change shows.
TEST_F(FontSpacingTest, AnEmptyCharacterGetsWidthZero) {
    test::WriteRecordFile(Path(kGlyphWorkFile), {{11, 3, 3, 0}});
    TFileVar out;
    AssignFile(out, "OUT.BIN");
    RewriteFile(out, 1);
    int32_t offset = 0;
    state.CurrentWidth = 5;
    EXPECT_TRUE(EncodeGlyphLeftAligned(out, offset, state));
    CloseFile(out);
    EXPECT_EQ(state.CurrentWidth, 0.0f);
    EXPECT_EQ(offset, 0);
}

TEST_F(FontSpacingTest, WithoutAFontNothingHappens) {
    // No font is set in the state, so the pass stops at a message box, whose answer has to be
    // waiting before the call.
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(NormaliseFontSpacing(1, state));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find("Kein Zeichensatz geladen"), std::string::npos);
}

}  // namespace
}  // namespace zevo
