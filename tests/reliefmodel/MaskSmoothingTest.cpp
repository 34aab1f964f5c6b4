/*
 * Checks the smoothing of relief rasters, float heights as well as raw 16-bit steps, against
 * results worked out by hand or by a slow direct sum. The first tests build rasters in memory and
 * let the smoothing overwrite them; the last two write a relief file, run a command on it and read
 * the file back. Empty cells must lend no weight to their neighbours, and a failure shows in a
 * global status that is read after the call.
 */
#include "reliefmodel/MaskSmoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/WorkFiles.h"
#include "relief/NewRelief.h"
#include "relief/ReliefWork.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

constexpr float kEmpty = -9999.999f;

// A float raster in memory: rows x columns of `cell` mm, values from the generator, about
// one cell in seven empty.
TFloatReliefWork RandomRaster(uint16_t rows, uint16_t columns, float cell, uint32_t seed) {
    TFloatReliefWork r;
    r.Header = test::FloatReliefHeader(rows, columns, 0, 10);
    r.Header.CellSizeX = r.Header.CellSizeY = cell;
    // The generator is seeded per call, so equal arguments give equal rasters, holes included; the
    // multi-core test relies on this to get two identical inputs.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-5.0f, 10.0f);
    r.Cells.resize(size_t{rows} * columns);
    for (float& v : r.Cells) v = random() % 7 == 0 ? kEmpty : value(random);
    // The row pointers aim into the buffer of Cells, so the table can be filled only after the
    // resize; a later reallocation would leave the pointers dangling.
    for (uint16_t i = 0; i < rows; ++i) r.RowTable.push_back(r.Cells.data() + size_t{i} * columns);
    return r;
}

class MaskSmoothingTest : public test::ProgramFolderTest {};

TEST_F(MaskSmoothingTest, FixedSmoothingOnOneAndOnAllCoresGivesByteIdenticalRasters) {
    for (int32_t kind : {1, 5}) {
        TFloatReliefWork one = RandomRaster(157, 211, 0.1f, 7);
        TFloatReliefWork all = RandomRaster(157, 211, 0.1f, 7);
        SmoothThreadCount = 1;
        SmoothFloatRaster(one, kind, 1.3f, 1.0f);
        SmoothThreadCount = 7;
        SmoothFloatRaster(all, kind, 1.3f, 1.0f);
        ASSERT_EQ(ReliefStatus, 0);
        // A bitwise comparison: even a last-bit rounding difference from adding the neighbours in
        // another order would fail.
        EXPECT_EQ(std::memcmp(one.Cells.data(), all.Cells.data(), one.Cells.size() * sizeof(float)), 0) << kind;
    }
}

// The kernel against a direct sum per cell in double: weights w[|di|][|dj|] over the
// non-empty cells within n - 1 cells.
TEST_F(MaskSmoothingTest, FixedSmoothingEqualsTheDirectWeightedMeanOfTheNonEmptyNeighbours) {
    TFloatReliefWork raster = RandomRaster(23, 31, 0.5f, 3);
    const TFloatReliefWork input = raster;
    int32_t n = 0;
    // Radius 2 mm over cells of 0.5 mm gives n = 4, so the window reaches 3 cells each way.
    const std::vector<float> w = FixedSmoothingWeights(1, 2.0f, 0.5f, n);
    ASSERT_EQ(n, 4);
    EXPECT_NEAR(w[0], 1.0f, 0.001f) << "the centre weighs 1 for a rising kind";
    SmoothFloatRaster(raster, 1, 2.0f, 0.5f);
    for (int r = 0; r < 23; ++r)
        for (int c = 0; c < 31; ++c) {
            const float v = input.Cells[size_t(r) * 31 + c];
            if (v <= kEmpty) {
                EXPECT_LE(raster.Cells[size_t(r) * 31 + c], kEmpty) << "an empty cell stays empty";
                continue;
            }
            double sum = 0, total = 0;
            for (int i = -(n - 1); i <= n - 1; ++i)
                for (int j = -(n - 1); j <= n - 1; ++j) {
                    // Neighbours beyond the border drop out together with their weight: a corner
                    // cell sees 16 of the 49 window positions.
                    if (r + i < 0 || r + i >= 23 || c + j < 0 || c + j >= 31) continue;
                    const float u = input.Cells[size_t(r + i) * 31 + (c + j)];
                    if (u <= kEmpty) continue;
                    // The table holds one quadrant, row by row, and symmetry gives the rest:
                    // offset (-2, 3) reads w[2 * 4 + 3] = w[11].
                    const double wt = w[size_t(std::abs(i)) * n + std::abs(j)];
                    sum += wt * u;
                    total += wt;
                }
            // The total cannot be zero here, because the cell itself is not empty and brings the
            // centre weight of about 1. The factor 0.5 is the scale passed to the smoothing.
            EXPECT_NEAR(raster.Cells[size_t(r) * 31 + c], sum / total * 0.5, 1e-4) << r << "," << c;
        }
}

TEST_F(MaskSmoothingTest, RawSmoothingIsLimitedAndARadiusBelowOneCellKeepsTheRaster) {
    TReliefWork raster;
    raster.Header = test::Relief16Header(3, 4);
    raster.Cells = {30000, 31000, -32767, 29000, 32000, 30500, 30000, 100, -32767, 28000, 31000, 30000};
    for (int r = 0; r < 3; ++r) raster.RowTable.push_back(raster.Cells.data() + r * 4);
    const std::vector<int16_t> input = raster.Cells;
    SmoothRasterRaw(raster, 1, false, 1.0f, 0.4f);
    EXPECT_EQ(raster.Cells, input) << "n = 1: every cell keeps its own value";
    // Even the cell holding 100 must reach the limit: its neighbours near 30000 lift its mean
    // above 3276.7, and ten times that is past 32767. Here the scale comes before the radius, the
    // reverse of SmoothFloatRaster.
    SmoothRasterRaw(raster, 1, false, 10.0f, 3.0f);
    for (size_t i = 0; i < input.size(); ++i) {
        if (input[i] == -32767)
            EXPECT_EQ(raster.Cells[i], -32767) << i;
        else
            EXPECT_EQ(raster.Cells[i], 32767) << "a tenfold mean stops at the limit, never wraps: " << i;
    }
}

TEST_F(MaskSmoothingTest, RawMaskSmoothingLeavesEmptyReliefCellsOutOfTheMean) {
    // Mask of Z step 0.001 with raw 2000: 2 mm x radius 1 = 2 cells of 1 mm.
    TReliefWork mask;
    mask.Header = test::Relief16Header(1, 6);
    mask.Header.ZStep = 0.001f;
    mask.Cells = {2000, 2000, 2000, 2000, -32767, 2000};
    mask.RowTable = {mask.Cells.data()};
    const std::vector<int16_t> relief = {100, -32767, 100, -32767, -32767, -32767};
    // The result replaces the mask. Cell 3 is empty in the relief but lies next to cell 2, which
    // holds 100; cells 3 to 5 are all empty, so cell 5 finds nothing to average.
    SmoothByMaskRaw(relief, mask, 5, 1.0f, 1.0f, false);
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(mask.Cells[0], 100);
    EXPECT_EQ(mask.Cells[1], 100) << "the empty relief cell under the mask does not pull the mean down";
    EXPECT_EQ(mask.Cells[3], 100);
    EXPECT_EQ(mask.Cells[4], -32767) << "an empty mask cell stays empty";
    EXPECT_EQ(mask.Cells[5], -32767) << "no relief cell within the kernel: the cell stays empty";
}

TEST_F(MaskSmoothingTest, FloatMaskSmoothingOfAConstantReliefGivesTheConstantTimesScale) {
    TFloatRelief relief;
    relief.Header = test::FloatReliefHeader(9, 9, 0, 10);
    relief.Cells.assign(81, 4.0f);
    // The hole under a filled mask cell must not count: averaging -9999.999 in would drag the
    // cells around it far below 6.
    relief.Cells[40] = kEmpty;
    for (int r = 0; r < 9; ++r) relief.RowTable.push_back(relief.Cells.data() + r * 9);
    TFloatReliefWork mask = relief;
    // The copied row table still points into relief.Cells, so it is aimed at the mask's own cells
    // here.
    for (int r = 0; r < 9; ++r) mask.RowTable[size_t(r)] = mask.Cells.data() + r * 9;
    for (float& v : mask.Cells) v = 0.5f;
    mask.Cells[0] = kEmpty;
    SmoothByMask(relief, mask, 5, 4.0f, 1.5f, false);
    EXPECT_LE(mask.Cells[0], kEmpty);
    for (size_t i = 1; i < 81; ++i) EXPECT_FLOAT_EQ(mask.Cells[i], 6.0f) << i;
}

TEST_F(MaskSmoothingTest, SoftEdgeBelowTheSmallestWidthStopsWithStatusOneAndLeavesTheRelief) {
    TReliefHeader h = test::FloatReliefHeader(21, 21, 0, 3);
    h.CellSizeX = h.CellSizeY = 0.5f;
    std::vector<float> cells(21 * 21);
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<float>(i % 5);
    test::WriteFloatReliefFile(GetFloatReliefPath(), h, cells);
    const std::vector<uint8_t> before = test::ReadFileBytes(GetFloatReliefPath());
    std::vector<TVectorRecord> square = test::SquareContour(2, 2, 6);
    SmoothInsideContoursSoftEdge(square, 5, 1.0f, 1.0f, 5, 0.005f, kCombineCopy, 0, TWorldRect{}, false);
    EXPECT_EQ(ReliefStatus, 1);
    EXPECT_EQ(test::ReadFileBytes(GetFloatReliefPath()), before);
    // A width of 0.5 mm smooths: the relief changes inside the square only.
    SmoothInsideContoursSoftEdge(square, 5, 1.0f, 1.0f, 5, 0.5f, kCombineCopy, 0, TWorldRect{}, false);
    // Nothing resets the status between the two calls, so the second one has to clear the 1
    // itself.
    EXPECT_EQ(ReliefStatus, 0);
    const std::vector<float> after = test::ReadFloatReliefCells(GetFloatReliefPath());
    EXPECT_NE(after, cells);
    EXPECT_EQ(after[0], cells[0]) << "outside the contour the relief stays";
}

// A relief of stripes smoothed along a horizontal path: the cells on the path take the mean
// of their neighbours, cells farther than width + radius from the path keep their heights.
TEST_F(MaskSmoothingTest, SmoothingAlongAPathChangesOnlyTheBandAroundIt) {
    TReliefHeader h = test::FloatReliefHeader(41, 41, 0, 1);
    h.CellSizeX = h.CellSizeY = 0.5f;
    std::vector<float> cells(41 * 41);
    for (int r = 0; r < 41; ++r)
        for (int c = 0; c < 41; ++c) cells[size_t(r) * 41 + c] = c % 2 == 0 ? 1.0f : 0.0f;
    test::WriteFloatReliefFile(GetFloatReliefPath(), h, cells);
    std::vector<TVectorRecord> path = {TVectorRecord{11, 2, 10, 0}, TVectorRecord{10, 18, 10, 0}};
    SmoothAlongPaths(path, 2, 1.5f, 1.0f, 5, 0.5f, kCombineCopy, false);
    ASSERT_EQ(ReliefStatus, 0);
    const std::vector<float> after = test::ReadFloatReliefCells(GetFloatReliefPath());
    auto at = [&](const std::vector<float>& v, float x, float y) {
        // File rows run from the top, so y = 10 mm is row 40 - 20 = 20.
        return v[size_t(40 - std::lround(y / 0.5f)) * 41 + size_t(std::lround(x / 0.5f))];
    };
    // Column 20 starts at 1 and column 21 at 0, so the path cells must move towards 0.5 from both
    // sides.
    EXPECT_NEAR(at(after, 10, 10), 0.5f, 0.2f) << "on the path: the mean of the stripes";
    EXPECT_NEAR(at(after, 10.5f, 10), 0.5f, 0.2f);
    EXPECT_EQ(at(after, 10, 14), at(cells, 10, 14)) << "4 mm from the path: beyond width + radius";
    EXPECT_EQ(at(after, 10, 5), at(cells, 10, 5));
}

}  // namespace
}  // namespace zevo
