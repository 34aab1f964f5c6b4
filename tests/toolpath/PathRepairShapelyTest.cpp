// The path library checked by an outside library (python3-shapely) on the files it writes:
// - the crossings that the path check marks in random polylines are the nodes Shapely's
//   noding adds (count, points within 0.001), and the split at crossings gives pieces that
//   meet only at their ends, two more per crossing;
// - one-sided offsets equal parallel_offset with mitred joins, and outlines of lines equal
//   buffer with mitred joins and flat caps, within 0.01 mm, for corners under 90 degrees
//   (x-monotone random polylines, so that no offset folds over itself);
// - after CloseAndOrientContours every contour is closed, outer contours run
//   counter-clockwise and holes clockwise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "platform/Script.h"
#include "support/ExternalTool.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/ContourJoining.h"
#include "toolpath/CrossingSplit.h"
#include "toolpath/DashesAndOutlines.h"
#include "toolpath/PathChecks.h"
#include "toolpath/PolylineOffset.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Arguments: a manifest with one case per line (kind and files). Prints one line per fault;
// exit status 1 when there is any.
constexpr const char* kCheckScript = R"PY(
import struct, sys
from shapely.geometry import LineString, Point, Polygon, LinearRing
from shapely.ops import unary_union

def records(path):
    data = open(path, 'rb').read()
    return list(struct.iter_unpack('<Bfff', data[:len(data) // 13 * 13]))

def polylines(path):
    out = []
    for op, x, y, z in records(path):
        if op == 11 or not out:
            out.append([])
        if op in (10, 11, 12):
            out[-1].append((x, y))
    return [p for p in out if len(p) >= 2]

def cluster(points, tol):
    kept = []
    for p in points:
        if not any(abs(p[0] - q[0]) <= tol and abs(p[1] - q[1]) <= tol for q in kept):
            kept.append(p)
    return kept

def crossings(src, marks, pieces):
    faults = []
    lines = polylines(src)
    vertices = [v for pl in lines for v in pl]
    noded = unary_union([LineString(pl) for pl in lines])
    ends = [g.coords[i] for g in noded.geoms for i in (0, -1)]
    nodes = [e for e in cluster(ends, 1e-7)
             if not any(abs(e[0] - v[0]) < 1e-6 and abs(e[1] - v[1]) < 1e-6 for v in vertices)]
    ours = [(x, y) for op, x, y, z in records(marks)]
    if len(ours) != len(nodes):
        faults.append('%d crossings marked, Shapely nodes %d' % (len(ours), len(nodes)))
    for p in ours:
        if not any(abs(p[0] - n[0]) <= 1e-3 and abs(p[1] - n[1]) <= 1e-3 for n in nodes):
            faults.append('mark %s is no Shapely node' % (p,))
    cut = [LineString(pl) for pl in polylines(pieces)]
    if len(cut) != len(lines) + 2 * len(nodes):
        faults.append('%d pieces for %d lines and %d crossings' % (len(cut), len(lines), len(nodes)))
    for i, a in enumerate(cut):
        if not a.is_simple:
            faults.append('piece %d crosses itself' % i)
        ea = [Point(a.coords[0]), Point(a.coords[-1])]
        for b in cut[i + 1:]:
            x = a.intersection(b)
            if x.is_empty:
                continue
            pts = [x] if x.geom_type == 'Point' else list(getattr(x, 'geoms', [x]))
            for p in pts:
                if p.geom_type != 'Point' or min(p.distance(e) for e in ea) > 1e-3:
                    faults.append('pieces meet inside: %s' % p.wkt)
    return faults

def offset(src, out, d):
    line = LineString(polylines(src)[0])
    want = line.parallel_offset(abs(d), 'left' if d > 0 else 'right', join_style=2, mitre_limit=10.0)
    got = LineString(polylines(out)[0])
    h = got.hausdorff_distance(want)
    return [] if h <= 0.01 else ['offset %g differs from parallel_offset by %.5f' % (d, h)]

def outline(src, out, w):
    line = LineString(polylines(src)[0])
    want = line.buffer(w / 2, cap_style=2, join_style=2, mitre_limit=10.0)
    rings = polylines(out)
    if len(rings) != 1:
        return ['%d outlines instead of 1' % len(rings)]
    ring = LinearRing(rings[0])
    faults = []
    if not ring.is_ccw:
        faults.append('the outline runs clockwise')
    # Both as plain lines: Shapely 1.8 measures a ring against a line wrongly.
    h = LineString(rings[0]).hausdorff_distance(LineString(want.exterior.coords))
    if h > 0.01:
        faults.append('outline differs from buffer by %.5f' % h)
    if Polygon(rings[0]).symmetric_difference(want).area > 0.01 * want.length:
        faults.append('outline area differs from buffer')
    return faults

def orient(out, expected):
    rings = polylines(out)
    faults = []
    if len(rings) != expected:
        faults.append('%d contours instead of %d' % (len(rings), expected))
    polys = [Polygon(r) for r in rings]
    for i, r in enumerate(rings):
        if r[0] != r[-1]:
            faults.append('contour %d is open' % i)
            continue
        depth = sum(1 for j, p in enumerate(polys) if j != i and p.contains(Point(r[0])))
        if LinearRing(r).is_ccw != (depth % 2 == 0):
            faults.append('contour %d at depth %d runs %s' % (i, depth, 'ccw' if LinearRing(r).is_ccw else 'cw'))
    return faults

bad = 0
for line in open(sys.argv[1]):
    f = line.split()
    if not f:
        continue
    kind, args = f[0], f[1:]
    if kind == 'cross':
        faults = crossings(*args)
    elif kind == 'offset':
        faults = offset(args[0], args[1], float(args[2]))
    elif kind == 'outline':
        faults = outline(args[0], args[1], float(args[2]))
    else:
        faults = orient(args[0], int(args[1]))
    for x in faults:
        print('%s: %s' % (line.strip(), x))
        bad += 1
sys.exit(1 if bad else 0)
)PY";

using Records = std::vector<TVectorRecord>;

// Tests write path files and queue one manifest line per case with AddCase; nothing is compared
// until RunChecks hands the whole manifest to the Python script. A test that does not end with
// RunChecks would pass without checking its cases.
class PathRepairShapelyTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        LoadParamStore();
    }

    // The queued cases of a test share one Python process. The script exits with 1 after printing
    // its faults, and that output becomes the failure message. A failed ASSERT leaves only this
    // method, not the calling test, so RunChecks has to be the test's last step.
    void RunChecks() {
        // The import is tried on its own first, so a missing module is reported as an installation
        // matter and not as a traceback among geometry faults.
        const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import shapely"});
        ASSERT_EQ(probe.exitCode, 0) << test::SystemPython()
                                     << " cannot import shapely: install python3-shapely (the Makefile's package list)\n"
                                     << probe.output;
        test::WriteFileText(Path("cases.txt"), manifest_);
        test::WriteFileText(Path("check.py"), kCheckScript);
        const test::ToolRun check = test::RunTool({test::SystemPython(), Path("check.py"), Path("cases.txt")});
        EXPECT_EQ(check.exitCode, 0) << check.output;
    }

    // The script splits a line at white space and passes the words on by position, so paths must
    // hold no spaces and their order must be that of the Python function for the kind.
    void AddCase(const std::string& line) { manifest_ += line + "\n"; }

    // Fixed seed, and gtest builds a new fixture object for each test, so the shapes of one test
    // do not depend on which others ran. An added draw changes everything drawn after it in the
    // same test.
    std::mt19937 random_{20261213};
    std::string manifest_;
};

// Each run puts 30 lines of 7 points in one file; they cross each other and possibly themselves.
// With c crossings the script expects c marks and 30 + 2c pieces, since a crossing cuts two
// strands and each cut adds a piece.
TEST_F(PathRepairShapelyTest, CrossingsOfRandomPolylinesAreShapelysNodes) {
    std::uniform_real_distribution<double> at(0, 100), turn(-M_PI, M_PI);
    for (int run = 0; run < 4; ++run) {
        Records lines;
        for (int k = 0; k < 30; ++k) {
            double x = at(random_), y = at(random_), heading = turn(random_);
            lines.push_back({op::ContourStart, static_cast<float>(x), static_cast<float>(y), 0});
            for (int i = 0; i < 6; ++i) {
                // Halving the draw limits a turn to 90 degrees either way. The position is summed
                // in double and rounded only when stored, so rounding does not build up along the
                // line.
                heading += turn(random_) / 2;
                x += 10 * std::cos(heading);
                y += 10 * std::sin(heading);
                lines.push_back({op::Point, static_cast<float>(x), static_cast<float>(y), 0});
            }
        }
        const std::string base = std::string(1, 'X').append(std::to_string(run));
        test::WriteRecordFile(Path(base + ".TMP"), lines);
        script::Reset();
        script::PushBoxAnswer(1);
        script::PushBoxAnswer(1);
        CheckPathIntersections(Path(base + ".TMP"), false, false);
        // Without a crossing the comparison would prove nothing; with more than the store can
        // hold, the marks read back would be incomplete and the script's count would differ for
        // that reason alone.
        ASSERT_GT(LastPathCheck.Crossings, 0);
        ASSERT_LE(LastPathCheck.Crossings, kMaxStoredMarks);
        TPathCheckMarks marks{};
        ReadParamSection(kPathCheckMarkSection, &marks, sizeof marks);
        Records marked;
        for (int i = 0; i < marks.Count; ++i) marked.push_back({op::Point, marks.X[i], marks.Y[i], 0});
        test::WriteRecordFile(Path(base + "M.TMP"), marked);
        // Starts at a value other than 0, so that the 0 asserted below must come from
        // SplitAtCrossings.
        uint8_t status = 9;
        SplitAtCrossings(Path(base + ".TMP"), Path(base + "S.TMP"), status);
        ASSERT_EQ(status, 0);
        AddCase("cross " + Path(base + ".TMP") + " " + Path(base + "M.TMP") + " " + Path(base + "S.TMP"));
    }
    RunChecks();
}

TEST_F(PathRepairShapelyTest, OffsetsAndOutlinesEqualParallelOffsetAndBuffer) {
    // A heading within 80 degrees of the x axis moves every step right by at least 8 x cos 80 =
    // 1.39. At distance 1 a mitred corner under 90 degrees takes less than tan 45 = 1 off each
    // adjoining segment, so even the shortest, 8 long, keeps over 6 and none vanishes.
    std::uniform_real_distribution<double> length(8, 15), heading(-80 * M_PI / 180, 80 * M_PI / 180);
    for (int run = 0; run < 12; ++run) {
        // x-monotone, every corner under 90 degrees.
        Records line{{op::ContourStart, 0, 0, 0}};
        double x = 0, y = 0, h = heading(random_);
        for (int i = 0; i < 6; ++i) {
            // Drawn again until the corner is under 90 degrees: after a heading of 80 only values
            // above -10 pass. The initial h belongs to no segment; it merely bounds the first one.
            double next = heading(random_);
            while (std::fabs(next - h) >= M_PI / 2) next = heading(random_);
            h = next;
            const double l = length(random_);
            x += l * std::cos(h);
            y += l * std::sin(h);
            line.push_back({op::Point, static_cast<float>(x), static_cast<float>(y), 0});
        }
        const std::string base = std::string(1, 'O').append(std::to_string(run));
        test::WriteRecordFile(Path(base + ".TMP"), line);
        for (float d : {1.0f, -1.0f, 0.4f}) {
            // The name holds the side and the tenths of the distance, such as O0P10, O0N10 and
            // O0P4, so the three results do not overwrite each other before the script reads them.
            const std::string out = base + (d > 0 ? "P" : "N") + std::to_string(static_cast<int>(std::fabs(d) * 10));
            OffsetPolylinesOneSide(Path(base + ".TMP"), Path(out + ".TMP"), 0, d);
            char dist[32];
            std::snprintf(dist, sizeof dist, "%.3f", static_cast<double>(d));
            AddCase("offset " + Path(base + ".TMP") + " " + Path(out + ".TMP") + " " + dist);
        }
        // A width of 2 lies 1 to either side; the script halves the 2 in the manifest, which has
        // to match the width given here.
        OutlineLinesWithWidth(Path(base + ".TMP"), Path(base + "W.TMP"), 2.0f);
        AddCase("outline " + Path(base + ".TMP") + " " + Path(base + "W.TMP") + " 2");
    }
    RunChecks();
}

// The script counts how many other contours contain the first point of each: 0 for the outer
// square, 1 for the middle and 2 for the inner one, which asks for counter-clockwise, clockwise
// and counter-clockwise again.
TEST_F(PathRepairShapelyTest, ClosedAndOrientedContoursRunByTheirNesting) {
    std::uniform_int_distribution<int> coin(0, 1);
    for (int run = 0; run < 4; ++run) {
        // Three groups of three nested squares, each square in three pieces with small gaps,
        // every piece in a random direction.
        Records in;
        int rings = 0;
        for (int g = 0; g < 3; ++g)
            for (int level = 0; level < 3; ++level) {
                // x0 serves as X and Y, so the squares lie on the diagonal: in group 0 from 0 to
                // 60, 10 to 50 and 20 to 40. Groups start 100 apart and are 60 wide, so none adds
                // to the depth of another.
                const float x0 = 100.0f * static_cast<float>(g) + 10.0f * static_cast<float>(level);
                const float s = 60.0f - 20.0f * static_cast<float>(level);
                // Each square has three such gaps: halfway up the right side and at both left
                // corners. The joining has to bridge them, or the script finds open contours or
                // more than nine.
                const float gap = 0.003f;
                const std::vector<std::vector<std::pair<float, float>>> pieces{
                    {{x0, x0}, {x0 + s, x0}, {x0 + s, x0 + s / 2}},
                    {{x0 + s, x0 + s / 2 + gap}, {x0 + s, x0 + s}, {x0, x0 + s}},
                    {{x0, x0 + s - gap}, {x0, x0 + gap}}};
                // Taken by value, as pieces is const and the copy may be reversed. The start
                // record is chosen by position afterwards, so a reversed piece still begins with a
                // ContourStart.
                for (auto piece : pieces) {
                    if (coin(random_)) std::reverse(piece.begin(), piece.end());
                    for (size_t i = 0; i < piece.size(); ++i)
                        in.push_back({static_cast<uint8_t>(i == 0 ? op::ContourStart : op::Point), piece[i].first,
                                      piece[i].second, 0});
                }
                ++rings;
            }
        // The contours are joined in place in this one file, which the next run writes again, so
        // each result is copied to N0.TMP to N3.TMP for the script to read after the last run.
        const std::string name = "VekAR4.TMP";
        const std::string keep = std::string(1, 'N').append(std::to_string(run)).append(".TMP");
        test::WriteRecordFile(Path(name), in);
        CloseAndOrientContours(Path(name));
        test::WriteRecordFile(Path(keep), test::ReadRecordFile(Path(name)));
        AddCase("orient " + Path(keep) + " " + std::to_string(rings));
    }
    RunChecks();
}

}  // namespace
}  // namespace zevo
