// The wide lines and the corner rounding checked by an outside library (python3-shapely):
// - the outer lines of a wide line equal parallel_offset of the picked polyline (mitred
//   joins) within 0.01 mm, on polylines whose corners turn by less than 90 degrees;
// - a square with one corner rounded (tangent arc) or chamfered has the area of the exact
//   figure within the chord error of the arc's points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "StagedContourEditTesting.h"
#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "drawing/CornerRounding.h"
#include "drawing/WideLines.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::R;
using Records = std::vector<TVectorRecord>;

// Arguments: a manifest, one case per line. Prints one line per fault; exit status 1 when any.
constexpr const char* kCheckScript = R"PY(
import math, struct, sys
from shapely.geometry import LineString, Polygon

def points(path):
    data = open(path, 'rb').read()
    return [(x, y) for op, x, y, z in struct.iter_unpack('<Bfff', data[:len(data) // 13 * 13]) if op in (10, 11, 12)]

def wide(src, out, count, width):
    line = LineString(points(src))
    got = points(out)
    n = len(got) // count
    faults = []
    if n * count != len(got) or n != len(line.coords):
        return ['%d points for %d lines of %d' % (len(got), count, len(line.coords))]
    first, last = got[:n], got[(count - 1) * n:]
    if count % 2 == 0:
        last = last[::-1]
    d = width / 2
    for name, pts, side in (('first', first, 'left'), ('last', last, 'right')):
        want = line.parallel_offset(d, side, join_style=2, mitre_limit=10.0)
        h = LineString(pts).hausdorff_distance(want)
        if h > 0.01:
            faults.append('%s line differs from parallel_offset %s by %.5f' % (name, side, h))
    return faults

def corner(out, side, radius, kind):
    pts = points(out)
    area = Polygon(pts).area
    if kind == 3:
        exact, allowed = side * side - radius * radius / 2, 1e-3
    else:
        exact = side * side - radius * radius * (1 - math.pi / 4)
        m = len(pts) - 5  # arc segments: the square's three other corners, S1 and the closing point
        allowed = radius * radius / 2 * (math.pi / 2 - m * math.sin(math.pi / 2 / m)) + 1e-3
    if abs(area - exact) > allowed:
        return ['area %.5f, exact %.5f, allowed %.5f' % (area, exact, allowed)]
    return []

bad = 0
for line in open(sys.argv[1]):
    f = line.split()
    if not f:
        continue
    if f[0] == 'wide':
        faults = wide(f[1], f[2], int(f[3]), float(f[4]))
    else:
        faults = corner(f[1], float(f[2]), float(f[3]), int(f[4]))
    for x in faults:
        print('%s: %s' % (line.strip(), x))
        bad += 1
sys.exit(1 if bad else 0)
)PY";

// Gathers the cases in a manifest while a test runs and has one Python process judge them all at
// the end. The files named in the manifest have to stay on disk until RunChecks, and a test that
// does not call RunChecks compares nothing.
class CornersShapelyTest : public test::StagedContourEditTest {
protected:
    void RunChecks() {
        // Importing the library on its own first tells a missing package from a fault in the
        // geometry. A failed assertion leaves RunChecks at once, so the script is not started
        // then.
        const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import shapely"});
        ASSERT_EQ(probe.exitCode, 0) << test::SystemPython()
                                     << " cannot import shapely: install python3-shapely (the Makefile's package list)\n"
                                     << probe.output;
        test::WriteFileText(Path("cases.txt"), manifest_);
        test::WriteFileText(Path("check.py"), kCheckScript);
        const test::ToolRun check = test::RunTool({test::SystemPython(), Path("check.py"), Path("cases.txt")});
        // Status 1 comes from counted faults and also from an uncaught Python exception, so a
        // script that breaks down fails the test as well.
        EXPECT_EQ(check.exitCode, 0) << check.output;
    }
    // The script splits each line at white space, so a path with a space in it would shift the
    // fields after it.
    void AddCase(const std::string& line) { manifest_ += line + "\n"; }
    std::string manifest_;
};

TEST_F(CornersShapelyTest, OuterLinesOfAWideLineEqualParallelOffset) {
    std::mt19937 random{20261214};
    // With headings within 70 degrees of the x axis each segment gains at least 8 * cos 70 = 2.7
    // in x, so the polyline cannot cross itself.
    std::uniform_real_distribution<double> length(8, 14), heading(-70 * M_PI / 180, 70 * M_PI / 180);
    for (int run = 0; run < 6; ++run) {
        // x-monotone from (10, 40), every corner under 90 degrees.
        Records line{R(11, 10, 40)};
        double x = 10, y = 40, h = heading(random);
        for (int i = 0; i < 4; ++i) {
            // After a heading of 60 degrees, -40 turns by 100 and is drawn again, while -20 turns
            // by 80 and is kept. Below 90 degrees a mitre reaches less than 1.42 times the half
            // width, far under the script's limit of 10.
            double next = heading(random);
            while (std::fabs(next - h) >= M_PI / 2) next = heading(random);
            h = next;
            const double l = length(random);
            x += l * std::cos(h);
            y += l * std::sin(h);
            line.push_back(R(10, static_cast<float>(x), static_cast<float>(y)));
        }
        const std::string base = "W" + std::to_string(run);
        test::WriteRecordFile(Path(base + ".TMP"), line);
        // Counts run 2, 3, 4, 2, 3, 4 and widths 2 to 7. The largest half width, 3.5, takes less
        // than 3.5 off each end of a segment that is at least 8 long, so no offset segment
        // vanishes and an outer line keeps five points.
        const int16_t count = static_cast<int16_t>(2 + run % 3);
        const float width = 2.0f + static_cast<float>(run);
        SetLayer(line);
        TGeneralSettings s{};
        // Reading the section first keeps the other settings; only the width and the count change
        // before it is written back.
        ReadParamSection(kGeneralSection, &s, sizeof s);
        s.ParallelWidth = width;
        s.ParallelCount = count;
        WriteParamSection(kGeneralSection, &s, sizeof s);
        // Picked on its first segment, near its start.
        const float px = line[0].X + (line[1].X - line[0].X) / 4, py = line[0].Y + (line[1].Y - line[0].Y) / 4;
        test::QueueStages({test::ClickAt(test::ScreenXOf(px), test::ScreenYOf(py))});
        MakeParallelLines();
        test::FinishStages();
        // The whole layer is written, and the script wants exactly count times five points, 15 for
        // a count of 3, so a picked line left beside the new ones would be reported.
        test::WriteRecordFile(Path(base + "Z.TMP"), Layer());
        char tail[64];
        std::snprintf(tail, sizeof tail, " %d %.3f", count, static_cast<double>(width));
        AddCase("wide " + Path(base + ".TMP") + " " + Path(base + "Z.TMP") + tail);
    }
    RunChecks();
}

TEST_F(CornersShapelyTest, ASquareWithOneCornerRoundedOrChamferedHasTheExactArea) {
    // Index 0 is the corner shared by the first and last records, index 2 an inner one at (40,
    // 40). The largest radius, 17, still fits on the sides of 40.
    const Records square = {R(11, 0, 0), R(10, 40, 0), R(10, 40, 40), R(10, 0, 40), R(10, 0, 0)};
    int k = 0;
    for (uint8_t kind : {kRoundingTangentArc, kRoundingChamfer})
        for (float radius : {0.5f, 5.0f, 17.0f})
            for (int32_t index : {0, 2}) {
                Records out;
                ASSERT_TRUE(RoundContourCorner(square, index, radius, kind, out));
                const std::string name = "C" + std::to_string(k++) + ".TMP";
                test::WriteRecordFile(Path(name), out);
                char tail[64];
                // The 40 repeats the square's side. The script reads kind 3 as the chamfer and
                // other values as the arc. For radius 5 the exact areas are 1600 - 12.5 = 1587.5
                // for the chamfer and 1600 - 25 * (1 - pi / 4) = 1594.635 for the arc.
                std::snprintf(tail, sizeof tail, " 40 %.3f %d", static_cast<double>(radius), kind);
                AddCase("corner " + Path(name) + tail);
            }
    RunChecks();
}

}  // namespace
}  // namespace zevo
