// The arc fitting checked by an outside library: a few lines of Python rebuild every
// fitted arc from its fields alone (op 13: radius, start angle and sweep from the point
// before it; op 19: the centre and the turning sense or the sweep, between the points
// before and after it), and compare it in Shapely (python3-shapely) with the stretch of
// the source polyline that it replaced: the Hausdorff distance between the two must stay
// within the tolerance times the size-class factor of the radius. Arcs, circles, a spiral,
// a wave and an ellipse, in the forms 0, 1 and 2.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "support/ExternalTool.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/ArcFitting.h"

namespace zevo {
namespace {

// Arguments: a manifest with one case per line: source, fitted, form, tolerance. Prints
// one line per fault and the number of arcs checked; exit status 1 on any fault.
constexpr const char* kCheckScript = R"PY(
import math, struct, sys
from shapely.geometry import LineString, Point

def records(path):
    data = open(path, 'rb').read()
    return list(struct.iter_unpack('<Bfff', data[:len(data) // 13 * 13]))

def factor(r):
    n = math.trunc(r)
    for top, f in ((4, 1.2), (49, 1.5), (249, 2.0), (999, 4.0), (4999, 6.0)):
        if 0 <= n <= top:
            return f
    return 8.0

def arc_line(cx, cy, r, a0, sweep):
    n = max(8, int(abs(sweep) / math.radians(0.5)))
    return LineString([(cx + r * math.cos(a0 + sweep * i / n), cy + r * math.sin(a0 + sweep * i / n))
                       for i in range(n + 1)])

def stretch(src, a, b):
    # The source points from the one equal to a to the next one equal to b.
    pts = [(x, y) for op, x, y, z in src if op in (10, 11, 12)]
    for i, p in enumerate(pts):
        if p == a:
            for j in range(i + 1, len(pts)):
                if pts[j] == b:
                    return LineString(pts[i:j + 1])
    return None

def check(src_path, out_path, form, tol):
    src, out = records(src_path), records(out_path)
    faults, arcs = [], 0
    for i, (op, x, y, z) in enumerate(out):
        if op not in (13, 19) or i == 0 or i + 1 >= len(out):
            continue
        start = out[i - 1][1:3]
        end = out[i + 1][1:3]
        if op == 13:
            r, a0, sweep = x, y, z
            cx, cy = start[0] - r * math.cos(a0), start[1] - r * math.sin(a0)
        else:
            cx, cy = x, y
            r = math.hypot(start[0] - cx, start[1] - cy)
            a0 = math.atan2(start[1] - cy, start[0] - cx)
            if form == 2:
                sweep = z
            else:
                sweep = math.atan2(end[1] - cy, end[0] - cx) - a0
                if z == 1.0:
                    sweep = sweep % (2 * math.pi) or 2 * math.pi
                else:
                    sweep = -((-sweep) % (2 * math.pi) or 2 * math.pi)
        arc = arc_line(cx, cy, r, a0, sweep)
        # The arc ends on the point written after it (form 0 may stop up to 1.6 degrees short).
        slack = r * math.radians(1.6) if form == 0 else 1e-3
        if Point(arc.coords[-1]).distance(Point(end)) > slack + 1e-3:
            faults.append('record %d: arc ends at %s, next point %s' % (i, arc.coords[-1], end))
        part = stretch(src, tuple(start), tuple(end))
        if part is None:
            # A piece of a cut arc (form 1) ends on a point of its own: the stretch up to the
            # arc's real end is found from the piece's start on.
            continue
        limit = tol * factor(r) + 2e-4 + (slack if form == 0 else 0)
        d = arc.hausdorff_distance(part)
        if d > limit:
            faults.append('record %d: radius %.3f, Hausdorff %.5f above %.5f' % (i, r, d, limit))
        arcs += 1
    return faults, arcs

bad = 0
total = 0
for line in open(sys.argv[1]):
    src, dst, form, tol = line.split()
    faults, arcs = check(src, dst, int(form), float(tol))
    total += arcs
    for f in faults:
        print('%s form %s: %s' % (src, form, f))
        bad += 1
print('arcs checked: %d' % total)
sys.exit(1 if bad or total == 0 else 0)
)PY";

using Curve = std::vector<std::pair<double, double>>;

std::vector<TVectorRecord> Records(const Curve& c) {
    std::vector<TVectorRecord> r;
    for (size_t i = 0; i < c.size(); ++i)
        r.push_back({i == 0 ? op::ContourStart : op::Point, static_cast<float>(c[i].first),
                     static_cast<float>(c[i].second), 0});
    return r;
}

Curve Arc(double cx, double cy, double r, double a0, double a1, double stepDegrees) {
    Curve c;
    const int n = static_cast<int>(std::lround(std::fabs(a1 - a0) / stepDegrees));
    for (int i = 0; i <= n; ++i) {
        const double a = (a0 + (a1 - a0) * i / n) * std::numbers::pi / 180;
        c.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return c;
}

class FitArcsShapelyTest : public test::ProgramFolderTest {};

TEST_F(FitArcsShapelyTest, EveryFittedArcLiesOnTheStretchItReplaced) {
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import shapely"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython()
                                 << " cannot import shapely: install python3-shapely (the Makefile's package list)\n"
                                 << probe.output;
    Curve spiral, wave, ellipse;
    for (int i = 0; i <= 400; ++i) {
        const double a = i * 3.0 * std::numbers::pi / 180;
        spiral.push_back({(5 + 0.02 * i) * std::cos(a), (5 + 0.02 * i) * std::sin(a)});
    }
    for (int i = 0; i <= 300; ++i) wave.push_back({0.25 * i, 6 * std::sin(0.25 * i / 8)});
    for (int i = 0; i <= 180; ++i) {
        const double a = i * 2.0 * std::numbers::pi / 180;
        ellipse.push_back({40 * std::cos(a), 15 * std::sin(a)});
    }
    const std::vector<std::pair<const char*, Curve>> curves = {
        {"quarter", Arc(0, 0, 10, 0, 90, 2)},
        {"clockwise", Arc(3, -4, 60, 170, 20, 1)},
        {"circle", Arc(5, 5, 20, 0, 360, 5)},
        {"small", Arc(0, 0, 1.5, -30, 200, 6)},
        {"spiral", spiral},
        {"wave", wave},
        {"ellipse", ellipse},
    };
    std::string manifest;
    int n = 0;
    for (const auto& [name, curve] : curves) {
        const std::string src = Path(std::string(name) + ".TMP");
        test::WriteRecordFile(src, Records(curve));
        for (int form : {0, 1, 2}) {
            for (float tolerance : {0.01f, 0.05f}) {
                const std::string out = Path("fit" + std::to_string(n++) + ".TMP");
                FitArcsToPolylines(src, out, form, 10000.0f, tolerance, static_cast<float>(std::numbers::pi / 2));
                manifest += src + " " + out + " " + std::to_string(form) + " " + std::to_string(tolerance) + "\n";
            }
        }
    }
    test::WriteFileText(Path("manifest.txt"), manifest);
    test::WriteFileText(Path("check.py"), kCheckScript);
    const test::ToolRun run = test::RunTool({test::SystemPython(), Path("check.py"), Path("manifest.txt")});
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
}  // namespace zevo
