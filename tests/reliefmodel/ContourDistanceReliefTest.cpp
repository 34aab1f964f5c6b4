/*
 * Writes reliefs of known heights to disk, runs the distance relief builder or a masked copy on
 * them, and compares cells with values worked out by hand. The builder is handed no relief path:
 * FloatRelief writes the working file at GetFloatReliefPath() beforehand and Cell reads the same
 * file afterwards, so the file must be in place before the call. The copies fill a work raster in
 * memory instead, which the test opens and frees. Files hold their rows top first while the
 * raster's row table counts from the bottom, hence the n - 1 - row in the comparisons.
 */
#include "reliefmodel/ContourDistanceRelief.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/WorkFiles.h"
#include "relief/NewRelief.h"
#include "relief/ReliefWork.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

constexpr float kCell = 0.25f;

class ContourDistanceReliefTest : public test::ProgramFolderTest {
protected:
    // A float working relief of size x size mm at the origin, every cell `fill`.
    void FloatRelief(float size, float fill, float cell = kCell) {
        // Cells sit on both borders, so 20 mm at 0.25 mm gives 80 + 1 = 81 per side; without the +
        // 1 a point at 20 would have no cell.
        const auto n = static_cast<uint16_t>(std::lround(size / cell) + 1);
        TReliefHeader h = test::FloatReliefHeader(n, n, fill, fill);
        h.CellSizeX = h.CellSizeY = cell;
        test::WriteFloatReliefFile(GetFloatReliefPath(), h, std::vector<float>(size_t{n} * n, fill));
    }
    // The working relief's cell at (x, y) mm (file rows top first).
    float Cell(float x, float y) {
        const TReliefHeader h = test::ReadHeaderBytes(GetFloatReliefPath());
        const std::vector<float> cells = test::ReadFloatReliefCells(GetFloatReliefPath());
        const auto column = static_cast<size_t>(std::lround(x / h.CellSizeX));
        // In 81 rows of 0.25 mm, y = 3 is 12 rows above the bottom, which is file row 81 - 1 - 12
        // = 68.
        const auto row = static_cast<size_t>(h.Rows - 1 - std::lround(y / h.CellSizeY));
        return cells.at(row * h.Columns + column);
    }
};

// A square of 20 mm with a linear profile rising 5 mm over 5 mm: every cell holds its
// distance to the nearest edge, capped at 5; the step 4 fills the skipped columns again.
TEST_F(ContourDistanceReliefTest, ExactDistancesOfASquareFollowTheLinearProfileWithAndWithoutColumnStep) {
    const TProfilePoint linear[] = {{11, 0, 0}, {10, 5, 5}};
    for (int32_t step : {1, 4}) {
        // Written anew for each step, so the second pass starts from zeros and not from the
        // heights the first one left.
        FloatRelief(20, 0);
        std::vector<TVectorRecord> square = test::SquareContour(0, 0, 20);
        BuildContourDistanceRelief(square, static_cast<int32_t>(square.size()), linear, 2, 1, 1, 0, TWorldRect{},
                                   kDistanceExact, 0, false, step, kCombineCopy);
        ASSERT_EQ(ReliefStatus, 0) << step;
        // The point (17, 10) is 3 mm from the right edge and holds 3, while (6, 10) is 6 mm from
        // the left one and stops at the profile's end height of 5.
        const struct {
            float x, y, height;
        } cases[] = {{3, 10, 3}, {10, 3, 3}, {17, 10, 3}, {10, 17, 3}, {10, 10, 5}, {6, 10, 5}, {2, 9.75f, 2}};
        for (const auto& c : cases) EXPECT_NEAR(Cell(c.x, c.y), c.height, 0.01) << "step " << step << " at " << c.x << "," << c.y;
    }
}

TEST_F(ContourDistanceReliefTest, SmoothedMeasureIsScaledToTheEndHeightUnless512IsSet) {
    const TProfilePoint linear[] = {{11, 0, 0}, {10, 20, 20}};
    std::vector<TVectorRecord> circle;
    // Points every 5 degrees on a radius of 8 about (10, 10); the last one, i = 72, falls on the
    // first again and closes the contour.
    for (int i = 0; i <= 72; ++i) {
        const double a = i * 2 * 3.14159265358979 / 72;
        circle.push_back(TVectorRecord{static_cast<uint8_t>(i == 0 ? 11 : 10), static_cast<float>(10 + 8 * std::cos(a)),
                                       static_cast<float>(10 + 8 * std::sin(a)), 0});
    }
    float top[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        FloatRelief(20, 0);
        std::vector<TVectorRecord> records = circle;
        // The two runs differ in this one flag only, so a different height at the centre is due to
        // it.
        const auto mode = static_cast<uint16_t>(kDistanceSmoothed + 16 * 3 + (k == 1 ? kDistanceNoScaling : 0));
        BuildContourDistanceRelief(records, static_cast<int32_t>(records.size()), linear, 2, 1, 1, 0, TWorldRect{},
                                   mode, 0.5f, false, 1, kCombineCopy);
        ASSERT_EQ(ReliefStatus, 0);
        top[k] = Cell(10, 10);
        EXPECT_LT(Cell(10, 2.5f), top[k]) << "heights rise towards the centre";
    }
    // The sum of the base 0.5 passed above and the profile's end height 20. The centre is only 8
    // mm from the circle, so the plain distance read off this profile would give about 8.5.
    EXPECT_NEAR(top[0], 20.5f, 0.001f) << "scaled to base + end height";
    EXPECT_LT(top[1], 20.5f - 0.01f) << "512 suppresses the scaling";
}

TEST_F(ContourDistanceReliefTest, MaskedCopyOfTheReliefIntoItselfKeepsEveryCellInPlace) {
    // A relief whose cells are all different, copied inside a square into a work raster.
    const uint16_t n = 41;
    TReliefHeader h = test::FloatReliefHeader(n, n, 0, 2000);
    h.CellSizeX = h.CellSizeY = kCell;
    std::vector<float> cells(size_t{n} * n);
    // Each cell holds its own index, so a copy taken one row off would show as a difference of 41.
    // Whole numbers up to 1680 are exact in a float, which allows EXPECT_EQ below.
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<float>(i);
    test::WriteFloatReliefFile(GetFloatReliefPath(), h, cells);
    TFloatReliefWork raster;
    OpenFloatReliefWork(raster);
    std::vector<TVectorRecord> square = test::SquareContour(2, 2, 5);
    CopyReliefInsideContours(square, static_cast<int32_t>(square.size()), raster, false, 0, TWorldRect{0, 2, 2, 0, 7, 7});
    ASSERT_EQ(ReliefStatus, 0);
    int copied = 0;
    for (uint16_t r = 0; r < n; ++r)
        for (uint16_t c = 0; c < n; ++c) {
            const float v = raster.RowTable[r][c];
            // Cells that were not copied hold -9999 or less; the source starts at 0, so the two
            // cannot be confused.
            if (v <= -9999.0f) continue;
            ++copied;
            EXPECT_EQ(v, cells[size_t{static_cast<uint16_t>(n - 1 - r)} * n + c]) << r << "," << c;
        }
    // Keeps the loop from passing on an empty copy: 5 mm at 0.25 mm is about 20 x 20 = 400 cells,
    // and 300 leaves room for how the border is counted.
    EXPECT_GT(copied, 300);
    FreeFloatWork(raster);
}

TEST_F(ContourDistanceReliefTest, RawMaskedCopyTakesTheCellsAtTheirPlace) {
    const uint16_t n = 21;
    TReliefHeader h = test::Relief16Header(n, n, 0, 500);
    std::vector<int16_t> cells(size_t{n} * n);
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int16_t>(i);
    test::WriteReliefFile(Path(kReliefWorkFile), h, cells);
    // The raw copy takes no contour argument; the square reaches it through the active objects
    // file, which must exist before the call.
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(5, 5, 10));
    TReliefWork raster;
    int32_t flag = 0;
    OpenReliefWork(raster, flag);
    CopyReliefInsideContoursRaw(raster, 0, false);
    EXPECT_EQ(CalcErrorCode, 0);
    // Row 8 from the bottom, column 7: inside; file row n - 1 - 8.
    EXPECT_EQ(raster.RowTable[8][7], cells[size_t{n - 1 - 8} * n + 7]);
    EXPECT_EQ(raster.RowTable[2][2], -32767) << "outside the square nothing is copied";
    FreeReliefWork(raster);
}

}  // namespace
}  // namespace zevo
