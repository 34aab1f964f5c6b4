// The crop of a cell window, its rebasing of heights and origins, the refusal of a window
// without a filled cell, and the cut-out under contours.
#include "relief/ReliefCrop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/VectorRecords.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

// Marks a cell without a height; the short name keeps the cell tables below readable.
constexpr int16_t E = kReliefEmptyCell;

class ReliefCropTest : public test::ProgramFolderTest {};

// 4 rows x 6 columns; the window (1, 1, 9, 9) keeps columns 1..4 of rows 1..2.
std::vector<int16_t> SixByFour() {
    // The rim of 900s shows a wrong window at once: a single rim cell kept would raise the
    // expected MaxRaw of 40.
    return {900, 900, 900, 900, 900, 900,  //
            900, 60, 70, E, 90, 900,       //
            900, 50, 55, 65, 75, 900,      //
            900, 900, 900, 900, 900, 900};
}

TEST_F(ReliefCropTest, TheWindowLeavesTheLastColumnAndRowAndRebasesToTheLowestKeptCell) {
    struct Case {
        bool floor, shift;
        int16_t empty;
        float originX, originY;
    };
    const Case cases[] = {
        {true, false, -1, 10.0f, 20.0f},
        {false, false, 0, 10.0f, 20.0f},
        {true, true, -1, 11.0f, 21.0f},  // column 1 at x 11; the last kept row (2) at y 20 + 1
    };
    for (const Case& c : cases) {
        // The trace number names the case by its two flags: 2, 0 and 3 in the order of the table.
        SCOPED_TRACE(c.floor * 2 + c.shift);
        TReliefHeader h = test::Relief16Header(4, 6, 50, 900);
        h.OriginX = 10.0f;
        h.OriginY = 20.0f;
        h.OriginZ = 1.0f;
        test::WriteReliefFile(Path("SRC.TMR"), h, SixByFour());
        // The window end 9 lies beyond the relief and is cut back to the last column, 5, and the
        // last row, 3. The end itself is not kept, which leaves columns 1 to 4 and rows 1 to 2.
        CropRaw(Path("SRC.TMR"), Path("OUT.TMR"), 1, 1, 9, 9, c.floor, c.shift);
        ASSERT_EQ(ReliefStatus, 0);
        const TReliefHeader o = test::ReadHeaderBytes(Path("OUT.TMR"));
        EXPECT_EQ(+o.Columns, 4);
        EXPECT_EQ(+o.Rows, 2);
        EXPECT_EQ(+o.MinRaw, c.floor ? -1 : 0);
        EXPECT_EQ(+o.MaxRaw, 40);
        EXPECT_FLOAT_EQ(o.OriginZ, 1.0f + 50 * 0.01f);
        EXPECT_FLOAT_EQ(o.OriginX, c.originX);
        EXPECT_FLOAT_EQ(o.OriginY, c.originY);
        EXPECT_EQ(test::ReadReliefCells(Path("OUT.TMR")),
                  (std::vector<int16_t>{10, 20, c.empty, 40, 0, 5, 15, 25}));
    }
}

TEST_F(ReliefCropTest, AWindowWithoutAFilledCellWritesNothing) {
    std::vector<int16_t> cells(4 * 6, E);
    // The one filled cell lies at row 0, column 0, outside the window, so the refusal must come
    // from the cells of the window and not from the whole source.
    cells[0] = 5;
    test::WriteReliefFile(Path("SRC.TMR"), test::Relief16Header(4, 6), cells);
    CropRaw(Path("SRC.TMR"), Path("OUT.TMR"), 1, 1, 5, 3, true, false);
    EXPECT_EQ(ReliefStatus, kReliefStatusNothingKept);
    EXPECT_FALSE(test::PosixFileExists(Path("OUT.TMR")));
    CropRaw(Path("SRC.TMR"), Path("OUT.TMR"), 3, 0, 3, 3, true, false);  // no column
    EXPECT_EQ(ReliefStatus, kReliefStatusNothingKept);
    EXPECT_FALSE(test::PosixFileExists(Path("OUT.TMR")));
}

// The window keeps -20000, 20000, 0 and 0, a span of 40000 steps that no int16_t can hold once the
// lowest cell is 0. Halving the raw values and doubling ZStep from 0.01 to 0.02 keeps the heights:
// (20000 + 20000) / 2 = 20000 and (0 + 20000) / 2 = 10000.
TEST_F(ReliefCropTest, ASpanBeyond32767StepsIsHalvedNotWrapped) {
    const std::vector<int16_t> cells = {-20000, 20000, 0, 0, 0, 0, 0, 0, 0};
    test::WriteReliefFile(Path("SRC.TMR"), test::Relief16Header(3, 3, -20000, 20000), cells);
    CropRaw(Path("SRC.TMR"), Path("OUT.TMR"), 0, 0, 2, 2, false, false);
    ASSERT_EQ(ReliefStatus, 0);
    const TReliefHeader o = test::ReadHeaderBytes(Path("OUT.TMR"));
    EXPECT_EQ(+o.MaxRaw, 20000);
    EXPECT_FLOAT_EQ(o.ZStep, 0.02f);
    EXPECT_EQ(test::ReadReliefCells(Path("OUT.TMR")), (std::vector<int16_t>{0, 20000, 10000, 10000}));
}

// The window keeps 1, 2, 3 and an empty cell; the 9s lie in the last column and row, which are
// left out. Unlike the raw crop, the cells are not rebased, and the empty cell keeps its mark even
// with the floor. Just the raw range in the header counts from the lowest kept height: (3 - 1) /
// 0.5 = 4.
TEST_F(ReliefCropTest, TheFloatCropKeepsItsHeightsAndTakesTheRangeOfTheKeptCells) {
    TReliefHeader h = test::FloatReliefHeader(3, 3, 0.0f, 9.0f);
    h.ZStep = 0.5f;
    test::WriteFloatReliefFile(Path("SRC.HRS"), h, {1, 2, 9, 3, kFloatReliefEmpty, 9, 9, 9, 9});
    CropFloat(Path("SRC.HRS"), Path("OUT.HRS"), 0, 0, 5, 5, true, false);
    ASSERT_EQ(ReliefStatus, 0);
    const TReliefHeader o = test::ReadHeaderBytes(Path("OUT.HRS"));
    EXPECT_FLOAT_EQ(o.MinHeight, 1.0f);
    EXPECT_FLOAT_EQ(o.MaxHeight, 3.0f);
    EXPECT_EQ(+o.MinRaw, -1);
    EXPECT_EQ(+o.MaxRaw, 4);  // 6 - 2 raw steps of 0.5
    EXPECT_EQ(test::ReadFloatReliefCells(Path("OUT.HRS")), (std::vector<float>{1, 2, 3, kFloatReliefEmpty}));
}

// A closed contour through the given corners.
std::vector<TVectorRecord> Contour(const std::vector<std::pair<float, float>>& corners) {
    std::vector<TVectorRecord> r;
    // Runs one step past the last corner, and the modulo brings back the first one to close the
    // contour. Three corners therefore give four records.
    for (size_t i = 0; i <= corners.size(); ++i) {
        const auto& p = corners[i % corners.size()];
        r.push_back({i == 0 ? op::ContourStart : op::Point, p.first, p.second, 0.0f});
    }
    return r;
}

TEST_F(ReliefCropTest, TheCutOutKeepsTheCellsInsideTheContourAndFloorsTheRest) {
    // 11 x 11 cells of 1 mm from (0, 0); cell (column c) holds 100 + c.
    std::vector<int16_t> cells;
    // Rows are stored one after the other. The height depends on the column alone, so the lowest
    // kept value does not hinge on which rows the contour keeps.
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 11; ++c) cells.push_back(static_cast<int16_t>(100 + c));
    test::WriteReliefFile(Path("SRC.TMR"), test::Relief16Header(11, 11, 100, 110), cells);
    // A triangle fills just half of its box, so a cut-out that went by the box instead of the
    // contour would fail at the upper right corner.
    std::vector<TVectorRecord> records = Contour({{1.7f, 1.7f}, {8.3f, 1.7f}, {1.7f, 8.3f}});
    TWorldRect box{};
    box.X1 = box.Y1 = 1.7f;
    box.X2 = box.Y2 = 8.3f;
    CutReliefUnderObjects(Path("SRC.TMR"), Path("OUT.TMR"), records, static_cast<int32_t>(records.size()), box,
                          true);
    ASSERT_EQ(ReliefStatus, 0);
    const TReliefHeader o = test::ReadHeaderBytes(Path("OUT.TMR"));
    // These must be ASSERTs, because the indices below are computed from the sizes just read.
    ASSERT_GT(o.Columns, 2);
    ASSERT_GT(o.Rows, 2);
    const std::vector<int16_t> out = test::ReadReliefCells(Path("OUT.TMR"));
    const int32_t columns = o.Columns;
    // Inside the triangle's right angle (lower left) the source heights, rebased; beyond its
    // hypotenuse (upper right) the floor one step below them.
    EXPECT_EQ(out[static_cast<size_t>(o.Rows - 1) * columns], 0);
    EXPECT_EQ(out[static_cast<size_t>(columns - 1)], -1);
    EXPECT_EQ(+o.MinRaw, -1);
    // Column 2 is the first one to the right of the contour's edge at x = 1.7.
    EXPECT_FLOAT_EQ(o.OriginX, 2.0f);
}

TEST_F(ReliefCropTest, ContoursOfThreeRecordsOrFewerKeepNoCell) {
    test::WriteReliefFile(Path("SRC.TMR"), test::Relief16Header(5, 5), std::vector<int16_t>(25, 7));
    // Two corners and the closing point make three records, which enclose no area. The relief is
    // filled with 7s throughout, so the refusal comes from the contour and not from empty cells.
    std::vector<TVectorRecord> records = Contour({{0.5f, 0.5f}, {3.5f, 0.5f}});
    TWorldRect box{};
    box.X1 = box.Y1 = 0.5f;
    box.X2 = box.Y2 = 3.5f;
    CutReliefUnderObjects(Path("SRC.TMR"), Path("OUT.TMR"), records, 3, box, false);
    EXPECT_EQ(ReliefStatus, kReliefStatusNothingKept);
    EXPECT_FALSE(test::PosixFileExists(Path("OUT.TMR")));
}

TEST_F(ReliefCropTest, TheExtractMakesTheCutOutTheWorkingReliefAndKeepsTheOldOneAsBackup) {
    std::vector<int16_t> cells(11 * 11, 40);
    // The peak lies inside the contour at row 5, column 5. Rebased to the lowest kept cell it
    // becomes 90 - 40 = 50.
    cells[5 * 11 + 5] = 90;
    test::WriteReliefFile(Path("RELAR0.TMR"), test::Relief16Header(11, 11, 40, 90), cells);
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("RELAR0.TMR"));
    test::WriteRecordFile(Path("VekAR1.TMP"), Contour({{2.6f, 2.6f}, {7.4f, 2.6f}, {7.4f, 7.4f}, {2.6f, 7.4f}}));
    // Starts at a value other than 0, so that the check below shows that the extract resets it.
    ActiveBufferInUse = 1;
    ExtractReliefUnderObjects(false);
    ASSERT_EQ(ReliefStatus, 0);
    EXPECT_EQ(ActiveBufferInUse, 0);
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.BAK")), before);
    const TReliefHeader h = test::ReadHeaderBytes(Path("RELAR0.TMR"));
    EXPECT_EQ(+h.Columns, 4);  // columns 3 .. 6 of the box 3 .. 7
    EXPECT_EQ(+h.Rows, 4);
    EXPECT_FLOAT_EQ(h.OriginX, 0.0f);  // no shift: the source's origins
    EXPECT_FLOAT_EQ(h.OriginZ, 0.4f);  // the lowest kept height
    const std::vector<int16_t> out = test::ReadReliefCells(Path("RELAR0.TMR"));
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 50);
}

TEST_F(ReliefCropTest, AFailedExtractPutsTheWorkingReliefBack) {
    const std::vector<int16_t> cells(25, 7);
    test::WriteReliefFile(Path("RELAR0.TMR"), test::Relief16Header(5, 5), cells);
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("RELAR0.TMR"));
    test::WriteFileBytes(Path("VekAR1.TMP"), {});
    ExtractReliefUnderObjects(false);  // no active objects: nothing is kept
    EXPECT_EQ(ReliefStatus, kReliefStatusNothingKept);
    // Comparing bytes covers the header too: after a refusal the working relief must be back under
    // its own name, exactly as it was.
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.TMR")), before);
}

}  // namespace
}  // namespace zevo
