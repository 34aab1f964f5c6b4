/*
 * Checks the relief band that runs along a line from A to B, where one profile sets width and
 * height at A and a second one at B. Three tests run the computation on a grid in memory and
 * collect the cells it reports through a callback; the last goes through profile, contour and
 * relief files on disk. The expected values come from widths worked out by hand and from a numpy
 * script that repeats the formula. The file-based test also depends on the global FloatReliefMode,
 * which it sets before the computation and clears right after.
 */
#include "reliefpatterns/LineGradientTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/WorkFiles.h"
#include "relief/NewRelief.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

// The X of the last point is the profile's length: {11, 0, 1}, {10, 2, 1} is 2 mm long at a
// constant height of 1. The caller owns the table and must keep it alive while Band refers to it.
std::unique_ptr<TProfileTable> Table(std::vector<TProfilePoint> points) {
    auto t = std::make_unique<TProfileTable>();
    ResampleProfile(points.data(), static_cast<int32_t>(points.size()), *t, 1, 1);
    return t;
}

// A grid of cells of 0.25 mm over -4 .. 14 x -8 .. 8.
TReliefHeader Grid() {
    // Rows come before columns: 65 rows make 64 steps of 0.25 mm, 73 columns make 72. The grid
    // reaches 4 mm past both ends of the 10 mm test line, so cells written beyond A or B would be
    // seen.
    TReliefHeader h = test::Relief16Header(65, 73);
    h.CellSizeX = h.CellSizeY = 0.25f;
    h.OriginX = -4;
    h.OriginY = -8;
    return h;
}

struct Cell {
    int32_t row, column;
    float height;
};

std::vector<Cell> Band(const TProfileTable& t0, const TProfileTable& t1, TVectorRecord2D a, TVectorRecord2D b) {
    std::vector<Cell> cells;
    // The 0.5 is added to the height of the whole band, and the numpy script adds it too. An empty
    // result means that the callback never ran.
    ComputeLineGradient(Grid(), a, b, t0, t1, 0.5f,
                        [&](int32_t row, int32_t column, float height) { cells.push_back({row, column, height}); });
    return cells;
}

class LineGradientToolTest : public test::ProgramFolderTest {};

// Profile 0 of length 2 at A, profile 1 of length 6 at B on a 10 mm line: the band is 4 wide
// at A and 12 at B; no cell beyond either end is written.
TEST_F(LineGradientToolTest, TheBandWidensFromProfileZeroToProfileOneAndStopsAtTheEnds) {
    const auto t0 = Table({{11, 0, 1}, {10, 2, 1}});
    const auto t1 = Table({{11, 0, 3}, {10, 6, 0}});
    const TReliefHeader h = Grid();
    const std::vector<Cell> cells = Band(*t0, *t1, {10, 0, 0}, {10, 10, 0});
    ASSERT_FALSE(cells.empty());
    std::map<int32_t, float> halfWidth;  // column -> largest |y| written
    for (const Cell& c : cells) {
        const float x = h.OriginX + c.column * h.CellSizeX, y = h.OriginY + c.row * h.CellSizeY;
        EXPECT_GE(x, 0.0f) << "beyond A";
        EXPECT_LE(x, 10.0f) << "beyond B";
        halfWidth[c.column] = std::max(halfWidth[c.column], std::fabs(y));
    }
    // Inverts the column-to-x formula of the loop above. x = 5 gives (5 + 4) / 0.25 = column 36.
    const auto column = [&](float x) { return static_cast<int32_t>(std::lround((x - h.OriginX) / h.CellSizeX)); };
    // The half width grows linearly from 2 to 6, so halfway it is 2 + 4 / 2 = 4. The outermost
    // cell can lie up to one cell inside the edge, hence the tolerance. A column without cells
    // reads as 0 from the map and fails.
    EXPECT_NEAR(halfWidth[column(0)], 2.0f, 0.25f + 1e-4f);
    EXPECT_NEAR(halfWidth[column(10)], 6.0f, 0.25f + 1e-4f);
    EXPECT_NEAR(halfWidth[column(5)], 4.0f, 0.25f + 1e-4f);
}

TEST_F(LineGradientToolTest, AProfileOfLengthZeroComputesNothing) {
    const auto good = Table({{11, 0, 1}, {10, 2, 1}});
    const auto none = Table({{11, 0, 1}, {10, 0, 1}});
    // Both orders are tried because one usable profile must not be enough to write a band.
    EXPECT_TRUE(Band(*good, *none, {10, 0, 0}, {10, 10, 0}).empty());
    EXPECT_TRUE(Band(*none, *good, {10, 0, 0}, {10, 10, 0}).empty());
}

// The band's heights against numpy: h0 + s (h1 - h0) / len + lower with u = o / w, within
// one Z step plus one cell of slope.
TEST_F(LineGradientToolTest, HeightsAgreeWithNumpy) {
    const auto t0 = Table({{11, 0, 1}, {10, 2, 1}});
    const auto t1 = Table({{11, 0, 3}, {10, 6, 0}});
    const TReliefHeader h = Grid();
    std::ostringstream out;
    for (const Cell& c : Band(*t0, *t1, {10, 1, -1}, {10, 9, 2}))
        out << h.OriginX + c.column * h.CellSizeX << ' ' << h.OriginY + c.row * h.CellSizeY << ' ' << c.height << '\n';
    test::WriteFileText(Path("band.txt"), out.str());
    // The script repeats the line's ends and the profile values, so a change here must be made in
    // both places. On the line halfway along it gives 1 + (3 - 1) / 2 + 0.5 = 2.5. The band covers
    // about 8.54 x 8 = 68 square mm, roughly 1090 cells, so the minimum of 500 catches a band that
    // is largely missing.
    static const char* kScript = R"PY(
import sys, numpy as np
d = np.loadtxt(sys.argv[1], ndmin=2)
ax, ay, bx, by = 1.0, -1.0, 9.0, 2.0
L0, L1 = 2.0, 6.0
def h(x, y):
    dx, dy = bx - ax, by - ay; n = np.hypot(dx, dy)
    t = ((x - ax) * dx + (y - ay) * dy) / n**2
    fx, fy = ax + t * dx, ay + t * dy
    s = t * n; o = np.hypot(x - fx, y - fy)
    u = o / (L0 + s * (L1 - L0) / n)
    h0 = np.ones_like(u)
    h1 = np.where(u >= 1, 0.001, 3 * (1 - u))
    return h0 + s * (h1 - h0) / n + 0.5
x, y, got = d[:, 0], d[:, 1], d[:, 2]
want = h(x, y)
slope = np.maximum.reduce([abs(h(x + 0.25, y) - want), abs(h(x - 0.25, y) - want),
                           abs(h(x, y + 0.25) - want), abs(h(x, y - 0.25) - want)])
bad = np.abs(got - want) > 0.01 + slope
print('cells', len(got), 'bad', int(bad.sum()))
sys.exit(1 if bad.any() or len(got) < 500 else 0)
)PY";
    const test::ToolRun run = test::RunTool({test::SystemPython(), "-c", kScript, Path("band.txt")});
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

void WriteProfile(const std::string& path, const std::vector<TProfilePoint>& points) {
    // The file is the records back to back in their memory layout, with no header.
    std::vector<uint8_t> bytes(points.size() * sizeof(TProfilePoint));
    std::memcpy(bytes.data(), points.data(), bytes.size());
    test::WriteFileBytes(path, bytes);
}

// In float relief mode the band goes into the float relief in mm; the 16-bit working file
// is left alone.
TEST_F(LineGradientToolTest, FloatReliefModeWritesTheFloatReliefOnly) {
    WriteProfile(Path("P0.PLI"), {{11, 0, 1}, {10, 2, 1}});
    WriteProfile(Path("P1.PLI"), {{11, 0, 1}, {10, 6, 1}});
    test::WriteRecordFile(Path(kActiveObjectsFile), {{11, 2, 10, 0}, {10, 18, 10, 0}});
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(21, 21), std::vector<int16_t>(441, 0));
    test::WriteFloatReliefFile(GetFloatReliefPath(), test::FloatReliefHeader(21, 21, 0, 0), std::vector<float>(441, 0));
    const std::vector<uint8_t> raw = test::ReadFileBytes(Path(kReliefWorkFile));
    FloatReliefMode = 1;
    ApplyLineGradient(Path("P0.PLI"), Path("P1.PLI"), 4, false, 0.25f);
    // Cleared before the checks, because a failing ASSERT leaves the test at once and would leave
    // the mode on.
    FloatReliefMode = 0;
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), raw);
    const std::vector<float> cells = test::ReadFloatReliefCells(GetFloatReliefPath());
    ASSERT_EQ(cells.size(), 441u);
    // Row 0 is the top, so y lies in row 20 - y. Halfway along the line the half width is 2 + 4 /
    // 2 = 4: y = 10 gets 1 + 0.25, while y = 1 is 9 mm away and stays 0.
    EXPECT_FLOAT_EQ(cells[(20 - 10) * 21 + 10], 1.25f) << "on the line, in mm";
    EXPECT_FLOAT_EQ(cells[(20 - 1) * 21 + 10], 0.0f) << "outside the band";
}

}  // namespace
}  // namespace zevo
