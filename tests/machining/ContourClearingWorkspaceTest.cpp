// The contour-clearing workspace's own routines: the contour summary counts, the last pass
// of a multi-pass table, a multi-pass run with recording engines, and the offset contour
// clearing (rings appended at a depth, profile points, the zone walk and the choice between
// the whole file and zone groups).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "machining/ContourClearingWorkspace.h"
#include "machining/OffsetContourClearing.h"
#include "machining/SpecialCuttingRecord.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/MachiningFixture.h"
#include "support/ShapelyScripts.h"
#include "support/TestSupport.h"
#include "toolpath/OffsetWrappers.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Contour;
using test::ReadRecords;
using test::WriteContours;
using test::WriteRecords;

TVectorRecord R(uint8_t op, float x, float y, float z = 0) { return {op, x, y, z}; }

Contour Square(float x, float y, float size) { return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}; }

class ContourClearingWorkspaceTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpMachiningDialogs();
        test::SetPlate(100, 100);
        TSpecialCuttingRecord rec{};
        ReadSpecialCuttingRecord(rec);
        rec.ReduceScaleMode = 5;  // absolute thinning
        rec.ZoneMode = 0;
        rec.CheckCrossings = 0;
        rec.StartPointKind = 0;
        WriteSpecialCuttingRecord(rec);
        CurrentLayer = 0;
        CalcErrorCode = 0;
    }
    void TearDown() override {
        OffsetContoursTestSeam = nullptr;
        OffsetContoursWithRetryTestSeam = nullptr;
        ClearingStrategySeam = nullptr;
        ProfileDepthFormSeam = nullptr;
        test::ProgramFolderTest::TearDown();
    }
    void SetStrategy(int32_t strategy) {
        TSpecialCuttingRecord rec{};
        ReadSpecialCuttingRecord(rec);
        rec.ClearingStrategy = strategy;
        rec.ClimbMilling = 0;
        WriteSpecialCuttingRecord(rec);
    }
};

TEST_F(ContourClearingWorkspaceTest, TheSummaryCountsPointsAndClosedAndOpenContours) {
    struct Case {
        const char* name;
        std::vector<TVectorRecord> records;
        int32_t points, closed, open;
    };
    const Case cases[] = {
        {"closed square then open line",
         {R(11, 0, 0), R(10, 5, 0), R(10, 5, 5), R(10, 0, 0), R(11, 10, 10), R(10, 20, 10)}, 6, 1, 1},
        {"last contour open at the end of the file", {R(11, 0, 0), R(10, 5, 0), R(10, 5, 5)}, 3, 0, 1},
        {"closed within 0.001", {R(11, 0, 0), R(10, 5, 0), R(10, 5, 5), R(10, 0.0009f, 0.0009f)}, 4, 1, 0},
        {"one point record", {R(10, 1, 1)}, 1, 0, 0},
        {"3D points count as points", {R(11, 0, 0), R(12, 5, 0, 1), R(12, 0, 0, 1)}, 3, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRecords(Path("Count.TMP"), c.records);
        const TWorkspaceContourCounts counts = CountWorkspaceContours(WorkFilePath("Count.TMP"));
        EXPECT_EQ(counts.Points, c.points);
        EXPECT_EQ(counts.Closed, c.closed);
        EXPECT_EQ(counts.Open, c.open);
    }
}

void NoPasses(TToolPassList& rows) {
    for (TToolPass& r : rows) {
        r = TToolPass{};
        r.Tool = -1;
        r.Method = '3';
    }
}

TEST(LastPassIndexTest, NeverGoesBelowPassZero) {
    TToolPassList rows;
    NoPasses(rows);
    EXPECT_EQ(LastPassIndex(rows), 0);
    rows[0].Tool = 3;
    rows[1].Tool = 4;
    rows[2].Tool = 5;
    EXPECT_EQ(LastPassIndex(rows), 2);
    rows[0].Tool = -1;  // a table whose first row is empty still ends at its last tool
    EXPECT_EQ(LastPassIndex(rows), 2);
    NoPasses(rows);
    rows[9].Tool = 1;
    EXPECT_EQ(LastPassIndex(rows), 9);
}

struct TOffsetCall {
    std::string destination;
    float from = 0;
    uint16_t pen = 0;
};
std::vector<TOffsetCall> g_offsets;
int g_engineRuns = 0;
void FakeEngine(const std::string&, uint8_t, float, float, float) { ++g_engineRuns; }
void FakeRetry(const std::string&, const std::string& destination, uint8_t, float, float from, uint16_t pen) {
    g_offsets.push_back({destination, from, pen});
    WriteVectorRecords(destination, {R(11, 1, 1), R(10, 2, 1), R(10, 2, 2), R(10, 1, 1)}, false);
}

TEST_F(ContourClearingWorkspaceTest, ATableWhoseFirstRowHasNoToolStillRunsPassZero) {
    WriteContours(Path(kReselectFile), {Square(10, 10, 40)});
    TToolPassList rows;
    NoPasses(rows);
    rows[0].FrS = 1.5f;
    rows[0].Radius = 1.5f;
    rows[0].Pen = 3;
    OffsetContoursTestSeam = FakeEngine;
    OffsetContoursWithRetryTestSeam = FakeRetry;
    g_offsets.clear();
    g_engineRuns = 0;
    TWorldRect rect{};
    rect.X1 = rect.Y1 = 10;
    rect.X2 = rect.Y2 = 50;
    // Method K clears nothing after the passes: the one offset is pass 0's.
    RunMultiPassPasses(rows, 0, 1, 0.25f, 'K', 'G', 'E', rect);
    EXPECT_EQ(g_engineRuns, 1);
    ASSERT_EQ(g_offsets.size(), 1u);
    EXPECT_FLOAT_EQ(g_offsets[0].from, 1.75f);  // pass width plus allowance
    EXPECT_EQ(g_offsets[0].pen, 3);
    // The pass went into work layer 0 behind nothing (the row has no tool header).
    EXPECT_EQ(ReadRecords(Path("WLayer0.TMP")).size(), 4u);
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(ContourClearingWorkspaceTest, APassToolWithoutTipRadiusStopsTheRunWithError51) {
    WriteContours(Path(kReselectFile), {Square(10, 10, 40)});
    TToolPassList rows;
    NoPasses(rows);
    rows[0].Tool = 0;
    rows[0].FrS = 0.0005f;
    OffsetContoursTestSeam = FakeEngine;
    OffsetContoursWithRetryTestSeam = FakeRetry;
    g_offsets.clear();
    g_engineRuns = 0;
    script::PushBoxAnswer(platform::IDOK);  // the report of error 51
    TWorldRect rect{};
    RunMultiPassPasses(rows, 0, 1, 0, 'Z', 'G', 'E', rect);
    EXPECT_EQ(g_engineRuns, 0);
    EXPECT_TRUE(g_offsets.empty());
    EXPECT_EQ(CalcErrorCode, 0);  // reported and cleared
}

// Shapely's inward buffer of the source polygon by the pass width: every pass contour lies
// on it (the symmetric Hausdorff distance of the sampled lines within the offset tolerance).
constexpr const char* kPassScript = R"PY(
from shapely.geometry import Polygon, LineString, Point

def far(a, b):
    # the largest distance of a point of line a (sampled every 0.05 mm) from line b
    n = max(2, int(a.length / 0.05))
    return max(b.distance(a.interpolate(i * a.length / n)) for i in range(n + 1))

source = Polygon(contours(sys.argv[1])[0])
width, tolerance = float(sys.argv[3]), float(sys.argv[4])
passes = [c for c in contours(sys.argv[2]) if len(c) > 2]
want = source.buffer(-width, 64).exterior
faults = []
if not passes:
    faults.append('no pass')
for i, ring in enumerate(passes):
    line = LineString(ring)
    d = max(far(line, want), far(want, line))
    if d > tolerance:
        faults.append('pass %d lies %.4f from the buffer' % (i, d))
print('\n'.join(faults))
sys.exit(1 if faults else 0)
)PY";

TEST_F(ContourClearingWorkspaceTest, APassOfTheRealEngineLiesOnShapelysBufferOfTheContour) {
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import shapely"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython() << " without shapely: " << probe.output;
    // An L shape as a pocket (recessed): the pass of a 3 mm end mill plus 0.25 allowance,
    // then the passes of a 6 mm and a 9 mm end mill, each into its own work layer.
    const Contour shape = {{10, 10}, {60, 10}, {60, 30}, {30, 30}, {30, 50}, {10, 50}};
    WriteContours(Path(kReselectFile), {shape});
    WriteContours(Path("Source.TMP"), {shape});
    TToolPassList rows;
    NoPasses(rows);
    // Arcs round the inner corner in steps of 5 degrees: their chords stay within 0.01 of
    // the true arc up to the widest pass.
    TSpecialCuttingRecord rec{};
    ReadSpecialCuttingRecord(rec);
    rec.CornerRoundAngle = 5;
    WriteSpecialCuttingRecord(rec);
    for (int i = 0; i < 3; ++i) {
        rows[i].Tool = static_cast<int16_t>(i);
        rows[i].FrS = 1.5f * static_cast<float>(i + 1);
        rows[i].Radius = rows[i].FrS;
        rows[i].Pen = static_cast<uint16_t>(3 + i);
    }
    script::PushBoxAnswer(platform::IDOK);  // the clearing method: not available yet
    script::PushBoxAnswer(platform::IDOK);  // the sorting of the clearing paths likewise
    TWorldRect rect{};
    rect.X1 = rect.Y1 = 10;
    rect.X2 = 60;
    rect.Y2 = 50;
    RunMultiPassPasses(rows, 0, 1, 0.25f, 'Z', 'G', 'V', rect);
    test::WriteFileText(Path("pass.py"), std::string(test::kPythonContourReader) + kPassScript);
    const char* widths[] = {"1.75", "3.25", "4.75"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::string layer = Path("WLayer" + std::to_string(i) + ".TMP");
        const test::ToolRun run =
            test::RunTool({test::SystemPython(), Path("pass.py"), Path("Source.TMP"), layer, widths[i], "0.05"});
        EXPECT_EQ(run.exitCode, 0) << run.output;
    }
}

// ---- Offset contour clearing -------------------------------------------------------------------

TEST_F(ContourClearingWorkspaceTest, ARingAtDepthStartsAtZ0WithAPlungeCopyAndDropsNearPoints) {
    WriteRecords(Path("Ring.TMP"), {R(11, 0, 0), R(10, 10, 0), R(10, 10.0005f, 0.0005f), R(10, 10, 10), R(11, 20, 20),
                                    R(10, 30, 20)});
    WriteRecords(Path("Target.TMP"), {R(11, 5, 5)});
    AppendRingAtDepth(WorkFilePath("Ring.TMP"), WorkFilePath("Target.TMP"), 1.5f);
    const auto out = ReadRecords(Path("Target.TMP"));
    const std::vector<TVectorRecord> expected = {R(11, 5, 5),        R(11, 0, 0),        R(12, 0, 0, 1.5f),
                                                 R(12, 10, 0, 1.5f), R(12, 10, 10, 1.5f), R(11, 20, 20),
                                                 R(12, 20, 20, 1.5f), R(12, 30, 20, 1.5f)};
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(+out[i].Op, +expected[i].Op);
        EXPECT_EQ(+out[i].X, +expected[i].X);
        EXPECT_EQ(+out[i].Y, +expected[i].Y);
        EXPECT_EQ(+out[i].Z, +expected[i].Z);
    }
}

TEST_F(ContourClearingWorkspaceTest, ProfilePointsGiveTheirIncrementAndAreClampedToTheLastPoint) {
    const std::vector<TVectorRecord> profile = {R(11, -2, 0), R(10, -1, 0.5f), R(10, -1, 0.7f), R(10, 3, 2)};
    TProfileSegment s;
    ASSERT_TRUE(ReadProfileSegment(profile, 1, s));
    EXPECT_FLOAT_EQ(s.Increment, 1.0f);
    EXPECT_FLOAT_EQ(s.Y, 0.5f);
    ASSERT_TRUE(ReadProfileSegment(profile, 2, s));
    EXPECT_FLOAT_EQ(s.Increment, 0.0001f);  // a step without width still advances
    ASSERT_TRUE(ReadProfileSegment(profile, 40, s));
    EXPECT_FLOAT_EQ(s.X, 3.0f);
    EXPECT_FLOAT_EQ(s.Increment, 4.0f);
    const size_t boxes = script::BoxesShown().size();
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(ReadProfileSegment({R(11, 0, 0)}, 1, s));
    ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
    EXPECT_NE(script::BoxesShown().back().text.find(DosTextToAnsi(GetMessageText(28, -39))), std::string::npos);
    EXPECT_EQ(s.X, 0.0f);
}

// ---- The profile-ring strategies ---------------------------------------------------------------

TEST_F(ContourClearingWorkspaceTest, ASlopeTakesItsDepthsOnAnArcMergesNearRecordsAndSays100WhenNeverFullyDeep) {
    // Source Z is the relative distance along the slope; width 2, radius 2: the depth at
    // distance x is (1 - sqrt(1 - (x / 2)^2)) x 2, at most the full depth.
    const float half = (1 - std::sqrt(0.75f)) * 2;  // x = 1
    struct Case {
        const char* name;
        float depth;
        std::vector<TVectorRecord> source;
        std::vector<TVectorRecord> expected;
        int32_t error;
    };
    const Case cases[] = {
        {"full depth reached",
         1,
         {R(11, 0, 0, 1), R(10, 10, 0, 1), R(10, 10.005f, 0, 0.5f), R(10, 20, 0, 0.5f)},
         {R(11, 0, 0, 1), R(12, 10, 0, 1), R(12, 20, 0, half)},
         0},
        {"never fully deep", 1, {R(11, 0, 0, 0.5f), R(10, 10, 0, 0.5f)}, {R(11, 0, 0, half), R(12, 10, 0, half)}, 100},
        {"records other than points left out",
         0.2f,
         {R(128, 0, 0, 3), R(11, 0, 0, 1), R(9, 0, 0, 0), R(10, 5, 5, 0)},
         {R(11, 0, 0, 0.2f), R(12, 5, 5, 0)},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRecords(Path("Slope.TMP"), c.source);
        CalcErrorCode = 0;
        WriteProfileSlope(WorkFilePath("Slope.TMP"), WorkFilePath("SlopeOut.TMP"), 2, c.depth, 1, 2);
        EXPECT_EQ(CalcErrorCode, c.error);
        const auto out = ReadRecords(Path("SlopeOut.TMP"));
        ASSERT_EQ(out.size(), c.expected.size());
        for (size_t i = 0; i < out.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(+out[i].Op, +c.expected[i].Op);
            EXPECT_EQ(+out[i].X, +c.expected[i].X);
            EXPECT_NEAR(+out[i].Z, +c.expected[i].Z, 1e-5);
        }
    }
}

// A circle of radius 15 about (50, 50) as a counter-clockwise 64-gon.
Contour Circle() {
    Contour c;
    for (int k = 0; k < 64; ++k) {
        const double a = 2 * 3.141592653589793 * k / 64;
        c.push_back({static_cast<float>(50 + 15 * std::cos(a)), static_cast<float>(50 + 15 * std::sin(a))});
    }
    return c;
}

// Every ring of a ring file lies at the offset its depth stands for: the runs of op-12
// records at one depth lie on Shapely's buffer of the source contour by that distance
// (outward when positive) and together cover it, within the tolerance (lines sampled every
// 0.05 mm). argv: source, rings, tolerance, then depth=offset pairs; prints the depths in
// the order they first come.
constexpr const char* kRingScript = R"PY(
from shapely.geometry import Polygon, LineString, MultiLineString

def runs(path):
    data = open(path, 'rb').read()
    out = []
    last = None
    for op, x, y, z in struct.iter_unpack('<Bfff', data[:len(data) // 13 * 13]):
        if op != 12:
            last = None
            continue
        if last != z:
            out.append((z, []))
            last = z
        out[-1][1].append((x, y))
    return [(z, r) for z, r in out if len(r) > 1]

def far(a, b):
    n = max(2, int(a.length / 0.05))
    return max(b.distance(a.interpolate(i * a.length / n)) for i in range(n + 1))

source = Polygon(contours(sys.argv[1])[0])
tolerance = float(sys.argv[3])
offsets = {round(float(d), 3): float(o) for d, o in (a.split('=') for a in sys.argv[4:])}
faults, met, byDepth = [], [], {}
for i, (z, run) in enumerate(runs(sys.argv[2])):
    key = round(z, 3)
    if key not in met:
        met.append(key)
    if key not in offsets:
        faults.append('run %d at an unexpected depth %g' % (i, z))
        continue
    want = source.buffer(offsets[key], 64).exterior
    line = LineString(run)
    byDepth.setdefault(key, []).append(line)
    d = far(line, want)
    if d > tolerance:
        faults.append('run %d at depth %g lies %.4f off the buffer by %g' % (i, z, d, offsets[key]))
for key, lines in byDepth.items():
    d = far(source.buffer(offsets[key], 64).exterior, MultiLineString(lines))
    if d > tolerance:
        faults.append('the runs at depth %g leave the buffer by %g uncovered by %.4f' % (key, offsets[key], d))
print(' '.join('%g' % k for k in met))
print('\n'.join(faults))
sys.exit(1 if faults else 0)
)PY";

// The profile: X is the distance from the contour (negative outside), Y the depth.
const std::vector<TVectorRecord> kRingProfile = {R(11, -1.5f, 0),   R(10, -1, 0.5f), R(10, 0, 1),   R(10, 1, 1.5f),
                                                 R(10, 2, 2),       R(10, 3, 2.5f),  R(10, 4, 3)};

class ProfileRingsTest : public ContourClearingWorkspaceTest {
protected:
    void SetUpStrategy(int32_t strategy, float clearingDepth) {
        TSpecialCuttingRecord rec{};
        ReadSpecialCuttingRecord(rec);
        rec.ClearingStrategy = strategy;
        rec.ClimbMilling = 0;
        rec.AutoCorrA2 = 10;
        rec.CornerRoundAngle = 10;
        rec.ClearingDepth = clearingDepth;
        rec.LinkAlways = 0;
        WriteSpecialCuttingRecord(rec);
        WriteContours(Path("Prepared.TMP"), {Circle()});
        WriteRecords(Path("VekAR12.TMP"), kRingProfile);
    }
    test::ToolRun CheckRings(const std::string& ringFile, const std::vector<std::string>& depthOffsets) {
        test::WriteFileText(Path("rings.py"), std::string(test::kPythonContourReader) + kRingScript);
        std::vector<std::string> argv = {test::SystemPython(), Path("rings.py"), Path("Prepared.TMP"), Path(ringFile),
                                         "0.05"};
        argv.insert(argv.end(), depthOffsets.begin(), depthOffsets.end());
        return test::RunTool(argv);
    }
};

TEST_F(ProfileRingsTest, RingsLieAtTheirProfileDistancesOutsideThenInsideAndAreLinkedIntoTheWorkLayer) {
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import shapely"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython() << " without shapely: " << probe.output;
    SetUpStrategy(2, 10);
    WriteRecords(Path("WLayer11.TMP"), {});  // as the form leaves it
    const size_t boxes = script::BoxesShown().size();
    RunClearingStrategy(WorkFilePath("Prepared.TMP"));
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(script::BoxesShown().size(), boxes) << script::BoxesShown().back().text;
    // Point 1 (X -1) gives the one outer ring; point 2 (X 0) none; from point 3 on the inner
    // rings at the distances 1 to 4, each at its point's depth, in profile order, linked
    // into the work layer.
    const test::ToolRun run = CheckRings("WLayer11.TMP", {"0.5=1", "1.5=-1", "2=-2", "2.5=-3", "3=-4"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')), "0.5 1.5 2 2.5 3");
}

// Strategy 3 with a recording engine: the rounds, where each ends and the offset it leaves.
struct TRecordedOffsets {
    std::vector<float> engine;     // the distance of each engine run
    std::vector<float> ringFrom;   // the radius of each ring taken from the last run
    float ringRadius = 15;         // the radius of the rings written (the circle's: inside)
    int outsideAtRing = -1;        // this ring (0 first) is written far outside the contour
} g_offsets3;

void RecordEngine(const std::string&, uint8_t, float distance, float, float maxAngle) {
    EXPECT_FLOAT_EQ(maxAngle, 3.14159265f / 5);
    g_offsets3.engine.push_back(distance);
}

void WriteRecordedRing(const std::string&, const std::string& destination, uint8_t, float, float from, uint16_t pen) {
    EXPECT_EQ(pen, 13u);
    const int ring = static_cast<int>(g_offsets3.ringFrom.size());
    g_offsets3.ringFrom.push_back(from);
    const float radius = ring == g_offsets3.outsideAtRing ? 40.0f : g_offsets3.ringRadius;
    Contour c;
    for (int k = 0; k < 16; ++k)
        c.push_back({50 + radius * std::cos(k * 0.3926991f), 50 + radius * std::sin(k * 0.3926991f)});
    WriteVectorRecords(destination, test::ContourRecords({c}, true), false);
    if (ring >= 20) CalcErrorCode = 1;  // the rounds do not end by themselves
}

class ProfileRingsWithLinesTest : public ProfileRingsTest {
protected:
    void SetUp() override {
        ProfileRingsTest::SetUp();
        g_offsets3 = {};
        OffsetContoursTestSeam = RecordEngine;
        OffsetContoursWithRetryTestSeam = WriteRecordedRing;
    }
    // A level profile (every depth 0, which every slope reaches) with a wall at X 2.
    void WriteLevelProfile() {
        WriteRecords(Path("VekAR12.TMP"),
                     {R(11, 0, 0), R(10, 1, 0), R(10, 2, 0), R(10, 2, 0), R(10, 3, 0), R(10, 4, 0)});
    }
};

TEST_F(ProfileRingsWithLinesTest, EachRoundEndsPastTheClearingDepthOrAtAWallAndTheNextRoundReadsThatPointAgain) {
    SetUpStrategy(3, 1.5f);
    WriteLevelProfile();
    WriteRecords(Path("WLayer11.TMP"), {});
    const size_t boxes = script::BoxesShown().size();
    RunClearingStrategy(WorkFilePath("Prepared.TMP"));
    EXPECT_EQ(script::BoxesShown().size(), boxes);
    // Round 1: point 1 (sum 1), point 2 goes past 1.5 and waits. Round 2: point 2, then the
    // wall (point 3) ends it. Round 3 meets the wall first and passes over it: point 4, then
    // point 5 goes past 1.5. Round 4: point 5 and the profile ends (its last offset from the
    // sum before the last point, 0).
    EXPECT_EQ(g_offsets3.ringFrom, (std::vector<float>{1, 1, 1, 0}));
    ASSERT_EQ(g_offsets3.engine.size(), 4u);
    for (float d : g_offsets3.engine) EXPECT_EQ(d, g_offsets3.engine[0]);
    EXPECT_GE(g_offsets3.engine[0], 1.5f);
    // The four slopes are linked and cut into the work layer.
    EXPECT_FALSE(ReadRecords(Path("WLayer11.TMP")).empty());
}

TEST_F(ProfileRingsWithLinesTest, AnOffsetOutsideTheContoursWarnsWithMessages3240And3241AndStillCuts) {
    SetUpStrategy(3, 1.5f);
    WriteLevelProfile();
    WriteRecords(Path("WLayer11.TMP"), {});
    g_offsets3.outsideAtRing = 1;
    const size_t boxes = script::BoxesShown().size();
    script::PushBoxAnswer(platform::IDOK);
    RunClearingStrategy(WorkFilePath("Prepared.TMP"));
    EXPECT_EQ(CalcErrorCode, 0);
    ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
    const std::string text = script::BoxesShown().back().text;
    EXPECT_NE(text.find(DosTextToAnsi(GetMessageText(3240, 200))), std::string::npos) << text;
    EXPECT_NE(text.find(DosTextToAnsi(GetMessageText(3241, 200))), std::string::npos) << text;
    EXPECT_EQ(g_offsets3.ringFrom.size(), 2u);  // no round after the one that left the contours
    EXPECT_FALSE(ReadRecords(Path("WLayer11.TMP")).empty());
}

std::vector<std::vector<TVectorRecord>> g_groups;
std::vector<std::string> g_clearedFiles;
void RecordGroup(const std::string& file) {
    g_clearedFiles.push_back(file);
    g_groups.push_back(LoadVectorRecords(file));
}

TEST_F(ContourClearingWorkspaceTest, TheZoneWalkGroupsEachOuterContourWithTheContoursInsideIt) {
    // Two outer squares side by side; the left one holds an island; the right one a hole
    // with an island inside the hole.
    WriteContours(Path("Zones.TMP"), {Square(0, 0, 30), Square(10, 10, 5), Square(40, 0, 30), Square(45, 5, 20),
                                      Square(50, 10, 5)});
    ClearingStrategySeam = RecordGroup;
    g_groups.clear();
    g_clearedFiles.clear();
    RunZoneClearing(WorkFilePath("Zones.TMP"));
    ASSERT_EQ(g_groups.size(), 2u);
    // The left square is nearest to the top-left zone: it comes first with its island.
    ASSERT_EQ(g_groups[0].size(), 10u);
    EXPECT_EQ(+g_groups[0][0].X, 0.0f);
    EXPECT_EQ(+g_groups[0][5].X, 10.0f);
    // The right square takes its hole and the island in the hole.
    ASSERT_EQ(g_groups[1].size(), 15u);
    EXPECT_EQ(+g_groups[1][0].X, 40.0f);
    EXPECT_EQ(g_clearedFiles[0], WorkFilePath("VekAR11.TMP"));
    EXPECT_FALSE(test::PosixFileExists(Path("VekAR11.TMP")));
}

TEST_F(ContourClearingWorkspaceTest, EachGroupFileHoldsItsGroupOnlyWhenTheOneBeforeWasLonger) {
    // A group file left longer by an earlier run, then a group of three contours before one
    // of two: the group file is written over in place, and no tail of a longer one stays.
    WriteContours(Path("VekAR11.TMP"), std::vector<Contour>(8, Square(0, 0, 1)));
    const std::vector<Contour> zones = {Square(0, 0, 30), Square(5, 5, 20), Square(10, 10, 5), Square(40, 0, 30),
                                        Square(50, 10, 5)};
    WriteContours(Path("Zones.TMP"), zones);
    const std::vector<TVectorRecord> source = ReadRecords(Path("Zones.TMP"));
    ClearingStrategySeam = RecordGroup;
    g_groups.clear();
    RunZoneClearing(WorkFilePath("Zones.TMP"));
    ASSERT_EQ(g_groups.size(), 2u);
    const std::vector<std::vector<TVectorRecord>> expected = {{source.begin(), source.begin() + 15},
                                                              {source.begin() + 15, source.end()}};
    for (size_t g = 0; g < 2; ++g) {
        SCOPED_TRACE(g);
        ASSERT_EQ(g_groups[g].size(), expected[g].size());
        for (size_t i = 0; i < expected[g].size(); ++i) {
            EXPECT_EQ(+g_groups[g][i].Op, +expected[g][i].Op);
            EXPECT_EQ(+g_groups[g][i].X, +expected[g][i].X);
            EXPECT_EQ(+g_groups[g][i].Y, +expected[g][i].Y);
        }
    }
    EXPECT_FALSE(test::PosixFileExists(Path("VekAR11.TMP")));
}

TEST_F(ContourClearingWorkspaceTest, EveryContourOfABigFileIsIndexed) {
    // One frame holding more islands than the old fixed index of 65,536 entries held: all
    // of them join the frame's group.
    std::vector<Contour> contours = {Square(0, 0, 400)};
    for (int i = 0; i < 70000; ++i)
        contours.push_back(Square(1.0f + static_cast<float>(i % 300), 1.0f + static_cast<float>(i / 300), 0.5f));
    WriteContours(Path("Many.TMP"), contours);
    ClearingStrategySeam = RecordGroup;
    g_groups.clear();
    g_clearedFiles.clear();
    RunZoneClearing(WorkFilePath("Many.TMP"));
    ASSERT_EQ(g_groups.size(), 1u);
    EXPECT_EQ(g_groups[0].size(), 5u * 70001u);
}

uint8_t AcceptForm(uint8_t, float& cosFlank) {
    cosFlank = 1.0f;
    return 8;
}

TEST_F(ContourClearingWorkspaceTest, Strategy7ClearsTheWholeFileAtOnceAnd3ZoneByZone) {
    WriteContours(Path(kReselectFile), {Square(0, 0, 30), Square(10, 10, 5), Square(40, 0, 30)});
    ProfileDepthFormSeam = AcceptForm;
    ClearingStrategySeam = RecordGroup;
    struct Case {
        int32_t strategy;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {7, {WorkFilePath(kActiveObjectsFile)}},
        {3, {WorkFilePath("VekAR11.TMP"), WorkFilePath("VekAR11.TMP")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strategy);
        SetStrategy(c.strategy);
        g_groups.clear();
        g_clearedFiles.clear();
        RunContourClearingFromWorkspace();
        EXPECT_EQ(g_clearedFiles, c.files);
        size_t records = 0;
        for (const auto& g : g_groups) records += g.size();
        EXPECT_EQ(records, 15u);
    }
}

TEST_F(ContourClearingWorkspaceTest, AnEmptyWorkspaceGivesMessage42AndAsksNothing) {
    WriteRecords(Path(kReselectFile), {});
    ProfileDepthFormSeam = AcceptForm;
    ClearingStrategySeam = RecordGroup;
    g_clearedFiles.clear();
    const size_t boxes = script::BoxesShown().size();
    script::PushBoxAnswer(platform::IDOK);
    RunContourClearingFromWorkspace();
    EXPECT_EQ(script::BoxesShown().size(), boxes + 1);
    EXPECT_TRUE(g_clearedFiles.empty());
}

}  // namespace
}  // namespace zevo
