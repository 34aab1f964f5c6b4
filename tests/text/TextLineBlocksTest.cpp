#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "support/ShellTestSupport.h"
#include "support/SignTextFiles.h"
#include "support/TestSupport.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "text/TextLineBlocks.h"

namespace zevo {
namespace {

void DrawNoLetters(const TSignParams&, TTextLine&, const TTextLineFrame&, uint8_t) {}
void MeasureStoredWidth(const TSignParams&, TTextLine& line, float& height, float& width) {
    height = line.Height;
    width = line.Width;
}

class TextLineBlocksTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpShellScreen();
        OutputTextLineTestSeam = DrawNoLetters;
        MeasureTextLineTestSeam = MeasureStoredWidth;
    }
    void TearDown() override {
        OutputTextLineTestSeam = nullptr;
        MeasureTextLineTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
};

// ---- The block rule ---------------------------------------------------------------------

struct ChainCase {
    const char* name;
    float dx, dy;        // the second line's offset from its exact place
    uint8_t alignment;   // of the second line
    float radius;        // of the second line
    bool chained;
};

class LinesChainedTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(LinesChainedTest, FollowsTheBlockRule) {
    const ChainCase& c = GetParam();
    const TTextLine a = test::MakeSignLine(10, 100);
    TTextLine b = test::MakeSignLine(10 + c.dx, 85 + c.dy);  // heights 10, spacing 15: 15 mm lower
    b.Alignment = c.alignment;
    b.ArcRadius = c.radius;
    EXPECT_EQ(LinesChained(a, b), c.chained);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinesChainedTest,
    ::testing::Values(ChainCase{"Exact", 0, 0, 76, 0, true}, ChainCase{"JustInside", 0.0015f, -0.0015f, 76, 0, true},
                      ChainCase{"XOff", 0.002f, 0, 76, 0, false}, ChainCase{"YOff", 0, -0.002f, 76, 0, false},
                      ChainCase{"OtherAlignment", 0, 0, 90, 0, false}, ChainCase{"ArcLine", 0, 0, 76, 30, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NextLinePositionTest, ATallerLineAboveAddsThreeTenthsOfTheDifference) {
    TTextLine a = test::MakeSignLine(0, 100);
    a.Height = 20;
    const TTextLine b = test::MakeSignLine(0, 0);
    float x = 0, y = 0;
    NextLinePosition(a, b, x, y);
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_NEAR(y, 100 - 19.5f, 1e-4);  // (10 + 10 x 0.3) x 1.5
}

TEST(NextLinePositionTest, ANegativeSpacingIsAGapInMillimetres) {
    const TTextLine a = test::MakeSignLine(0, 100);
    TTextLine b = test::MakeSignLine(0, 0);
    b.LineSpacing = -5;
    float x = 0, y = 0;
    NextLinePosition(a, b, x, y);
    EXPECT_NEAR(y, 85, 1e-4);
}

TEST(NextLinePositionTest, ARotatedLineTurnsTheStepAboutItsAnchor) {
    TTextLine a = test::MakeSignLine(10, 10);
    a.Rotation = 90;
    const TTextLine b = test::MakeSignLine(0, 0);
    float x = 0, y = 0;
    NextLinePosition(a, b, x, y);
    EXPECT_NEAR(x, 25, 1e-3);  // 15 mm down, turned a quarter counter-clockwise: 15 mm right
    EXPECT_NEAR(y, 10, 1e-3);
}

// ---- Blocks in the file -----------------------------------------------------------------

TEST_F(TextLineBlocksTest, FindsTheChainedNeighboursOfALine) {
    test::WriteSignText({test::MakeSignLine(10, 100), test::MakeSignLine(10, 85), test::MakeSignLine(10, 70),
                         test::MakeSignLine(50, 20)});
    int16_t first = 0, last = 0;
    FindTextBlock(2, true, first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 3);
    FindTextBlock(4, true, first, last);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(last, 4);
    FindTextBlock(2, false, first, last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 2);
}

// A change of one field on a block of three lines (heights 10 at y 100, 85, 70, spacing
// 15): the field the code names, as the editor's panels set it (code 18, the text-field
// factor, sets the width factor and copies nothing to other lines).
float ChangedField(const TTextLine& line, int16_t code) {
    switch (code) {
        case field::Height: return line.Height;
        case field::LineSpacing: return line.LineSpacing;
        default: return line.WidthFactor;
    }
}
void SetChangedField(TTextLine& line, int16_t code, float value) {
    switch (code) {
        case field::Height: line.Height = value; break;
        case field::LineSpacing: line.LineSpacing = value; break;
        default: line.WidthFactor = value; break;
    }
}

struct ChangeCase {
    const char* name;
    uint8_t groupMode;
    int16_t line;      // the line changed
    int16_t code;      // the field code of the change
    float value;       // the field's new value
    float values[3];   // the field of each line stored afterwards
    float ys[3];       // the anchors' y stored afterwards
};

class TextLineChangeTest : public TextLineBlocksTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(TextLineChangeTest, CarriesTheFieldAndPlacesTheBlockAgain) {
    const ChangeCase& c = GetParam();
    const float before[3] = {100, 85, 70};
    test::WriteSignText({test::MakeSignLine(10, before[0]), test::MakeSignLine(10, before[1]),
                         test::MakeSignLine(10, before[2])});
    TextGroupMode = c.groupMode;
    CurrentTextLineNumber = c.line;
    ReadTextLineFromFile(c.line, CurrentTextLine);
    TTextLine changed = CurrentTextLine;
    SetChangedField(changed, c.code, c.value);
    ApplyTextLineChange(c.line, changed, c.code);
    for (int i = 0; i < 3; ++i) {
        const TTextLine stored = test::StoredTextLine(i + 1);
        EXPECT_FLOAT_EQ(ChangedField(stored, c.code), c.values[i]) << "line " << i + 1;
        if (c.ys[i] == before[i])
            EXPECT_FLOAT_EQ(+stored.Y, before[i]) << "line " << i + 1;
        else
            EXPECT_NEAR(+stored.Y, c.ys[i], 1e-4) << "line " << i + 1;
    }
    EXPECT_FLOAT_EQ(ChangedField(CurrentTextLine, c.code), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextLineChangeTest,
    ::testing::Values(
        // In group mode a height on the first line replaces the whole block.
        ChangeCase{"GroupModeHeightOnTheFirstLine", 1, 1, field::Height, 12, {12, 12, 12}, {100, 100 - 18, 100 - 36}},
        // Outside group mode only the lines from the changed one move; the line below a
        // taller one stands (10 + 10 x 0.3) x 1.5 lower.
        ChangeCase{"HeightOnTheMiddleLine", 0, 2, field::Height, 20, {10, 20, 10}, {100, 100 - 30, 70 - 19.5f}},
        // A line spacing moves its own line and, by the new place, the one behind it.
        ChangeCase{"LineSpacingOnTheMiddleLine", 0, 2, field::LineSpacing, 20, {15, 20, 15}, {100, 80, 65}},
        // The text-field factor changes its line only, outside group mode.
        ChangeCase{"TextFieldFactorOnTheMiddleLine", 0, 2, 18, 0.5f, {1, 0.5f, 1}, {100, 85, 70}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextLineBlocksTest, OutsideGroupModeAFieldOtherThanHeightOrSpacingStaysOnItsLine) {
    test::WriteSignText({test::MakeSignLine(10, 100), test::MakeSignLine(10, 85)});
    TextGroupMode = 0;
    CurrentTextLineNumber = 1;
    ReadTextLineFromFile(1, CurrentTextLine);
    TTextLine changed = CurrentTextLine;
    changed.Slant = 12;
    ApplyTextLineChange(1, changed, field::Slant);
    EXPECT_FLOAT_EQ(+test::StoredTextLine(1).Slant, 12);
    EXPECT_FLOAT_EQ(+test::StoredTextLine(2).Slant, 0);
}

TEST_F(TextLineBlocksTest, WritingTheLineBehindTheLastAppendsAWholeRecord) {
    test::WriteSignText({test::MakeSignLine(10, 100)});
    const size_t before = test::ReadFileBytes(Path("HS01.TMP")).size();
    ASSERT_TRUE(WriteTextLine(2, test::MakeSignLine(10, 85, "NEW")));
    const std::vector<uint8_t> after = test::ReadFileBytes(Path("HS01.TMP"));
    ASSERT_EQ(after.size(), before + kTextLineRecordSize);
    EXPECT_EQ(test::StoredTextLine(2).Text.str(), "NEW");
}

TEST_F(TextLineBlocksTest, ALineWrittenOverAStoredOneCanClearItsFrame) {
    test::WriteSignText({test::MakeSignLine(10, 100)});
    std::vector<uint8_t> bytes = test::ReadFileBytes(Path("HS01.TMP"));
    std::fill(bytes.end() - kTextLineFrameSize, bytes.end(), uint8_t{0x55});
    test::WriteFileBytes(Path("HS01.TMP"), bytes);
    TFileVar f;
    ASSERT_TRUE(OpenSignTextFile(f));
    EXPECT_TRUE(WriteTextLineRecordClearingFrame(f, 1, test::MakeSignLine(20, 100, "NEW")));
    CloseFileChecked(f);
    bytes = test::ReadFileBytes(Path("HS01.TMP"));
    ASSERT_EQ(bytes.size(), static_cast<size_t>(kSignParamsSize + kTextLineRecordSize));
    EXPECT_TRUE(std::all_of(bytes.end() - kTextLineFrameSize, bytes.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(test::StoredTextLine(1).Text.str(), "NEW");
}

TEST_F(TextLineBlocksTest, ALineWrittenIsRepairedFirst) {
    test::WriteSignText({test::MakeSignLine(10, 100)});
    TTextLine bad = test::MakeSignLine(10, 100);
    bad.Height = -3;
    ASSERT_TRUE(WriteTextLine(1, bad));
    EXPECT_FLOAT_EQ(+test::StoredTextLine(1).Height, 10);
}

}  // namespace
}  // namespace zevo
