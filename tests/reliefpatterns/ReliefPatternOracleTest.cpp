// Outside checks of the relief patterns: numpy reads the working relief "RELAR0.TMR" and
// compares its cells with the closed-form ellipsoid within one ZStep; for the pattern fill
// Shapely decides which cells lie in the ring and must carry the domes, and which must
// stay as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "core/QuietFiles.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "reliefpatterns/EllipseReliefTool.h"
#include "reliefpatterns/PatternFillTool.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/ShapelyScripts.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

constexpr uint16_t kColumns = 201, kRows = 121;  // 50 x 30 mm, cells of 0.25 mm

// The relief reader of the checks: cells as heights in mm with y of each row.
constexpr const char* kReliefReader = R"PY(
import numpy as np
def relief(path):
    data = open(path, 'rb').read()
    rows, cols = struct.unpack_from('<HH', data, 2)
    cx, cy, zs, ox, oy, oz = struct.unpack_from('<ffffff', data, 10)
    raw = np.frombuffer(data, dtype='<i2', count=rows * cols, offset=128).reshape(rows, cols).astype(float)
    xs = ox + np.arange(cols) * cx
    ys = oy + (rows - 1 - np.arange(rows)) * cy
    X, Y = np.meshgrid(xs, ys)
    return raw, X, Y, zs
)PY";

// Cap of half-axes rX, rY cut |h| below its top, centre (25, 15).
constexpr const char* kEllipseCheck = R"PY(
raw, X, Y, zs = relief(sys.argv[1])
rx, ry, h = 20.0, 10.0, 5.0
q = ((X - 25) * ry / rx) ** 2 + (Y - 15) ** 2
z = np.where(q < ry * ry, np.sqrt(np.maximum(ry * ry - q, 0)) - (ry - h), 0)
z = np.maximum(z, 0)
bad = np.abs(raw * zs - z) > zs
print('cells', int(np.count_nonzero(z > 0)), 'off', int(np.count_nonzero(bad)), 'top', raw.max() * zs)
sys.exit(1 if bad.any() or abs(raw.max() * zs - 5) > zs else 0)
)PY";

// Domes of radius 1 (height 0.999) on the grid of pattern 44 with spacing s over the box of
// the ring; cells Shapely puts inside the ring carry the highest dome, all others stay 0.
constexpr const char* kDomeCheck = R"PY(
from shapely.geometry import Point, Polygon
raw, X, Y, zs = relief(sys.argv[1])
rings = contours(sys.argv[2])
s = float(sys.argv[3])
area = Polygon(rings[0], [rings[1]])
pts = [p for r in rings for p in r]
x1, x2 = min(p[0] for p in pts), max(p[0] for p in pts)
y1, y2 = min(p[1] for p in pts), max(p[1] for p in pts)
centres = []
y = y2 - s / 2
while y >= y1 - s:
    x = s / 2 + x1
    while x <= x2 + s:
        centres.append((x, y))
        x += s
    y -= s
z = np.zeros_like(raw)
for cx, cy in centres:
    d2 = (X - cx) ** 2 + (Y - cy) ** 2
    z = np.maximum(z, np.where(d2 < 1, np.sqrt(np.maximum(1 - d2, 0)) - 0.001, 0))
wrong = 0
inside = 0
edge = area.boundary
for i in range(raw.shape[0]):
    for j in range(raw.shape[1]):
        p = Point(X[i, j], Y[i, j])
        if edge.distance(p) < 0.01:
            continue
        want = z[i, j] if area.contains(p) else 0.0
        inside += area.contains(p) and z[i, j] > 0
        if abs(raw[i, j] * zs - want) > zs:
            wrong += 1
print('dome cells', inside, 'wrong', wrong)
sys.exit(1 if wrong or inside == 0 else 0)
)PY";

class ReliefPatternOracleTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        TReliefHeader h = test::Relief16Header(kRows, kColumns, 0, 0);
        h.CellSizeX = h.CellSizeY = 0.25f;
        h.ZStep = 0.001f;
        test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(size_t{kRows} * kColumns, 0));
        PlateRect = TWorldRect{0, 0, 0, 0, 50, 30};
        FloatReliefMode = 0;
    }
    test::ToolRun Check(const char* body, const std::vector<std::string>& args) {
        const std::string script = Path("check.py");
        std::ofstream(script) << "import struct, sys\n" << test::kPythonContourReader << kReliefReader << body;
        std::vector<std::string> argv{test::SystemPython(), script};
        argv.insert(argv.end(), args.begin(), args.end());
        return test::RunTool(argv);
    }
};

TEST_F(ReliefPatternOracleTest, AnEllipseCapMatchesTheClosedFormEllipsoid) {
    ApplyEllipseRelief(4, false, 25, 15, -5, 20, 10);
    ASSERT_EQ(CalcErrorCode, 0);
    const test::ToolRun run = Check(kEllipseCheck, {Path(kReliefWorkFile)});
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(ReliefPatternOracleTest, DomesOfAPatternFillLieInTheRingAndNowhereElse) {
    auto circle = [](float r, int n) {
        std::vector<TVectorRecord> c;
        for (int i = 0; i <= n; ++i) {
            const double a = 2 * 3.14159265358979 * (i % n) / n;
            c.push_back(TVectorRecord{static_cast<uint8_t>(i == 0 ? 11 : 10), static_cast<float>(25 + r * std::cos(a)),
                                      static_cast<float>(15 + r * std::sin(a)), 0});
        }
        return c;
    };
    test::WriteRecordFile(Path(kActiveObjectsFile), test::Joined({circle(12, 72), circle(5, 40)}));
    TPatternFillParams p;
    p.Pattern = 44;
    p.SpacingX = p.SpacingY = 3;
    ComputePatternFill("", p, 0, false);
    ASSERT_EQ(CalcErrorCode, 0);
    const test::ToolRun run = Check(kDomeCheck, {Path(kReliefWorkFile), Path(kActiveObjectsFile), "3"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
}  // namespace zevo
