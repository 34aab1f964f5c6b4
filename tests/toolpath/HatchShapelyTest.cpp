// The hatch engine checked by an outside library: a few lines of Python read the 9-byte
// records of the contours and of the hatch lines with struct, build the even-odd area of
// the contours in Shapely (python3-shapely), and compare every line with the intersection
// of its scan line and that area, shortened by EndDistance at each end. In linking mode the
// links between lines must stay inside the area. Convex, concave and holed contours at
// several angles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ErrorNumbers.h"
#include "core/VectorRecords.h"
#include "support/ExternalTool.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/HatchEngine.h"

namespace zevo {
namespace {

// Arguments: a manifest with one case per line: source, hatch, spacing, end distance,
// angle, linked. Prints one line per fault; exit status 1 when there is any.
constexpr const char* kCheckScript = R"PY(
import math, struct, sys
from functools import lru_cache, reduce
from shapely.geometry import LineString, Polygon
from shapely.prepared import prep

TOL = 1e-3
DV = 1e-4

def records(path):
    data = open(path, 'rb').read()
    return list(struct.iter_unpack('<Bff', data[:len(data) // 9 * 9]))

def check(src, dst, spacing, ed, angle, linked):
    rings = []
    for op, x, y in records(src):
        if op == 11:
            rings.append([])
        if op in (10, 11, 12) and rings:
            rings[-1].append((x, y))
    area = reduce(lambda a, b: a.symmetric_difference(b), [Polygon(r).buffer(0) for r in rings])
    c, s = math.cos(angle), math.sin(angle)
    frame = lambda x, y: (x * c + y * s, -x * s + y * c)   # u along the lines, v across
    world = lambda u, v: (u * c - v * s, u * s + v * c)
    reach = 10 + sum(abs(b) for b in area.bounds)

    @lru_cache(maxsize=None)  # the lines of one scan line ask for the same runs
    def runs(v, slack=0.0):  # the inside runs of the scan line at v, shortened by ed at both ends
        cut = LineString([world(-reach, v), world(reach, v)]).intersection(area)
        spans = sorted(sorted(frame(*p)[0] for p in g.coords)[::len(g.coords) - 1]
                       for g in getattr(cut, 'geoms', [cut]) if g.geom_type == 'LineString' and g.length > 0)
        merged = []
        for a, b in spans:
            if merged and a - merged[-1][1] < 1e-9:
                merged[-1][1] = max(merged[-1][1], b)
            else:
                merged.append([a, b])
        return [(a + ed, b - ed) for a, b in merged if b - a > 2 * ed + slack]

    # The records are 32-bit floats: a line's own v is known to about DV, which moves the
    # ends of a run on an edge nearly parallel to the lines by much more than TOL. Each run
    # as the ranges its start and its end may take: (start lo, start hi, end lo, end hi).
    @lru_cache(maxsize=None)
    def run_bounds(v):
        exact, below, above = runs(v), runs(v - DV), runs(v + DV)
        if not len(exact) == len(below) == len(above):
            below = above = exact
        return [(min(r[0] for r in rs) - TOL, max(r[0] for r in rs) + TOL,
                 min(r[1] for r in rs) - TOL, max(r[1] for r in rs) + TOL) for rs in zip(exact, below, above)]

    out = records(dst)
    inside = prep(area.buffer(TOL))  # where a link may run
    faults, found = [], []
    for i in range(1, len(out)):
        if out[i][0] != 10:
            continue
        (u0, v0), (u1, v1) = frame(*out[i - 1][1:]), frame(*out[i][1:])
        if abs(v0 - v1) > TOL:
            seg = LineString([out[i - 1][1:], out[i][1:]])
            if not linked:
                faults.append('record %d: a line across the hatch direction' % i)
            elif not inside.contains(seg):
                faults.append('record %d: the link %s leaves the area' % (i, seg.wkt))
            continue
        v, lo, hi = (v0 + v1) / 2, min(u0, u1), max(u0, u1)
        found.append((v, lo, hi))
        expected = runs(v)
        bounds = run_bounds(v)
        if linked:
            ok = any(a0 <= lo and hi <= b1 for a0, a1, b0, b1 in bounds)
        else:
            ok = any(a0 <= lo <= a1 and b0 <= hi <= b1 for a0, a1, b0, b1 in bounds)
        if not ok:
            faults.append('record %d: line %.4f..%.4f at v %.4f, runs %s' % (i, lo, hi, v, expected))
    # The lines by scan line (equal v up to the float rounding of the records).
    lines = {}
    for v, lo, hi in sorted(found):
        key = next((k for k in lines if abs(k - v) < TOL), v)
        lines.setdefault(key, []).append((lo, hi))
    # Every run of every scan line is hatched, and no scan line in between is missing.
    for v, spans in lines.items():
        for a0, a1, b0, b1 in run_bounds(v):
            covered = a1
            for lo, hi in sorted(spans):
                if lo <= covered:
                    covered = max(covered, hi)
            if covered < b0:
                faults.append('v %.4f: run %.4f..%.4f not hatched' % (v, a0 + TOL, b1 - TOL))
    # Between two lines more than a spacing apart (and above the first, below the last) no
    # scan line of the engine's grid has a run to hatch.
    parts = getattr(area, 'geoms', [area])
    top = max(frame(*p)[1] for g in parts for p in g.exterior.coords)
    bottom = min(frame(*p)[1] for g in parts for p in g.exterior.coords)
    vs = sorted(lines, reverse=True)
    for upper, lower in zip(vs, vs[1:] + [bottom]):
        k = upper - spacing
        while k > lower + 0.06 * spacing:
            if runs(k, TOL):
                faults.append('no line at v %.4f (between lines at %.4f and %.4f)' % (k, upper, lower))
            k -= spacing
    k = vs[0] + spacing if vs else bottom
    while k < top - 0.06 * spacing:
        if runs(k, TOL):
            faults.append('no line at v %.4f (above the first line)' % k)
        k += spacing
    return faults

bad = 0
for line in open(sys.argv[1]):
    src, dst, spacing, ed, angle, linked = line.split()
    for f in check(src, dst, float(spacing), float(ed), float(angle), linked == '1'):
        print('%s: %s' % (src, f))
        bad += 1
sys.exit(1 if bad else 0)
)PY";

// Corners stay in double until Records narrows them, so rounding to the file's 32-bit floats
// happens in one place.
struct XY {
    double x, y;
};
using Ring = std::vector<XY>;

// Walks counterclockwise from the angle phase and does not repeat the first corner; Records closes
// the ring. Regular(0, 0, 20, 6, 0.1) gives corners 60 degrees apart, and the 0.1 rad keeps the
// hexagon's edges from running parallel to the lines at angle 0.
Ring Regular(double cx, double cy, double r, int n, double phase = 0) {
    Ring c;
    for (int i = 0; i < n; ++i) c.push_back({cx + r * std::cos(phase + 2 * M_PI * i / n), cy + r * std::sin(phase + 2 * M_PI * i / n)});
    return c;
}

// Even corners lie on r1 and odd ones on r2, half a point's turn apart, starting straight up.
// Star(3, -2, 25, 10, 5) has 10 corners 36 degrees apart: the first is (3, 23), the second about
// (-2.88, 6.09).
Ring Star(double cx, double cy, double r1, double r2, int points) {
    Ring c;
    for (int i = 0; i < 2 * points; ++i) {
        const double r = i % 2 ? r2 : r1, a = M_PI / 2 + M_PI * i / points;
        c.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return c;
}

// Puts the rings one after another into a single list; the script opens a new ring at each start
// record. A ring needs at least one corner, because the index below is taken modulo its size.
std::vector<TVectorRecord2D> Records(const std::vector<Ring>& rings) {
    std::vector<TVectorRecord2D> r;
    for (const Ring& ring : rings) {
        // The bound is inclusive: the extra pass wraps round to corner 0 and closes the ring, so a
        // hexagon becomes 7 records.
        for (size_t i = 0; i <= ring.size(); ++i) {
            const XY& p = ring[i % ring.size()];
            r.push_back({static_cast<uint8_t>(i == 0 ? op::ContourStart : op::Point), static_cast<float>(p.x),
                         static_cast<float>(p.y)});
        }
    }
    return r;
}

// One contour set to hatch. The script combines the rings by symmetric difference, so neither
// their order nor their winding matters: a ring inside another cuts a hole, and one inside that
// hole is solid again.
struct Shape {
    const char* name;
    std::vector<Ring> rings;
    // Must not exceed the length of the angles array in the test, which it indexes from the front;
    // the default takes all five.
    int angles = 5;  // the first this many of the angles below
};

class HatchShapelyTest : public test::ProgramFolderTest {};

// Each shape, angle and mode is hatched first and adds a line to the manifest; a single Python
// process then checks the lot. That makes 8 * 5 * 3 + 1 * 2 * 3 = 126 runs. A failed ASSERT in the
// loop ends the test before the script starts.
TEST_F(HatchShapelyTest, LinesEqualTheShapelyIntersectionShortenedAtBothEnds) {
    // Tried before any hatching, so a missing package ends the test with the install hint instead
    // of a traceback after all the runs.
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import shapely"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython()
                                 << " cannot import shapely: install python3-shapely (the Makefile's package list)\n"
                                 << probe.output;

    // Several shapes break a scan line into more than one run. At angle 0 the line at y = 10
    // crosses the comb in 0..7, 13..18 and 24..28, which an end distance of 0.4 shortens to
    // 0.4..6.6, 13.4..17.6 and 24.4..27.6. The nested squares at y = 20 leave 0..5, 14..26 and
    // 35..40. The last shape makes 9001 + 7001 records and uses only the first two angles.
    const std::vector<Shape> shapes = {
        {"hexagon", {Regular(0, 0, 20, 6, 0.1)}},
        {"rectangle", {{{-15, -6}, {15, -6}, {15, 6}, {-15, 6}}}},
        {"star", {Star(3, -2, 25, 10, 5)}},
        {"L", {{{0, 0}, {30, 0}, {30, 8}, {9, 8}, {9, 25}, {0, 25}}}},
        {"comb", {{{0, 0}, {28, 0}, {28, 20}, {24, 20}, {24, 6}, {18, 6}, {18, 20}, {13, 20}, {13, 6}, {7, 6},
                   {7, 20}, {0, 20}}}},
        {"square with a round hole", {{{-20, -20}, {20, -20}, {20, 20}, {-20, 20}}, Regular(2, -1, 9, 36)}},
        {"square in a square in a square",
         {{{0, 0}, {40, 0}, {40, 40}, {0, 40}}, {{5, 5}, {35, 5}, {35, 35}, {5, 35}}, {{14, 14}, {26, 14}, {26, 26}, {14, 26}}}},
        {"two pockets", {Regular(-12, 0, 10, 24), Star(14, 3, 11, 5, 4)}},
        {"16,000 records: hatched in bands", {Regular(0, 0, 30, 9000), Regular(1, 2, 12, 7000, 0.3)}, 2},
    };
    // In radians. At 0 and a quarter turn the lines run parallel to edges of the rectangle, the L,
    // the comb and the squares; the other values cross those edges at a slant.
    const double angles[] = {0, 2.0, M_PI / 6, M_PI / 2, -1.1};
    struct Mode {
        float spacing, endDistance;
        uint8_t link, oneWay;
    };
    // Unlinked lines must match a whole run at both ends. With links a line may cover just part of
    // a run, as long as the lines together cover it. The third mode has no end distance, so its
    // lines must reach the contour itself.
    const Mode modes[] = {{1.3f, 0.4f, 0, 0}, {0.7f, 0.25f, 1, 0}, {2.1f, 0.0f, 0, 1}};

    std::string manifest;
    // Numbers the files across all the loops, since those of every run must still exist when the
    // script reads them at the end.
    int run = 0;
    for (const Shape& shape : shapes) {
        for (int a = 0; a < shape.angles; ++a) {
            const double angle = angles[a];
            for (const Mode& m : modes) {
                const std::string base = "CASE" + std::to_string(run++);
                const std::vector<TVectorRecord2D> records = Records(shape.rings);
                // The script reads this copy: it does its own rotation by the angle and needs the
                // contours in their original position.
                test::WriteRecord2DFile(Path(base + ".H2R"), records);
                test::WriteRecord2DFile(Path(base + "W.H2R"), records);  // the engine turns its source
                // Value-initialised, so parameters not set below are zero rather than leftover
                // stack contents.
                THatchParams p{};
                p.Spacing = m.spacing;
                p.EndDistance = m.endDistance;
                p.Angle = static_cast<float>(angle);
                p.BoxFromData = 1;
                p.LinkLines = m.link;
                p.OneWay = m.oneWay;
                // Preset so that a call which never writes the result is not mistaken for
                // kHatchOk.
                uint8_t error = 99;
                HatchContourFile(Path(base + "W.H2R"), Path(base + "L.H2R"), -1, p, error);
                ASSERT_EQ(error, kHatchOk) << shape.name << " at " << angle;
                // Stops at once with the shape's name when nothing was hatched, rather than
                // leaving the script to report each missing scan line.
                ASSERT_FALSE(test::ReadRecord2DFile(Path(base + "L.H2R")).empty()) << shape.name << " at " << angle;
                // Has to hold both full paths and four numbers: snprintf cuts off anything beyond
                // 399 characters, and the script needs all six fields.
                char line[400];
                // The script splits at white space, so the paths must not contain any. Nine
                // significant digits bring a float back exactly (1.3f is written as 1.29999995),
                // and the angle comes from p.Angle, so the script turns by the value the engine
                // was given.
                std::snprintf(line, sizeof line, "%s %s %.9g %.9g %.9g %d\n", Path(base + ".H2R").c_str(),
                              Path(base + "L.H2R").c_str(), static_cast<double>(m.spacing),
                              static_cast<double>(m.endDistance), static_cast<double>(p.Angle), m.link);
                manifest += line;
            }
        }
    }
    test::WriteFileText(Path("cases.txt"), manifest);
    test::WriteFileText(Path("check.py"), kCheckScript);
    // An uncaught Python exception also exits with 1, so an unreadable file or a malformed
    // manifest line fails the test just as a hatch fault does.
    const test::ToolRun check = test::RunTool({test::SystemPython(), Path("check.py"), Path("cases.txt")});
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

}  // namespace
}  // namespace zevo
