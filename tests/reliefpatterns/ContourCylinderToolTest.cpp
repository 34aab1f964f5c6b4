#include "reliefpatterns/ContourCylinderTool.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "relieftools/ContourSpans.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

constexpr int16_t kEmpty = -32767;

TReliefWork Raster(uint16_t columns, uint16_t rows) {
    TReliefWork r;
    r.Header = test::Relief16Header(rows, columns);
    r.Cells.assign(size_t{rows} * columns, kEmpty);
    for (uint16_t i = 0; i < rows; ++i) r.RowTable.push_back(r.Cells.data() + size_t{i} * columns);
    return r;
}

std::vector<TVectorRecord> Rectangle() {
    return {{11, 0.3f, 0.3f, 0}, {10, 40.3f, 0.3f, 0}, {10, 40.3f, 30.3f, 0}, {10, 0.3f, 30.3f, 0}, {10, 0.3f, 0.3f, 0}};
}

// The height falls from 3 mm at the axis by 0.3 mm per mm up to 10 mm from it.
std::unique_ptr<TProfileTable> Falling() {
    auto t = std::make_unique<TProfileTable>();
    const TProfilePoint points[] = {{11, 0, 3}, {10, 10, 0}};
    ResampleProfile(points, 2, *t, 1, 1);
    return t;
}

TReliefWork Cylinder(float lower) {
    TReliefWork r = Raster(42, 32);
    const std::vector<TVectorRecord> contour = Rectangle();
    ComputeContourCylinder(r, contour, 5, RecordsBox(contour.data(), 5), TCylinderAxis{5, 5, 35, 25}, *Falling(),
                           lower, false);
    return r;
}

class ContourCylinderToolTest : public test::ProgramFolderTest {};

// The cells against Shapely's distance to the axis segment: p(d) + lower within one Z step
// plus one cell of slope; beyond the profile the end height.
TEST_F(ContourCylinderToolTest, HeightsFollowShapelysDistanceToTheAxis) {
    const TReliefWork r = Cylinder(0.5f);
    std::ostringstream cells;
    for (int row = 0; row < 32; row += 2)
        for (int c = 0; c < 42; c += 2)
            if (r.RowTable[static_cast<size_t>(row)][c] != kEmpty)
                cells << c << ' ' << row << ' ' << r.RowTable[static_cast<size_t>(row)][c] << '\n';
    test::WriteFileText(Path("cells.txt"), cells.str());
    static const char* kScript = R"PY(
import sys
from shapely.geometry import LineString, Point
axis = LineString([(5, 5), (35, 25)])
def h(x, y):
    d = axis.distance(Point(x, y))
    return (3 - 0.3 * d if d < 10 else 0.001) + 0.5
bad = 0; n = 0
for line in open(sys.argv[1]):
    c, row, raw = map(int, line.split())
    x, y = float(c), float(row)
    slope = max(abs(h(x + 1, y) - h(x, y)), abs(h(x, y + 1) - h(x, y)))
    n += 1
    if abs(raw * 0.01 - h(x, y)) > 0.01 + slope:
        bad += 1; print('cell', c, row, raw * 0.01, h(x, y))
sys.exit(1 if bad or n < 200 else 0)
)PY";
    const test::ToolRun run = test::RunTool({test::SystemPython(), "-c", kScript, Path("cells.txt")});
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

// A height beyond the 16-bit range is held at its end, never wrapped.
TEST_F(ContourCylinderToolTest, RawHeightsSaturate) {
    const TReliefWork r = Cylinder(400.0f);
    EXPECT_EQ(r.RowTable[5][5], 32767);
    for (int16_t v : r.Cells) EXPECT_TRUE(v == kEmpty || v > 0) << v;
}

}  // namespace
}  // namespace zevo
