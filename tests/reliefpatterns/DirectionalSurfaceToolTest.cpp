/*
 * Sweeps parallel chords over a 40 x 20 rectangle and checks the raw heights they leave in a
 * raster. The profile is stretched over each chord and its heights grow by the same ratio, while a
 * second table scales whole chords by their position. Each test fills an empty raster through
 * SweepDirectionalChords and compares it with numbers worked out by hand or with the same formula
 * in numpy. The numpy test passes its raster through a text file and needs Python.
 */
#include "reliefpatterns/DirectionalSurfaceTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <vector>

#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

constexpr uint16_t kColumns = 41, kRows = 21;

// A 16-bit raster over 0..40 x 0..20 mm, cells of 1 mm, Z step 0.001, all empty.
TReliefWork EmptyRaster() {
    TReliefWork r;
    r.Header = test::Relief16Header(kRows, kColumns);
    r.Header.ZStep = 0.001f;
    r.Cells.assign(size_t{kColumns} * kRows, -32767);
    for (uint16_t i = 0; i < kRows; ++i) r.RowTable.push_back(r.Cells.data() + size_t{i} * kColumns);
    return r;
}

std::unique_ptr<TProfileTable> Table(std::vector<TProfilePoint> points) {
    auto t = std::make_unique<TProfileTable>();
    ResampleProfile(points.data(), static_cast<int32_t>(points.size()), *t, 1, 1);
    return t;
}

// The length of 10000 reaches far beyond the 40 mm raster, so each chord finds the factor 1 and
// the profile alone decides the height. The step divides by 9999 because the first entry stands at
// 0 and the last at the full length.
std::unique_ptr<TProfileTable> Ones() {
    auto t = std::make_unique<TProfileTable>();
    t->Length = 10000.0f;
    t->Step = 10000.0f / 9999.0f;
    t->EndHeight = 1.0f;
    std::fill(std::begin(t->Heights), std::end(t->Heights), 1.0f);
    return t;
}

// Empty cells take part as -32767, so a raster that was never written yields a large negative
// height and fails the comparison.
int16_t Highest(const TReliefWork& r) { return *std::max_element(r.Cells.begin(), r.Cells.end()); }

class DirectionalSurfaceToolTest : public test::ProgramFolderTest {};

TEST_F(DirectionalSurfaceToolTest, ChordHeightsGrowWithTheirLengthAndStopShortOfTheFarEnd) {
    // A profile of length 10 rising evenly from 0 to 5.
    const auto profile = Table({{11, 0, 0}, {10, 10, 5}});
    struct Case {
        const char* name;
        float angle;
        double highest;  // the last sampled point of each chord
    };
    // The factors are C, the profile slope 5 / 10, the last sampled distance, and profile length
    // over chord length, which carries that distance back onto the profile. Angle 90 gives 19.487,
    // just short of the 20 that the full chord would reach.
    const Case cases[] = {
        // Vertical chords of 20 mm, C = 2, 21 points 20/21 apart: the last 19.05 up, 9.524 high.
        {"angle 0", 0.0f, 2.0 * 0.5 * 20.0 * 20.0 / 21.0 * 10.0 / 20.0},
        // Horizontal chords of 40 mm from the right edge, C = 4, 39 points 40/39 apart.
        {"angle 90", 90.0f, 4.0 * 0.5 * 38.0 * 40.0 / 39.0 * 10.0 / 40.0},
    };
    for (const Case& c : cases) {
        TReliefWork raster = EmptyRaster();
        ASSERT_TRUE(SweepDirectionalChords(test::RectangleContour(0, 0, 40, 20), *profile, *Ones(), c.angle, 0, 0.0f,
                                           false, raster));
        EXPECT_NEAR(Highest(raster) * 0.001, c.highest, 0.002) << c.name;
    }
    // Ties the formula to the literal 9.524 that the scale test builds on.
    EXPECT_NEAR(cases[0].highest, 9.524, 0.001);
}

TEST_F(DirectionalSurfaceToolTest, AScaleCurveScalesTheChordsFromItsSide) {
    const auto profile = Table({{11, 0, 0}, {10, 10, 5}});
    // Falling from 1 to 0 over 20 mm: full height at the left edge, nothing 20 mm right of
    // it, the factor 1 again beyond.
    const auto scale = Table({{11, 0, 1}, {10, 20, 0}});
    TReliefWork raster = EmptyRaster();
    ASSERT_TRUE(
        SweepDirectionalChords(test::RectangleContour(0, 0, 40, 20), *profile, *scale, 0.0f, 0, 0.0f, false, raster));
    // The profile only rises, so the top of a column is the last sampled point of its vertical
    // chord, 9.524 before scaling.
    auto columnTop = [&](int c) {
        int16_t top = -32767;
        for (int r = 0; r < kRows; ++r) top = std::max(top, raster.RowTable[static_cast<size_t>(r)][c]);
        return top * 0.001;
    };
    // The factor falls by 1 / 20 per column, which is 0.476 mm of height, so a tolerance of 0.05
    // still shows a shift by a single column.
    EXPECT_NEAR(columnTop(1), 9.524 * 0.95, 0.05);
    EXPECT_NEAR(columnTop(10), 9.524 * 0.5, 0.05);
    EXPECT_NEAR(columnTop(19), 9.524 * 0.05, 0.05);
    EXPECT_NEAR(columnTop(30), 9.524, 0.01);
}

// The sweep against the formula evaluated by numpy: every chord of the rectangle sampled
// from its start, cells keeping the largest raw height (within 0.003 mm: the crossings
// are single-precision coordinates).
TEST_F(DirectionalSurfaceToolTest, TheSweepMatchesNumpy) {
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import numpy"});
    ASSERT_EQ(probe.exitCode, 0) << "python3-numpy is missing: " << probe.output;
    // The bend at 4 mm changes the slope from 0.75 to 1/3, so a profile stretched by the wrong
    // ratio shows in the heights.
    const auto profile = Table({{11, 0, 0}, {10, 4, 3}, {10, 10, 5}});
    for (float angle : {0.0f, 90.0f}) {
        TReliefWork raster = EmptyRaster();
        ASSERT_TRUE(SweepDirectionalChords(test::RectangleContour(0, 0, 40, 20), *profile, *Ones(), angle, 0, 0.0f,
                                           false, raster));
        std::ostringstream out;
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) out << raster.RowTable[static_cast<size_t>(r)][c] << ' ';
            out << '\n';
        }
        test::WriteFileText(Path("raster.txt"), out.str());
        // The sign of the direction sets the number of points: 20 + 1 = 21 upwards, but -40 + 1 =
        // -39, so 39 to the left. At angle 0 the points at 9.52 and 10.48 both round to row 10 and
        // the higher one stays. At angle 90 the points at 20.51 and 19.49 round to columns 21 and
        // 19, so column 20 is expected to be empty. The outermost cells are not compared.
        test::WriteFileText(Path("check.py"), R"(import sys
import numpy as np
got = np.loadtxt(sys.argv[1], dtype=np.int64)
angle = float(sys.argv[2])
dist = np.array([0.0, 4.0, 10.0]); high = np.array([0.0, 3.0, 5.0])
L = 10.0
step = L / 9999
heights = np.interp(np.arange(10000) * step, dist, high)
want = np.full(got.shape, -32767, dtype=np.int64)
if angle == 0:
    chords = [((x, 0.0), (0.0, 20.0)) for x in range(1, 40)]
else:
    chords = [((40.0, y), (-40.0, 0.0)) for y in range(1, 20)]
for (bx, by), (u, v) in chords:
    c = np.hypot(u, v); w = L / c; C = 1 / w
    n = int(round((u if abs(u) > abs(v) else v) / 1.0)) + 1
    m = abs(n)
    k = np.arange(m)
    px = bx + k * u / m; py = by + k * v / m
    s = k * c / m
    h = C * heights[np.clip((w * s / step).astype(np.int64), 0, 9999)]
    raw = np.rint(h / 0.001).astype(np.int64)
    col = np.rint(px).astype(np.int64); row = np.rint(py).astype(np.int64)
    for r_, c_, v_ in zip(row, col, raw):
        want[r_, c_] = max(want[r_, c_], v_)
inner = (slice(1, 20), slice(1, 40))
diff = np.abs(got[inner] - want[inner])
assert diff.max() <= 3, (angle, diff.max(), np.argwhere(diff > 1)[:5])
)");
        const test::ToolRun check =
            test::RunTool({test::SystemPython(), Path("check.py"), Path("raster.txt"), angle == 0.0f ? "0" : "90"});
        EXPECT_EQ(check.exitCode, 0) << "angle " << angle << ": " << check.output;
    }
}

}  // namespace
}  // namespace zevo
