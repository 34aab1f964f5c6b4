// Mirrors of relief files (streamed and in memory), the turn by 90 degrees, the tilt, the
// raw range pass and the reversed copy.
#include "relief/ReliefTransforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "support/ReliefTestFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Short name for the mark of a cell without a height, so that the cell tables below stay readable;
// a transform may move it but must never mirror it as a height.
constexpr int16_t E = kReliefEmptyCell;

class ReliefTransformsTest : public test::ProgramFolderTest {};

// Two rows of three cells with the raw range 100 to 900. The height mirror takes a cell v to 100 +
// 900 - v, so the expected cells below are 1000 - v.
TReliefHeader MirrorHeader() {
    TReliefHeader h = test::Relief16Header(2, 3, 100, 900);
    h.OriginZ = 500.0f;
    return h;
}

TEST_F(ReliefTransformsTest, TheHeightMirrorKeepsEmptyCellsAndTwiceRestoresTheFileByteForByte) {
    const std::string name = Path("R.TMR");
    test::WriteReliefFile(name, MirrorHeader(), {120, 100, E, 900, 500, 130});
    const std::vector<uint8_t> before = test::ReadFileBytes(name);
    // Given one name, the transform rewrites the file in place. 120 becomes 880 and 130 becomes
    // 870, while 500 lies mid-range and stays.
    RunReliefTransform(name, 3);
    EXPECT_EQ(test::ReadReliefCells(name), (std::vector<int16_t>{880, 900, E, 100, 500, 870}));
    const TReliefHeader once = test::ReadHeaderBytes(name);
    // The mirror exchanges the two ends of the range, so the header keeps both. The second run
    // therefore mirrors about the same middle, which the byte comparison at the end relies on.
    EXPECT_EQ(once.MinRaw, 100);
    EXPECT_EQ(once.MaxRaw, 900);
    EXPECT_TRUE(test::PosixFileExists(Path("R.BAK")));
    RunReliefTransform(name, 3);
    EXPECT_EQ(test::ReadFileBytes(name), before);
}

// Each of the four transforms is its own inverse, for 16-bit cells as well as for float heights.
TEST_F(ReliefTransformsTest, EveryKindDoneTwiceRestoresTheCellsOfBothKinds) {
    for (int kind = 1; kind <= 4; ++kind) {
        SCOPED_TRACE(kind);
        const std::vector<int16_t> cells = {120, 100, E, 900, 500, 130};
        test::WriteReliefFile(Path("R.TMR"), MirrorHeader(), cells);
        TransformReliefFile(Path("R.TMR"), Path("A.TMR"), kind);
        TransformReliefFile(Path("A.TMR"), Path("B.TMR"), kind);
        EXPECT_EQ(test::ReadReliefCells(Path("B.TMR")), cells);
        // These heights are exact in binary, so they can be compared for equality after two
        // passes.
        const std::vector<float> heights = {1.5f, -2.0f, kFloatReliefEmpty, 4.0f};
        test::WriteFloatReliefFile(Path("R.HRS"), test::FloatReliefHeader(2, 2, -2.0f, 4.0f), heights);
        TransformReliefFile(Path("R.HRS"), Path("A.HRS"), kind);
        TransformReliefFile(Path("A.HRS"), Path("B.HRS"), kind);
        EXPECT_EQ(test::ReadFloatReliefCells(Path("B.HRS")), heights);
    }
}

TEST_F(ReliefTransformsTest, TheStreamedKindsMoveRowsAndCells) {
    struct Case {
        int kind;
        std::vector<int16_t> want;
    };
    // Kind 1 reverses the cells within each row, kind 2 exchanges the rows, and kind 4 joins kind
    // 1 with the height mirror: the row 120, 100, E becomes 880, 900, E and then E, 900, 880.
    const Case cases[] = {
        {1, {E, 100, 120, 130, 500, 900}},
        {2, {900, 500, 130, 120, 100, E}},
        {4, {E, 900, 880, 870, 500, 100}},
    };
    for (const Case& c : cases) {
        test::WriteReliefFile(Path("R.TMR"), MirrorHeader(), {120, 100, E, 900, 500, 130});
        // All cases write the same target, so a failed pass has to end the test; otherwise the
        // cells of the previous case would be compared.
        ASSERT_TRUE(TransformReliefStream(Path("R.TMR"), Path("S.TMR"), c.kind));
        EXPECT_EQ(test::ReadReliefCells(Path("S.TMR")), c.want) << c.kind;
    }
}

TEST_F(ReliefTransformsTest, AWideRangeIsNegatedAndTheRangePassSkipsEmptyCells) {
    // The range spans 40000 steps, more than an int16_t holds. Its ends add up to 0, so the mirror
    // only changes the sign.
    test::WriteReliefFile(Path("R.TMR"), test::Relief16Header(1, 3, -20000, 20000), {-20000, 20000, E});
    RunReliefTransform(Path("R.TMR"), 3);
    EXPECT_EQ(test::ReadReliefCells(Path("R.TMR")), (std::vector<int16_t>{20000, -20000, E}));
    const TReliefHeader h = test::ReadHeaderBytes(Path("R.TMR"));
    EXPECT_EQ(h.MinRaw, -20000);
    EXPECT_EQ(h.MaxRaw, 20000);
}

TEST_F(ReliefTransformsTest, AStreamedTransformWhoseTargetCannotBeMadeKeepsTheRelief) {
    // The source causes the failure here: 60 bytes are too few for the header that precedes the
    // cells.
    test::WriteFileBytes(Path("R.TMR"), std::vector<uint8_t>(60, 0));  // a header cut short
    // The answer must be queued before the call that brings up the message box; the second failure
    // needs one of its own.
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(TransformReliefStream(Path("R.TMR"), Path("S.TMR"), 3));
    EXPECT_EQ(CalcErrorCode, kStreamTransformError);
    // In place, the failed rewrite leaves the file as it was.
    CalcErrorCode = 0;
    script::PushBoxAnswer(platform::IDOK);
    RunReliefTransform(Path("R.TMR"), 4);
    EXPECT_EQ(CalcErrorCode, kStreamTransformError);
    EXPECT_EQ(test::ReadFileBytes(Path("R.TMR")), std::vector<uint8_t>(60, 0));
}

TEST(ReliefRotation, AQuarterTurnExchangesTheGridAndTheOppositeTurnRestoresIt) {
    TMemoryRelief r;
    r.Header = test::Relief16Header(4, 7, 0, 27);
    r.Header.CellSizeX = 0.5f;
    r.Header.CellSizeY = 2.0f;
    // Each cell holds its own index, row x 7 + column, so its value tells where it came from.
    for (int i = 0; i < 28; ++i) r.Raw.push_back(static_cast<int16_t>(i));
    const std::vector<int16_t> before = r.Raw;
    RotateReliefRaster(r, true);
    EXPECT_EQ(+r.Header.Rows, 7);
    EXPECT_EQ(+r.Header.Columns, 4);
    EXPECT_FLOAT_EQ(r.Header.CellSizeX, 2.0f);
    EXPECT_FLOAT_EQ(r.Header.CellSizeY, 0.5f);
    // The top row of the turned relief is the old last column, read from the top down.
    EXPECT_EQ(std::vector<int16_t>(r.Raw.begin(), r.Raw.begin() + 4), (std::vector<int16_t>{6, 13, 20, 27}));
    // Its lower-left cell is the old top-left one: the turn is counter-clockwise.
    EXPECT_EQ(r.Raw[24], 0);
    RotateReliefRaster(r, false);
    EXPECT_EQ(+r.Header.Rows, 4);
    EXPECT_EQ(r.Raw, before);
}

TEST(ReliefTilt, ALonePeakTiltedThirtyDegreesEndsTwoColumnsOverAtItsHeight) {
    TMemoryRelief source;
    source.Header = test::FloatReliefHeader(1, 9, 0.0f, 4.0f);
    source.Heights = {0, 0, 4, 0, 0, 0, 0, 0, 0};
    TMemoryRelief target;
    target.Header = source.Header;
    ASSERT_TRUE(AllocReliefRows(target));
    // The peak moves by sin(30) x 4 = 2 columns, from column 2 to column 4. The cells it passes
    // are filled with a slope of 2 per column, about 1 and 3.
    TiltReliefRaster(source, target, false, static_cast<float>(M_PI / 6.0), 0.0f, false);
    const std::vector<float>& t = target.Heights;
    EXPECT_FLOAT_EQ(t[4], 4.0f);
    // max_element finds the first maximum, so no earlier column may reach the peak's height.
    EXPECT_EQ(std::max_element(t.begin(), t.end()) - t.begin(), 4);
    EXPECT_NEAR(t[2], 0.50005f * 4.0f / 2.0f, 1e-5);
    EXPECT_NEAR(t[3], 1.50005f * 4.0f / 2.0f, 1e-5);
    EXPECT_FLOAT_EQ(t[0], 0.0f);
    EXPECT_FLOAT_EQ(t[5], 0.0f);

    // With rotate the height shrinks by cos(30); angles of 0 copy the relief.
    TMemoryRelief turned;
    turned.Header = source.Header;
    ASSERT_TRUE(AllocReliefRows(turned));
    TiltReliefRaster(source, turned, true, static_cast<float>(M_PI / 6.0), 0.0f, false);
    EXPECT_NEAR(*std::max_element(turned.Heights.begin(), turned.Heights.end()), 4.0 * std::cos(M_PI / 6.0), 1e-5);
    // The target still holds the turned relief, so equality also shows that the copy overwrites
    // every cell.
    TiltReliefRaster(source, turned, false, 0.0f, 0.0f, false);
    EXPECT_EQ(turned.Heights, source.Heights);
}

TEST(ReliefTilt, ATiltAcrossTheRowsMovesThePeakTowardsSmallerRowsForAPositiveAngle) {
    TMemoryRelief source;
    source.Header = test::FloatReliefHeader(9, 1, 0.0f, 4.0f);
    source.Heights = {0, 0, 0, 0, 0, 0, 4, 0, 0};
    TMemoryRelief target;
    target.Header = source.Header;
    ASSERT_TRUE(AllocReliefRows(target));
    FillReliefRows(target, 0.0f);
    TiltReliefRaster(source, target, false, 0.0f, 2.0f, false);  // 2 rad act as 89 degrees
    const double shift = -std::sin(kTiltAngleLimit) * 4.0;
    // The shift is about -3.999 rows and rounds to -4, so the peak goes from row 6 to row 2.
    EXPECT_FLOAT_EQ(target.Heights[static_cast<size_t>(6 + std::lround(shift))], 4.0f);
}

TEST_F(ReliefTransformsTest, TheRangePassAndTheReversedCopy) {
    // The header's range of 0 to 0 is wrong on purpose, so the right values can only come from the
    // cells. An empty cell, if counted, would become the minimum.
    test::WriteReliefFile(Path("R.TMR"), test::Relief16Header(3, 2, 0, 0), {5, E, -7, 40, 2, 2});
    UpdateReliefRawRange(Path("R.TMR"));
    const TReliefHeader h = test::ReadHeaderBytes(Path("R.TMR"));
    EXPECT_EQ(h.MinRaw, -7);
    EXPECT_EQ(h.MaxRaw, 40);
    CopyReliefReversed(Path("R.TMR"), Path("V.TMR"));
    // Only the order of the rows is reversed; the cells within a row keep theirs.
    EXPECT_EQ(test::ReadReliefCells(Path("V.TMR")), (std::vector<int16_t>{2, 2, -7, 40, 5, E}));
}

}  // namespace
}  // namespace zevo
