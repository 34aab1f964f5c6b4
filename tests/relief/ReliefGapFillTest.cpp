#include "relief/ReliefGapFill.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

constexpr int16_t E = -32767;

class ReliefGapFillTest : public test::ProgramFolderTest {};

TReliefWork Raster(int32_t rows, int32_t columns, const std::vector<int16_t>& cells) {
    TReliefWork raster;
    raster.Header.Rows = static_cast<uint16_t>(rows);
    raster.Header.Columns = static_cast<uint16_t>(columns);
    raster.Cells = cells;
    raster.Cells.resize(static_cast<size_t>(rows) * columns, E);
    for (int32_t r = 0; r < rows; ++r) raster.RowTable.push_back(raster.Cells.data() + static_cast<size_t>(r) * columns);
    return raster;
}

TEST_F(ReliefGapFillTest, RowGapsUpToTheDistanceAreInterpolated) {
    const struct {
        std::vector<int16_t> row;
        int16_t maxGap;
        std::vector<int16_t> filled;
    } cases[] = {
        {{100, E, E, 130}, 3, {100, 110, 120, 130}},
        {{100, E, E, 130}, 2, {100, E, E, 130}},
        {{10, E, 11}, 2, {10, 10, 11}},  // 10.5 rounds to the even 10
        {{E, E, 5, E, 7, E}, 9, {E, E, 5, 6, 7, E}},
    };
    for (const auto& c : cases) {
        TReliefWork raster = Raster(1, static_cast<int32_t>(c.row.size()), c.row);
        FillRowGapsRaw(raster, c.maxGap);
        EXPECT_EQ(raster.Cells, c.filled) << "maxGap " << c.maxGap;
    }
}

TEST_F(ReliefGapFillTest, ColumnsFillAlongTheTableAndAPendingErrorStopsEverything) {
    TReliefWork raster = Raster(4, 2, {0, 1, E, E, E, E, 30, 7});
    CalcErrorCode = 1;
    FillColumnGapsRaw(raster, 3);
    EXPECT_EQ(raster.Cells[2], E);
    CalcErrorCode = 0;
    FillColumnGapsRaw(raster, 3);
    EXPECT_EQ(raster.Cells, (std::vector<int16_t>{0, 1, 10, 3, 20, 5, 30, 7}));

    TReliefWork rows = Raster(1, 3, {2, E, 4});
    ReliefStatus = 1011;
    FillCellGaps(rows, 2);
    EXPECT_EQ(rows.Cells[1], E);
    ReliefStatus = 0;
    FillCellGaps(rows, 2);
    EXPECT_EQ(rows.Cells[1], 3);
}

TEST_F(ReliefGapFillTest, SingleGapsTakeTheMeanOfTheRowsAboveAndBelow) {
    TReliefWork raster = Raster(4, 3,
                                {0, 10, 0,  //
                                 0, E, 0,   //
                                 0, E, 0,   //
                                 0, 21, 0});
    FillSingleGapsRaw(raster);
    // Row 1 has an empty cell below it and stays empty, so row 2 has one above it.
    EXPECT_EQ(raster.Cells[4], E);
    EXPECT_EQ(raster.Cells[7], E);

    TReliefWork chain = Raster(3, 3, {0, 10, 0, 0, E, 0, 0, 21, 0});
    FillSingleGapsRaw(chain);
    EXPECT_EQ(chain.Cells[4], 16);  // 15.5 to the even 16
}

TEST_F(ReliefGapFillTest, SmoothingBlendsTheStepsInOrder) {
    // A 100 in the middle of a filled 9 x 9 raster of zeros, strength 1: the diagonal step
    // gives 50, the horizontal 25, the vertical 12.
    std::vector<int16_t> cells(81, 0);
    cells[4 * 9 + 4] = 100;
    TReliefWork raster = Raster(9, 9, cells);
    SmoothReliefWork(raster, 1);
    EXPECT_EQ(raster.Cells[4 * 9 + 4], 12);
    // Its neighbours are smoothed from the unsmoothed rows: the cell to the right sees 100
    // in the horizontal step only: (0 + 50) div 2 = 25, then the vertical step 12; the cell
    // below sees it in the vertical step only: 0, 0, (0 + 50) div 2 = 25.
    EXPECT_EQ(raster.Cells[4 * 9 + 5], 12);
    EXPECT_EQ(raster.Cells[5 * 9 + 4], 25);
    // The first and last three rows are never smoothed.
    std::vector<int16_t> top(cells.begin(), cells.begin() + 27);
    EXPECT_EQ(std::vector<int16_t>(raster.Cells.begin(), raster.Cells.begin() + 27), top);

    // An empty diagonal neighbour skips the diagonal step only.
    cells[3 * 9 + 3] = E;
    TReliefWork holed = Raster(9, 9, cells);
    SmoothReliefWork(holed, 1);
    EXPECT_EQ(holed.Cells[4 * 9 + 4], 25);  // (100 + 0) div 2 = 50, then 25

    // Fewer than 8 rows: left as it is.
    TReliefWork small = Raster(7, 9, std::vector<int16_t>(cells.begin(), cells.begin() + 63));
    const std::vector<int16_t> before = small.Cells;
    SmoothReliefWork(small, 2);
    EXPECT_EQ(small.Cells, before);
}

}  // namespace
}  // namespace zevo
