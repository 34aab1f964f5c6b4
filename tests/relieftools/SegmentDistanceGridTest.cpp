/*
 * Checks the squared distance from a point to the nearest segment of a record list. Random
 * contours compare the grid's lookup with a full scan, then a small hand-made list pins the exact
 * values. Each grid is built from its records before it is queried.
 */
#include "relieftools/SegmentDistanceGrid.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace zevo {
namespace {

TEST(SegmentDistanceGridTest, TheGridGivesExactlyTheMinimumOfTheFullScan) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> at(-20, 120), step(-8, 8);
    for (int drawing = 0; drawing < 6; ++drawing) {
        std::vector<TVectorRecord> records;
        for (int contour = 0; contour < 12; ++contour) {
            float x = at(random), y = at(random);
            records.push_back(TVectorRecord{op::ContourStart, x, y, 0});
            for (int k = 0; k < 15; ++k) {
                x += step(random), y += step(random);
                // Now and then a segment of zero length or one into a pen-up point.
                const uint8_t op = k == 7 ? op::Point3D : op::Point;
                // At k = 3 the previous point is repeated, yet x and y have moved on, so the next
                // segment spans two steps.
                records.push_back(TVectorRecord{op, k == 3 ? records.back().X : x, k == 3 ? records.back().Y : y, 0});
            }
        }
        TSegmentDistanceGrid grid;
        grid.Build(records.data(), static_cast<int32_t>(records.size()), 1.0 + drawing * 3);
        for (int probe = 0; probe < 2000; ++probe) {
            // Probes run from -56 to 126, so some fall well outside the drawing.
            const double x = at(random) * 1.3 - 30, y = at(random) * 1.3 - 30;
            // The small limit often caps the result; 1e16 never does here.
            for (double start2 : {4.0, 100.0, 1e16}) {
                EXPECT_EQ(grid.Nearest2(x, y, start2), grid.Nearest2Scan(x, y, start2)) << x << " " << y;
            }
        }
    }
}

TEST(SegmentDistanceGridTest, OnlyPointRecordsEndSegmentsAndTheMeasureUsesTheEndPoint) {
    const std::vector<TVectorRecord> records = {
        {op::ContourStart, 0, 0, 0}, {op::Point, 10, 0, 0}, {op::ContourStart, 0, 10, 0}, {op::Point3D, 10, 10, 0}};
    TSegmentDistanceGrid grid;
    grid.Build(records.data(), 4, 2);
    EXPECT_DOUBLE_EQ(grid.Nearest2(5, 3, 1e9), 9.0);
    EXPECT_DOUBLE_EQ(grid.Nearest2(5, 9, 1e9), 81.0) << "the op-12 record ends no segment";
    // 13 squared, measured to (10, 0), although the start is only 3 away.
    EXPECT_DOUBLE_EQ(grid.Nearest2(-3, 0, 1e9), 169.0) << "beyond the start: the end point";
    // The nearest segment gives 9, above the limit passed in, so the limit itself comes back.
    EXPECT_DOUBLE_EQ(grid.Nearest2(5, 3, 4.0), 4.0);
}

}  // namespace
}  // namespace zevo
