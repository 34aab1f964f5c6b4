/*
 * Checks the steps behind a surface laid over a net of support points: choosing the number of
 * points, building the net, and filling a height raster from it inside an outline. The fill tests
 * make their nets with a local helper instead of BuildSupportGrid, so that line positions and
 * heights are known exactly. In the raster, row r lies at y = r, and a cell holds the height
 * divided by the Z step, so 1.0 becomes 1000.
 */
#include "reliefpatterns/SplineSurfaceTool.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/Window.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

constexpr uint16_t kColumns = 101, kRows = 51;

TReliefWork EmptyRaster() {
    TReliefWork r;
    r.Header = test::Relief16Header(kRows, kColumns);
    r.Header.ZStep = 0.001f;
    // -32767 marks an empty cell, which keeps a cell the fill did not touch distinct from one set
    // to height 0.
    r.Cells.assign(size_t{kColumns} * kRows, -32767);
    // The row pointers point into Cells, so it must have its full size before this loop and must
    // not be resized afterwards.
    for (uint16_t i = 0; i < kRows; ++i) r.RowTable.push_back(r.Cells.data() + size_t{i} * kColumns);
    return r;
}

// Support lines of countX points at the given heights of y, from x = -5 to 105, height z.
std::vector<TVectorRecord> Grid(int countX, const std::vector<float>& ys, float z) {
    std::vector<TVectorRecord> g;
    for (float y : ys)
        for (int i = 0; i < countX; ++i) {
            // countX must be at least 2, since the step divides by countX - 1. With 4 points x is
            // -5, 31.67, 68.33 and 105.
            const float x = -5.0f + 110.0f * static_cast<float>(i) / static_cast<float>(countX - 1);
            // The start record makes a line countX + 1 records long.
            if (i == 0) g.push_back({11, x, y, 0});
            g.push_back({12, x, y, z});
        }
    return g;
}

class SplineSurfaceToolTest : public test::ProgramFolderTest {};

TEST_F(SplineSurfaceToolTest, GridCountsFollowTheSpacingWithinTheirLimits) {
    struct Case {
        const char* name;
        float spacingX, enteredX, spacingY, enteredY;
        int32_t countX, countY;
    };
    // A 100 x 50 area: W = 110, H = 55, default spacing W / 4 = 27.5.
    const Case cases[] = {
        {"defaults", 27.5f, 4, 27.5f, 4, 4, 3},
        {"a spacing wider than the area gives the minimum", 200, 4, 200, 4, 3, 3},
        {"the entered count caps the spacing's count", 5, 10, 5, 6, 10, 6},
        {"counts past 50 stay at 50", 0.5f, 80, 0.5f, 80, 50, 50},
    };
    for (const Case& c : cases) {
        int32_t x = 0, y = 0;
        // For X, 110 / 5 = 22 is capped at the entered 10; 110 / 0.5 = 220 is capped at 80 and
        // then at 50; 110 / 200 is below 1 and is raised to 3.
        SupportGridCounts(110, 55, c.spacingX, c.enteredX, c.spacingY, c.enteredY, x, y);
        EXPECT_EQ(x, c.countX) << c.name;
        EXPECT_EQ(y, c.countY) << c.name;
    }
    EXPECT_EQ(ClampSupportCount(0), 3);
    EXPECT_EQ(ClampSupportCount(251), 50);
}

TEST_F(SplineSurfaceToolTest, LinearLeavesCellsAboveTheLastSupportLineEmptySplineFillsThem) {
    const std::vector<TVectorRecord> area = test::RectangleContour(0, 0, 100, 50);
    const std::vector<TVectorRecord> grid = Grid(4, {-2.5f, 20.0f, 40.0f}, 1.0f);
    TReliefWork linear = EmptyRaster(), spline = EmptyRaster();
    // The argument after the two counts selects the method: 0 is linear, 1 is spline. Both get the
    // same net, whose last line at y = 40 lies inside the area.
    ASSERT_TRUE(FillSplineSurfaceRaster(area, grid, 4, 3, 0, 0.0f, false, linear));
    ASSERT_TRUE(FillSplineSurfaceRaster(area, grid, 4, 3, 1, 0.0f, false, spline));
    // The border cells lie on the outline itself and are left out.
    for (int r = 1; r < 50; ++r)
        for (int c = 1; c < 100; ++c) {
            const int16_t l = linear.RowTable[static_cast<size_t>(r)][c],
                          s = spline.RowTable[static_cast<size_t>(r)][c];
            // Row 40 lies exactly on the last support line, so the linear result is not checked
            // there.
            if (r <= 39) {
                EXPECT_EQ(l, 1000) << r << ", " << c;
            } else if (r > 40) {
                EXPECT_EQ(l, -32767) << r << ", " << c;
            }
            EXPECT_NE(s, -32767) << r << ", " << c;
        }
    // A flat grid gives a flat spline surface between its lines; above the last line the
    // column splines end, and the rows there come out at 0.
    EXPECT_NEAR(spline.RowTable[10][50], 1000, 2);
    EXPECT_NEAR(spline.RowTable[30][50], 1000, 2);
    EXPECT_EQ(spline.RowTable[45][50], 0);
}

TEST_F(SplineSurfaceToolTest, CountsOutsideTheLimitsNeverOverrunTheTable) {
    const std::vector<TVectorRecord> area = test::RectangleContour(0, 0, 100, 50);
    const std::vector<TVectorRecord> grid = Grid(3, {-2.5f, 25.0f, 52.5f}, 0.5f);
    // 0 and 1 are below the minimum of 3, the other two above the maximum of 50. The call has to
    // succeed although the net holds just 3 x 3 points.
    for (int32_t count : {0, 1, 251, 32767}) {
        TReliefWork raster = EmptyRaster();
        EXPECT_TRUE(FillSplineSurfaceRaster(area, grid, count, count, 1, 0.0f, false, raster)) << count;
    }
    TReliefWork raster = EmptyRaster();
    // A count of 0 works as 3, which matches this net, so the middle comes out at 0.5 / 0.001 =
    // 500.
    ASSERT_TRUE(FillSplineSurfaceRaster(area, grid, 0, 0, 1, 0.0f, false, raster));
    EXPECT_NEAR(raster.RowTable[25][50], 500, 2);
}

TEST_F(SplineSurfaceToolTest, RandomStartHeightsStayWithinTheAmplitudeAndDifferEachTime) {
    const TWorldRect box{0, 0, 0, 0, 100, 50};
    const std::vector<TVectorRecord> a = BuildSupportGrid(box, 4, 3, 2, 2.0f);
    platform::SleepMs(25);  // the generator is seeded from the clock on every creation
    const std::vector<TVectorRecord> b = BuildSupportGrid(box, 4, 3, 2, 2.0f);
    // Three lines, each with one start record and 4 points.
    ASSERT_EQ(a.size(), 15u);
    bool differ = false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].Op != op::Point3D) continue;
        EXPECT_GE(+a[i].Z, 0.0f);
        EXPECT_LT(+a[i].Z, 2.0f);
        // One differing height is enough, since single values may coincide.
        differ = differ || a[i].Z != b[i].Z;
    }
    EXPECT_TRUE(differ);
    // Mode 0 is flat; the first line starts 5 % below and left of the box.
    const std::vector<TVectorRecord> flat = BuildSupportGrid(box, 4, 3, 0, 1.0f);
    EXPECT_EQ(+flat[0].X, -5.0f);
    EXPECT_EQ(+flat[0].Y, -2.5f);
    // Record 5 opens the second line, halfway up the enlarged height: -2.5 + 55 / 2 = 25.
    EXPECT_EQ(+flat[5].Y, 25.0f);
    for (const TVectorRecord& r : flat) EXPECT_EQ(+r.Z, 0.0f);
}

}  // namespace
}  // namespace zevo
