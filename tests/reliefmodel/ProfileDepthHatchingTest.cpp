// Profile-depth hatching and the region point filter, with an outside check by python3-shapely:
// the heights of the path of a square and of an L shape equal the profile at Shapely's
// boundary distance of each sample (within one profile step), and the points the filter
// keeps are those Shapely's contains keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/Script.h"
#include "reliefmodel/ProfileDepthHatching.h"
#include "support/ExternalTool.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/PathClipping.h"

namespace zevo {
namespace {

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// Op 11 starts the contour and op 10 continues it. The first corner is repeated at the end, so n
// corners give n + 1 records (5 for the square, 7 for the L); DistanceToEdges needs that last
// record to see the closing edge. The list of corners must not be empty.
std::vector<TVectorRecord> Polygon(const std::vector<std::pair<float, float>>& corners) {
    std::vector<TVectorRecord> r{R(11, corners[0].first, corners[0].second)};
    for (size_t k = 1; k < corners.size(); ++k) r.push_back(R(10, corners[k].first, corners[k].second));
    r.push_back(R(10, corners[0].first, corners[0].second));
    return r;
}

const std::vector<TVectorRecord> kSquare = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
// The arms are 4 wide, so their middle lines lie exactly 2 from the edges, no farther than the
// profile reaches. Only a small area at the elbow is deeper: (2.3, 2.3) is 2.3 from the outer
// sides and about 2.4 from the inner corner (4, 4). A narrower L would leave no sample for the
// flat check.
const std::vector<TVectorRecord> kLShape = Polygon({{0, 0}, {12, 0}, {12, 4}, {4, 4}, {4, 12}, {0, 12}});

// The profile: height 1 at the edge rising to 2 at 2 mm (the end height).
constexpr float kProfileLength = 2.0f;
// The two branches meet at the end: a distance of 1 gives 1.5, and 2 gives 2.0. The Python script
// holds the same formula in profile(), so a change here has to be made there and in the records
// SetUp writes.
float ProfileAt(float d) { return d < kProfileLength ? 1.0f + d / 2.0f : 2.0f; }

class ProfileDepthHatchingTest : public test::ProgramFolderTest {
protected:
    // ContourToH2R has no parameter for the profile; it is handed over in this file in the program
    // folder. X is the distance from the edge and Y the height, so the two records are the line
    // from (0, 1) to (2, 2).
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::WriteRecordFile(Path(kProfilePathFile), {R(11, 0, 1), R(10, kProfileLength, 2)});
    }
    // Hatches the contours at the given spacing and returns the path. The path file is emptied
    // first because ContourToH2R keeps records it finds there, as the Escape test shows. The empty
    // second argument means that no hatch lines are given and they are made from the spacing.
    std::vector<TVectorRecord> Run(const std::vector<TVectorRecord>& contours, float spacing) {
        test::WriteRecordFile(Path("contours.TMP"), contours);
        test::WriteRecordFile(Path("path.TMP"), {});
        ContourToH2R(Path("contours.TMP"), "", Path("path.TMP"), spacing, 1.0f);
        return test::ReadRecordFile(Path("path.TMP"));
    }
};

// Reference distance that shares no code with the hatching: the smallest distance to any segment
// between neighbouring records. It takes the records as one contour, since a second start would be
// joined to the end before it, and neighbours must differ or the division by the squared length
// fails.
float DistanceToEdges(const std::vector<TVectorRecord>& c, float x, float y) {
    float best = 1e9f;
    for (size_t k = 1; k < c.size(); ++k) {
        const double ax = c[k - 1].X, ay = c[k - 1].Y, ex = c[k].X - ax, ey = c[k].Y - ay;
        // u is the foot of the perpendicular as a fraction of the edge, held to 0..1 so that
        // points past an end measure to the corner. For (5, 1) and the edge (0, 0)-(10, 0), u is
        // 50 / 100 = 0.5 and the distance 1.
        const double u = std::clamp(((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
        best = std::min(best, static_cast<float>(std::hypot(x - (ax + u * ex), y - (ay + u * ey))));
    }
    return best;
}

TEST_F(ProfileDepthHatchingTest, HeightsFollowTheProfileByTheDistanceFromTheEdges) {
    for (const auto* shape : {&kSquare, &kLShape}) {
        const auto path = Run(*shape, 0.5f);
        EXPECT_EQ(CalcErrorCode, 0);
        // An ASSERT, because front() below must not be called on an empty path.
        ASSERT_GT(path.size(), 20u);
        EXPECT_EQ(path.front().Op, op::ContourStart);
        bool deep = false, flat = false;
        for (const auto& r : path) {
            if (r.Op != op::Point3D) continue;
            const float d = DistanceToEdges(*shape, r.X, r.Y);
            // The profile climbs 0.5 per mm, so one profile step of 2 / 10000 mm changes the
            // height by 0.0001; the tolerance allows for that and for rounding.
            EXPECT_NEAR(r.Z, ProfileAt(d), 2e-4f) << float{r.X} << " " << float{r.Y};
            // Heights below 1.5 occur less than 1 mm from an edge. The two flags make sure that
            // the samples cover both the slope and the flat part, as the height check alone would
            // also pass on a path lying wholly in one of them.
            deep = deep || r.Z < 1.5f;
            flat = flat || (d > kProfileLength && r.Z == 2.0f);  // farther than the profile: the end height
        }
        EXPECT_TRUE(deep);
        EXPECT_TRUE(flat);
    }
}

// A hatch error reaches CalcErrorCode with 20 added, so 22 is seen as 42. Too few records count as
// nothing to do and give 0; even a closed triangle has 4 records. As the failing case runs first,
// the second one also shows that an earlier error code doesn't linger.
TEST_F(ProfileDepthHatchingTest, HatchErrorsAndShortFilesGiveNoPath) {
    struct {
        const char* name;
        std::vector<TVectorRecord> contours;
        float spacing;
        int32_t error;
    } cases[] = {
        {"no positive spacing: hatch error 22", kSquare, 0.0f, 22 + 20},
        {"fewer than 4 records", {R(11, 0, 0), R(10, 5, 0), R(10, 0, 0)}, 0.5f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Run(c.contours, c.spacing).empty());
        EXPECT_EQ(CalcErrorCode, c.error);
    }
}

TEST_F(ProfileDepthHatchingTest, EscapeKeepsTheRecordsWrittenSoFar) {
    // Given hatch lines are walked as they are: three lines across the square.
    test::WriteRecordFile(Path("contours.TMP"), kSquare);
    test::WriteRecordFile(Path("lines.TMP"), {R(11, 1, 2), R(10, 9, 2), R(11, 1, 5), R(10, 9, 5), R(11, 1, 8), R(10, 9, 8)});
    // Every run starts from a path file holding one record of op 1, so both results have it at
    // index 0 and the first hatch line's start at index 1.
    const auto run = [&] {
        test::WriteRecordFile(Path("path.TMP"), {R(1, 0, 0)});
        ContourToH2R(Path("contours.TMP"), Path("lines.TMP"), Path("path.TMP"), 0.5f, 1.0f);
        return test::ReadRecordFile(Path("path.TMP"));
    };
    // The uninterrupted run comes before any key is queued and serves as the measure for the
    // stopped one.
    const auto whole = run();
    EXPECT_EQ(CalcErrorCode, 0);
    size_t starts = 0;
    for (const auto& r : whole) starts += r.Op == op::ContourStart;
    EXPECT_EQ(starts, 3u);
    CreateMainWindow(WS_MAXIMIZE, 1);  // keys reach the queue through the window
    OpenGraphicsContext();
    // Each test for Escape reads one key: after the contour block, then after each hatch
    // record; Escape comes after the third record (the second line's start).
    for (int k = 0; k < 3; ++k) platform::script::TypeChar('a');
    platform::script::TypeChar(27);
    // Both the key and the answer to the question it raises must be queued before the call, which
    // reads them while it walks the lines.
    platform::script::PushBoxAnswer(6);  // yes, stop
    const auto part = run();
    EXPECT_EQ(CalcErrorCode, 1);
    // The record that was there, the first line and the second line's start stay.
    size_t firstLine = 1;
    while (firstLine < whole.size() && !(whole[firstLine].Op == op::ContourStart && firstLine > 1)) ++firstLine;
    // firstLine is now the index of the second contour start in the whole path; the start at index
    // 1 is passed over. The ASSERT guards the read of part[firstLine] below.
    ASSERT_GT(part.size(), firstLine);
    EXPECT_LT(part.size(), whole.size());
    EXPECT_EQ(part[0].Op, 1);
    EXPECT_EQ(part[firstLine].Op, op::ContourStart);
}

// The linear search is the reference for the grid. The fixed seed repeats the same contours on
// every run, so a reported round and point can be reproduced.
TEST(ContourDistanceIndexTest, TheGridGivesExactlyTheLinearSearchOnRandomContours) {
    std::mt19937 random(77);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f), radius(0.5f, 8.0f);
    for (int round = 0; round < 20; ++round) {
        std::vector<TVectorRecord2D> records;
        const int contours = 1 + static_cast<int>(random() % 30);
        for (int c = 0; c < contours; ++c) {
            const float cx = coordinate(random), cy = coordinate(random), r = radius(random);
            const int corners = 3 + static_cast<int>(random() % 12);
            for (int k = 0; k <= corners; ++k) {
                // The modulo brings the last corner back to the angle of the first, but rr is
                // drawn afresh for each corner, between 0.5 and 0.995 of r. The ends therefore
                // need not meet, which doesn't matter here: both searches get the same records.
                const float a = 6.2831853f * static_cast<float>(k % corners) / static_cast<float>(corners);
                const float rr = r * (0.5f + 0.5f * static_cast<float>(random() % 100) / 100.0f);
                records.push_back(TVectorRecord2D{static_cast<uint8_t>(k == 0 ? 11 : 10), cx + rr * std::cos(a), cy + rr * std::sin(a)});
            }
        }
        // The limit grows from 0.2 in the first round to 7.8 in the last, so it is tried both
        // below and above the size of many contours.
        const float limit = 0.2f + static_cast<float>(round) * 0.4f;
        const ContourDistanceIndex index(records, limit);
        for (int s = 0; s < 2000; ++s) {
            // Samples reach 60 in each direction while the contours stay within 58, so some points
            // lie outside everything.
            const float x = coordinate(random) * 1.2f, y = coordinate(random) * 1.2f;
            // Compared without a tolerance: the grid may only save work, not change the result by
            // even a rounding.
            ASSERT_EQ(index.Distance(x, y), index.DistanceLinear(x, y)) << round << " " << x << " " << y;
        }
    }
}

TEST(FilterPointsByRegionTest, KeepsThePointsInsideInTheirOrder) {
    const std::vector<TVectorRecord> region = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    struct {
        const char* name;
        float x, y;
        bool inside;
    } cases[] = {
        {"middle", 5, 5, true},
        {"right of it", 15, 5, false},
        {"level with the top corners: tested 0.0001 lower", 5, 10, true},
        {"level with the bottom corners: tested 0.0001 lower", 5, 0, false},
        {"left of it", -1, 5, false},
    };
    std::vector<TVectorRecord> points;
    // Z carries the index of the case through the filter, so a kept point can be traced back to
    // its name.
    for (const auto& c : cases) points.push_back(R(10, c.x, c.y, static_cast<float>(points.size())));
    std::vector<TVectorRecord> out(points.size());
    // Starts at a value the filter can't produce, so a count that is never set shows up.
    int32_t kept = -1;
    FilterPointsByRegion(points.data(), static_cast<int32_t>(points.size()), out.data(),
                         static_cast<int32_t>(region.size()), region.data(), kept);
    // The wanted list is 0, 2: the middle, and the point at y 10, which is tested at 9.9999 and so
    // lies inside. The point at y 0 is tested at -0.0001 and drops out.
    std::vector<float> want;
    for (size_t k = 0; k < std::size(cases); ++k)
        if (cases[k].inside) want.push_back(static_cast<float>(k));
    ASSERT_EQ(kept, static_cast<int32_t>(want.size()));
    for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(float{out[k].Z}, want[k]) << cases[static_cast<size_t>(want[k])].name;

    kept = -1;
    // With a count of 0 the point arrays may be null, and the count must still be written.
    FilterPointsByRegion(nullptr, 0, nullptr, static_cast<int32_t>(region.size()), region.data(), kept);
    EXPECT_EQ(kept, 0);
}

// ---- The outside check --------------------------------------------------------------------------

const char* kCheckScript = R"PY(
import struct, sys
from shapely.geometry import Point, Polygon

def records(path):
    data = open(path, 'rb').read()
    return [struct.unpack_from('<Bfff', data, k) for k in range(0, len(data) - len(data) % 13, 13)]

def profile(d):
    return 1.0 + d / 2.0 if d < 2.0 else 2.0

failures = 0
for line in open(sys.argv[1]):
    kind, a, b = line.split()
    if kind == 'path':
        ring = [(x, y) for (o, x, y, z) in records(a)]
        poly = Polygon(ring)
        step = 2.0 / 10000
        for (o, x, y, z) in records(b):
            if o != 12:
                continue
            d = poly.boundary.distance(Point(x, y))
            lo, hi = sorted((profile(max(0.0, d - step)), profile(d + step)))
            if not (lo - 1e-4 <= z <= hi + 1e-4):
                failures += 1
                print('height', a, x, y, z, 'profile', profile(d))
    else:
        poly = Polygon([(x, y) for (o, x, y, z) in records(a)])
        kept = [(round(x, 4), round(y, 4)) for (o, x, y, z) in records(b)]
        want = [(round(x, 4), round(y, 4)) for (o, x, y, z) in records(sys.argv[2]) if poly.contains(Point(x, y))]
        if kept != want:
            failures += 1
            print('filter', a, len(kept), len(want))
sys.exit(1 if failures else 0)
)PY";

TEST_F(ProfileDepthHatchingTest, ShapelyAgreesOnHeightsAndKeptPoints) {
    // Probed first, so that a missing module is reported as such and not as a mismatch of heights.
    // It fails the test instead of skipping it.
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import shapely"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython()
                                 << " cannot import shapely: install python3-shapely (the Makefile's package list)\n"
                                 << probe.output;
    // One line per check: the kind, the contour file and the file to compare. The script splits
    // lines at white space, so the paths must not contain any.
    std::ostringstream manifest;
    int n = 0;
    for (const auto* shape : {&kSquare, &kLShape}) {
        const std::string contour = Path("shape" + std::to_string(n) + ".TMP");
        // n moves on only here, after the contour name has used it, so shape and path of one pass
        // share a number.
        const std::string path = Path("path" + std::to_string(n++) + ".TMP");
        test::WriteRecordFile(contour, *shape);
        // Run writes to the same path.TMP each time, so each result is copied to a file of its own
        // for the script.
        test::WriteRecordFile(path, Run(*shape, 0.3f));
        manifest << "path " << contour << " " << path << "\n";
    }
    // Random points against the L shape.
    std::mt19937 random(151);
    // The range reaches 1 beyond the L on all sides. The L covers 80 of the 196 square units, so
    // roughly two fifths of the points should be kept and both outcomes are well covered.
    std::uniform_real_distribution<float> coordinate(-1.0f, 13.0f);
    std::vector<TVectorRecord> points;
    for (int k = 0; k < 3000; ++k) points.push_back(R(10, coordinate(random), coordinate(random)));
    std::vector<TVectorRecord> out(points.size());
    int32_t kept = 0;
    FilterPointsByRegion(points.data(), static_cast<int32_t>(points.size()), out.data(),
                         static_cast<int32_t>(kLShape.size()), kLShape.data(), kept);
    // Cut to the kept points; otherwise the unused records at the end would be written too and the
    // script's lists would differ.
    out.resize(static_cast<size_t>(kept));
    test::WriteRecordFile(Path("kept.TMP"), out);
    test::WriteRecordFile(Path("points.TMP"), points);
    // shape1 is the L, the second pass of the loop above. The script filters points.TMP itself and
    // compares the kept points in order, rounded to 4 places.
    manifest << "filter " << Path("shape1.TMP") << " " << Path("kept.TMP") << "\n";
    test::WriteFileText(Path("cases.txt"), manifest.str());
    test::WriteFileText(Path("check.py"), kCheckScript);
    const test::ToolRun check = test::RunTool({test::SystemPython(), Path("check.py"), Path("cases.txt"), Path("points.TMP")});
    // The script exits with 1 after any mismatch, and its output names each one.
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

}  // namespace
}  // namespace zevo
