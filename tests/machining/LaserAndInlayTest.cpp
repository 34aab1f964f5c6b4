// Laser hatching (710), the inlay clearing (713), the inlay shoulder and the offsets they
// share: the direction sets, the layer blocks they write, the objects put back, the
// retries of the inlay offset, the allowance pass, the shoulder panel's width limit, and
// the geometry checked with Shapely (hatch lines inside the beam offset, the inlay
// outline as an offset out and back).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "machining/HatchClearing.h"
#include "machining/InlayClearing.h"
#include "machining/InlayOffsets.h"
#include "machining/InlayShoulder.h"
#include "machining/LaserHatching.h"
#include "machining/SpecialCuttingRecord.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/HookRegistry.h"
#include "support/ContourFiles.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/MachiningFixture.h"
#include "support/ShapelyScripts.h"
#include "support/TestSupport.h"
#include "toolpath/OffsetResult.h"
#include "toolpath/OffsetWrappers.h"
#include "tooltable/ToolTable.h"

namespace zevo {
namespace {

namespace script = platform::script;

// The distance both ways between a path's points and a Shapely ring, each point measured
// to the other line (not only to its vertices).
constexpr const char* kPythonHausdorff = R"PY(
from shapely.geometry import Point, LineString
def hausdorff(points, ring):
    path = LineString(points)
    return max(max(ring.distance(Point(p)) for p in points),
               max(path.distance(Point(p)) for p in ring.coords))
)PY";
using test::Contour;
using test::ReadRecords;
using test::WriteContours;
using test::WriteRecords;

// An L with one inside corner: the corner a tool cannot reach from the inside.
const Contour kL = {{0, 0}, {30, 0}, {30, 10}, {12, 10}, {12, 25}, {0, 25}};

class LaserAndInlayTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpMachiningDialogs();
        script::MoveMouse(1000, 700);
        test::SetPlate(100, 100);
        for (int n = 0; n <= 3; ++n) WriteRecords(Path("Layer" + std::to_string(n) + ".TMP"), {});
        StoreToolRecord(test::EndMill(), 0);
        CurrentLayer = 0;
        CalcErrorCode = 0;
    }
    void TearDown() override {
        OffsetContoursWithRetryTestSeam = nullptr;
        RegisterAllHooks();
        test::ProgramFolderTest::TearDown();
    }

    static TCamJobRecord StoredJob() {
        TCamJobRecord job{};
        ReadParamSection(kMillingJobSection, &job, sizeof job);
        return job;
    }
    static void StoreJob(const TCamJobRecord& job) { WriteParamSection(kMillingJobSection, &job, sizeof job); }
    static THatchJobRecord StoredHatch() {
        THatchJobRecord h{};
        ReadParamSection(kHatchClearingSection, &h, sizeof h);
        return h;
    }
    static void StoreHatch(const THatchJobRecord& h) { WriteParamSection(kHatchClearingSection, &h, sizeof h); }

    void Pick(const std::vector<Contour>& contours) {
        WriteContours(Path(kActiveObjectsFile), contours);
        ActiveBufferInUse = 1;
    }
    std::vector<TVectorRecord> Layer(int n) const { return ReadRecords(Path("Layer" + std::to_string(n) + ".TMP")); }

    // The laser job into layer 2: line width, beam offset, inside (side 2), directions.
    static void StoreLaserJob(float lineWidth, float offset, uint8_t directions, char withContours,
                              char deleteSource = kJobNo) {
        TCamJobRecord job = StoredJob();
        job.LaserPen = 3;
        job.Layer = 2;
        job.Offset = offset;
        job.Side = 2;
        job.Direction = 1;
        job.RoundingAngle = 20;
        job.DeleteSource = deleteSource;
        job.LaserLineWidth = lineWidth;
        job.ToolIndex = 0;
        StoreJob(job);
        THatchJobRecord h = StoredHatch();
        h.WithContours = withContours;
        h.DirectionSet = directions;
        StoreHatch(h);
    }
    // The inlay clearing job into layer 2 with tool 0 (radius 1.5).
    static void StoreClearingJob(float allowance, int16_t method, float offset = 0) {
        TCamJobRecord job = StoredJob();
        job.ToolIndex = 0;
        job.Layer = 2;
        job.Offset = offset;
        job.Allowance = allowance;
        job.Side = 2;
        job.Direction = 1;
        job.RoundingAngle = 20;
        job.DeleteSource = kJobNo;
        job.SaveWithTool = kJobYes;
        job.ClearingMethod = method;
        job.Overlap = 20;
        job.HatchAngle = 0;
        StoreJob(job);
    }

    // The directions (degrees, 0 ... 180, rounded) of the two-point lines of records.
    static std::set<int> LineDirections(const std::vector<TVectorRecord>& records) {
        std::set<int> directions;
        for (size_t i = 1; i < records.size(); ++i) {
            if (records[i - 1].Op != op::ContourStart || records[i].Op != op::Point) continue;
            if (i + 1 < records.size() && records[i + 1].Op == op::Point) continue;  // a contour, not a line
            double a = std::atan2(records[i].Y - records[i - 1].Y, records[i].X - records[i - 1].X) * 180 / 3.14159265;
            while (a < -0.5) a += 180;
            while (a >= 179.5) a -= 180;
            directions.insert(static_cast<int>(std::lround(a)));
        }
        return directions;
    }
    static int32_t HeaderInt(const TVectorRecord& r) {
        int32_t value = 0;
        std::memcpy(&value, &r.Z, sizeof value);
        return value;
    }
    // The contours (op 11 with following points) of records; lines of two points skipped.
    static std::vector<Contour> ContoursOf(const std::vector<TVectorRecord>& records) {
        std::vector<Contour> out;
        for (const TVectorRecord& r : records) {
            if (r.Op == op::ContourStart) out.push_back({});
            if ((r.Op == op::ContourStart || r.Op == op::Point) && !out.empty()) out.back().push_back({r.X, r.Y});
        }
        std::vector<Contour> closed;
        for (const Contour& c : out)
            if (c.size() > 3) closed.push_back(c);
        return closed;
    }
};

// ---- Laser hatching ---------------------------------------------------------------------------

TEST_F(LaserAndInlayTest, DirectionSetsSpreadTheirAnglesOverHalfATurn) {
    struct Case {
        int set;
        std::vector<float> angles;
        const char* text;
    };
    const Case cases[] = {
        {1, {0}, "        0\xF8"},
        {2, {0, 90}, "    0\xF8/90\xF8"},
        {3, {0, 60, 120}, "0\xF8/60\xF8/120"},
        {4, {0, 45, 90, 135}, "0\xF8/45\xF8/90\xF8"},  // the text shows three of the four
        {5, {0, 36, 72, 108, 144}, "0\xF8/36\xF8/72\xF8"},
        {6, {0, 30, 60, 90, 120, 150}, "0\xF8/30\xF8/60\xF8"},
        {0, {}, "Fehler"},
        {7, {}, "Fehler"},
    };
    for (const Case& c : cases) {
        const std::vector<float> angles = LaserDirectionAngles(c.set);
        ASSERT_EQ(angles.size(), c.angles.size()) << c.set;
        for (size_t i = 0; i < angles.size(); ++i) EXPECT_NEAR(angles[i], c.angles[i], 1e-4) << c.set;
        EXPECT_EQ(LaserDirectionSetText(c.set), c.text) << c.set;
        EXPECT_LE(LaserDirectionSetText(c.set).size(), 10u);
    }
    test::UseMessagesOf("EN");
    EXPECT_EQ(LaserDirectionSetText(7), "Error");
    test::UseMessagesOf("DE");
}

// Direction set 5 on a picked square: the lines of the five directions behind a laser
// header (function 60, the pen as tool number), no contour path, the square back in the
// current layer, both sections stored as the form leaves them.
TEST_F(LaserAndInlayTest, DirectionSetFiveHatchesAtItsFiveAnglesBehindALaserHeader) {
    Pick({test::Square(10, 10, 20)});
    StoreLaserJob(0.5f, 0, 5, kJobNo);
    script::PressKey(platform::VK_F1);
    RunLaserHatching();

    const std::vector<TVectorRecord> layer = Layer(2);
    ASSERT_GT(layer.size(), 13u);
    EXPECT_EQ(layer[0].Op, op::ExtentsMin);
    EXPECT_FLOAT_EQ(+layer[9].X, 60.0f);
    EXPECT_FLOAT_EQ(+layer[11].Z, 3.0f);  // WSt = the laser pen
    EXPECT_EQ(HeaderInt(layer[3]), 2);   // the layer the block is in
    EXPECT_EQ(layer.back().Op, op::PathEnd);
    EXPECT_EQ(HeaderInt(layer[0]), static_cast<int32_t>(layer.size()));
    const std::vector<TVectorRecord> lines(layer.begin() + 12, layer.end() - 1);
    EXPECT_EQ(LineDirections(lines), (std::set<int>{0, 36, 72, 108, 144}));
    EXPECT_TRUE(ContoursOf(lines).empty());  // WithContours 'N'
    for (const TVectorRecord& r : lines) {
        EXPECT_GE(+r.X, 10.0f - 0.01f);
        EXPECT_LE(+r.X, 30.0f + 0.01f);
    }
    EXPECT_EQ(Layer(0).size(), 5u);  // the square put back
    EXPECT_EQ(ActiveBufferInUse, 0);
    const TCamJobRecord job = StoredJob();
    EXPECT_EQ(job.SaveWithTool, kJobYes);
    const THatchJobRecord h = StoredHatch();
    EXPECT_FLOAT_EQ(+h.Hatch.Spacing, 0.5f);
    EXPECT_FLOAT_EQ(+h.Hatch.Angle, 0.0f);
    EXPECT_EQ(+h.Hatch.BoxFromData, 1);
    EXPECT_EQ(+h.Hatch.LinkLines, 0);
    EXPECT_FALSE(FileExistsPlain(Path(kHatchSourceFile)));
    EXPECT_FALSE(FileExistsPlain(Path(kHatchLinesFile)));
    EXPECT_EQ(CalcErrorCode, 0);
}

// With nothing picked the whole current layer is hatched; whether the source is kept or
// not, the layer it came from keeps exactly its own records (it is never appended to
// itself). A cancelled form writes nothing.
TEST_F(LaserAndInlayTest, WithNothingPickedTheSourceLayerIsNeverAppendedToItself) {
    for (const char deleteSource : {kJobNo, kJobYes}) {
        WriteContours(Path("Layer0.TMP"), {test::Square(10, 10, 20)});
        WriteRecords(Path("Layer2.TMP"), {});
        ActiveBufferInUse = 0;
        StoreLaserJob(0.5f, 0, 1, kJobYes, deleteSource);
        script::PressKey(platform::VK_F1);
        RunLaserHatching();
        EXPECT_EQ(Layer(0).size(), 5u) << deleteSource;
        EXPECT_EQ(LayerRecordCount[0], 5) << deleteSource;
        EXPECT_GT(Layer(2).size(), 13u) << deleteSource;
        EXPECT_EQ(ReadRecords(Path(kParkingFile)).size(), 0u);
        EXPECT_EQ(ActiveBufferInUse, 0);
    }
    WriteRecords(Path("Layer2.TMP"), {});
    Pick({test::Square(10, 10, 20)});
    script::TypeChar(27);
    RunLaserHatching();
    EXPECT_TRUE(Layer(2).empty());
}

// The form always sets "save with tool", but a stored tool index of -1 writes the lines
// without a header; an offset of 0 writes the oriented contours unchanged as the path.
TEST_F(LaserAndInlayTest, WithoutAToolIndexTheLinesGoInWithoutHeader) {
    Pick({test::Square(10, 10, 20)});
    StoreLaserJob(0.5f, 0, 1, kJobYes);
    TCamJobRecord job = StoredJob();
    job.ToolIndex = -1;
    job.SaveWithTool = kJobNo;
    StoreJob(job);
    script::PressKey(platform::VK_F1);
    RunLaserHatching();
    const std::vector<TVectorRecord> layer = Layer(2);
    ASSERT_FALSE(layer.empty());
    EXPECT_EQ(layer.front().Op, op::ContourStart);
    EXPECT_NE(layer.back().Op, op::PathEnd);
    EXPECT_EQ(StoredJob().SaveWithTool, kJobYes);
    EXPECT_EQ(LineDirections(layer), (std::set<int>{0}));
    const std::vector<Contour> contours = ContoursOf(layer);
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_NEAR(std::fabs(test::SignedArea(contours[0])), 400.0, 1e-3);
}

// The beam offset of 0.05 inside the L and the lines of all six directions: the contour
// path matches Shapely's buffer(-0.05) and every line lies inside it.
TEST_F(LaserAndInlayTest, LaserLinesOfEveryDirectionLieInsideTheBeamOffsetContour) {
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import shapely"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython() << " without shapely: " << probe.output;
    Pick({kL});
    StoreLaserJob(0.4f, 0.05f, 6, kJobYes);
    script::PressKey(platform::VK_F1);
    RunLaserHatching();
    const std::vector<TVectorRecord> layer = Layer(2);
    ASSERT_GT(layer.size(), 13u);
    WriteRecords(Path("block.TMP"), std::vector<TVectorRecord>(layer.begin() + 12, layer.end() - 1));
    EXPECT_EQ(LineDirections(ReadRecords(Path("block.TMP"))), (std::set<int>{0, 30, 60, 90, 120, 150}));

    test::WriteFileText(Path("check.py"), std::string(test::kPythonContourReader) + kPythonHausdorff + R"PY(
from shapely.geometry import Polygon, LineString
drawn = Polygon([(0, 0), (30, 0), (30, 10), (12, 10), (12, 25), (0, 25)])
beam = drawn.buffer(-0.05, 64)
parts = contours(sys.argv[1])
rings = [p for p in parts if len(p) > 3]
lines = [p for p in parts if len(p) == 2]
assert len(rings) == 1, 'contour paths: %d' % len(rings)
h = hausdorff(rings[0], beam.exterior)
assert h < 0.01, 'beam offset off by %f' % h
assert len(lines) > 100, 'lines: %d' % len(lines)
inside = Polygon(rings[0]).buffer(0.002)
bad = [l for l in lines if not inside.contains(LineString(l))]
assert not bad, '%d lines leave the contour, first %s' % (len(bad), bad[0])
print('ok')
)PY");
    const test::ToolRun run = test::RunTool({test::SystemPython(), Path("check.py"), Path("block.TMP")});
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

// ---- The inlay offsets ------------------------------------------------------------------------

struct TRetryCall {
    float to, from;
};
std::vector<TRetryCall> g_retries;
int g_failures = 0;

void FailingRetry(const std::string&, const std::string&, uint8_t, float to, float from, uint16_t) {
    g_retries.push_back({to, from});
    CalcErrorCode = static_cast<int32_t>(g_retries.size()) <= g_failures ? 103 : 0;
}

// A 103 of the connection tries again with a larger engine distance, a smaller rounding
// angle, at most three tries; the last 103 stays.
TEST_F(LaserAndInlayTest, AnOffsetThatWillNotCloseIsTriedThreeTimesUnderLooserSettings) {
    WriteContours(Path(kActiveObjectsFile), {test::Square(10, 10, 20)});
    OffsetContoursWithRetryTestSeam = FailingRetry;
    struct Case {
        int failures;
        size_t tries;
        int32_t error;
        float angle;  // the rounding angle params keep
    };
    const float x = 2.0f;
    const float first = OffsetTolerance(PlateRect, x);
    const Case cases[] = {{0, 1, 0, 90}, {1, 2, 0, 45}, {2, 3, 0, 44}, {5, 3, 103, 44}};
    for (const Case& c : cases) {
        g_retries.clear();
        g_failures = c.failures;
        TSpecialCuttingRecord params{};
        ReadSpecialCuttingRecord(params);
        params.AutoCorrA2 = 90;
        CalcErrorCode = 0;
        OffsetWithRetries(Path(kActiveObjectsFile), Path("out.TMP"), params, x);
        EXPECT_EQ(CalcErrorCode, c.error) << c.failures;
        ASSERT_EQ(g_retries.size(), c.tries) << c.failures;
        EXPECT_FLOAT_EQ(+params.AutoCorrA2, c.angle) << c.failures;
        const float wanted[3] = {first, first * 1.1f, x * 1.001f};
        for (size_t i = 0; i < g_retries.size(); ++i) {
            EXPECT_FLOAT_EQ(g_retries[i].to, wanted[i]) << c.failures << " try " << i;
            EXPECT_FLOAT_EQ(g_retries[i].from, x);
        }
    }
}

// ---- The inlay clearing -----------------------------------------------------------------------

// An allowance of 0.99 % adds no pass; 1.0 % adds one 1 % of the radius further from the
// final outline, written before it. Clearing method 4: outlines only.
TEST_F(LaserAndInlayTest, AnAllowanceAddsAPassFromOnePercentOn) {
    const double r = 1.5;
    for (const float allowance : {0.99f, 1.0f}) {
        WriteRecords(Path("Layer2.TMP"), {});
        Pick({test::Square(10, 10, 30)});
        StoreClearingJob(allowance, 4);
        script::PressKey(platform::VK_F1);
        RunInlayClearing();
        const std::vector<TVectorRecord> layer = Layer(2);
        ASSERT_GT(layer.size(), 13u) << allowance;
        EXPECT_FLOAT_EQ(+layer[9].X, 50.0f);
        const std::vector<Contour> outlines =
            ContoursOf(std::vector<TVectorRecord>(layer.begin() + 12, layer.end() - 1));
        ASSERT_EQ(outlines.size(), allowance < 1.0f ? 1u : 2u) << allowance;
        // The final outline is the square inset by the radius (the tool path of the pocket).
        const double side = std::sqrt(std::fabs(test::SignedArea(outlines.back())));
        EXPECT_NEAR(side, 30 - 2 * r, 0.02) << allowance;
        if (outlines.size() == 2) {
            const double first = std::sqrt(std::fabs(test::SignedArea(outlines[0])));
            EXPECT_NEAR(first, 30 - 2 * (r + 0.01 * r), 0.005);
        }
        EXPECT_EQ(Layer(0).size(), 5u) << allowance;  // the square back in its layer
        WriteRecords(Path("Layer0.TMP"), {});
    }
}

// Each clearing method inside the outline of a 30 mm square (tool radius 1.5): every cut
// lies within the outline, the outline comes last, the area is cleared to its middle;
// method 4 writes the outline alone. Rings with an allowance still end with the final
// outline made from the drawn contours (kept aside while the rings are made).
TEST_F(LaserAndInlayTest, EveryClearingMethodStaysInsideTheOutlineThatEndsTheBlock) {
    struct Case {
        int16_t method;
        bool clears;
        float allowance;
    };
    for (const Case c : {Case{1, true, 0}, Case{2, true, 0}, Case{3, true, 0}, Case{4, false, 0}, Case{3, true, 20}}) {
        WriteRecords(Path("Layer2.TMP"), {});
        WriteRecords(Path("Layer0.TMP"), {});
        Pick({test::Square(10, 10, 30)});
        StoreClearingJob(c.allowance, c.method);
        script::PressKey(platform::VK_F1);
        RunInlayClearing();
        const std::vector<TVectorRecord> layer = Layer(2);
        ASSERT_GT(layer.size(), 13u) << c.method;
        EXPECT_FALSE(FileExistsPlain(Path(kDoublePathsSourceFile)));
        const std::vector<TVectorRecord> block(layer.begin() + 12, layer.end() - 1);
        double nearestToMiddle = 1e9;  // of the cut stretches
        for (size_t i = 0; i < block.size(); ++i) {
            const TVectorRecord& r = block[i];
            if (r.Op != op::ContourStart && r.Op != op::Point) continue;
            EXPECT_GE(+r.X, 11.5f - 0.02f) << c.method;
            EXPECT_LE(+r.X, 38.5f + 0.02f) << c.method;
            EXPECT_GE(+r.Y, 11.5f - 0.02f) << c.method;
            EXPECT_LE(+r.Y, 38.5f + 0.02f) << c.method;
            if (r.Op != op::Point || i == 0) continue;
            const double ax = block[i - 1].X, ay = block[i - 1].Y, bx = r.X, by = r.Y;
            const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
            const double t = len2 > 0 ? std::clamp(((25 - ax) * dx + (25 - ay) * dy) / len2, 0.0, 1.0) : 0.0;
            nearestToMiddle = std::min(nearestToMiddle, std::hypot(ax + t * dx - 25, ay + t * dy - 25));
        }
        // The last contour is the outline, the square inset by the radius.
        size_t start = block.size();
        while (start > 0 && block[start - 1].Op != op::ContourStart) --start;
        ASSERT_GT(start, 0u) << c.method;
        const std::vector<TVectorRecord> last(block.begin() + static_cast<long>(start) - 1, block.end());
        ASSERT_EQ(ContoursOf(last).size(), 1u) << c.method;
        EXPECT_NEAR(std::sqrt(std::fabs(test::SignedArea(ContoursOf(last)[0]))), 27.0, 0.02) << c.method;
        if (c.clears) {
            EXPECT_GT(block.size(), last.size() + 4) << c.method;
            EXPECT_LT(nearestToMiddle, 2.4) << c.method;
        } else {
            EXPECT_EQ(block.size(), last.size()) << c.method;
        }
    }
}

// With nothing picked the current layer is machined and stays as it was; a tool too
// small for the offset (FrS + Offset <= 0.001) writes nothing.
TEST_F(LaserAndInlayTest, InlayClearingPutsBackOnlyPickedObjects) {
    WriteContours(Path("Layer0.TMP"), {test::Square(10, 10, 30)});
    ActiveBufferInUse = 0;
    StoreClearingJob(0, 1);
    script::PressKey(platform::VK_F1);
    RunInlayClearing();
    EXPECT_EQ(Layer(0).size(), 5u);
    EXPECT_GT(Layer(2).size(), 20u);  // outline and hatch lines
    EXPECT_EQ(ActiveBufferInUse, 0);

    WriteRecords(Path("Layer2.TMP"), {});
    Pick({test::Square(10, 10, 30)});
    StoreClearingJob(0, 1, -1.5f);
    script::PressKey(platform::VK_F1);
    RunInlayClearing();
    EXPECT_TRUE(Layer(2).size() <= 13u);  // at most the empty block
    EXPECT_EQ(Layer(0).size(), 10u);      // the picked square back
    EXPECT_EQ(CalcErrorCode, 0);
}

// The inlay outline of the L: the offset out by the radius and back by twice the radius
// rounds the inside corner, as Shapely's buffer(r) then buffer(-2r) does.
TEST_F(LaserAndInlayTest, TheInlayOutlineIsShapelysBufferOutThenTwiceTheRadiusBack) {
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import shapely"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython() << " without shapely: " << probe.output;
    Pick({kL});
    StoreClearingJob(0, 4);
    TCamJobRecord job = StoredJob();
    job.RoundingAngle = 5;  // arcs of 5 degree steps: within 0.003 of the true arc
    StoreJob(job);
    script::PressKey(platform::VK_F1);
    RunInlayClearing();
    const std::vector<TVectorRecord> layer = Layer(2);
    ASSERT_GT(layer.size(), 13u);
    WriteRecords(Path("block.TMP"), std::vector<TVectorRecord>(layer.begin() + 12, layer.end() - 1));
    test::WriteFileText(Path("check.py"), std::string(test::kPythonContourReader) + kPythonHausdorff + R"PY(
from shapely.geometry import Polygon, LineString
drawn = Polygon([(0, 0), (30, 0), (30, 10), (12, 10), (12, 25), (0, 25)])
r = 1.5
want = drawn.buffer(r, 64).buffer(-2 * r, 64)
rings = [p for p in contours(sys.argv[1]) if len(p) > 3]
assert len(rings) == 1, 'outlines: %d' % len(rings)
h = hausdorff(rings[0], want.exterior)
assert h < 0.03, 'outline off by %f' % h
# The inside corner is rounded: the outline stays a radius clear of (12, 10).
plain = drawn.buffer(-r, join_style=2)
assert hausdorff(list(plain.exterior.coords), want.exterior) > 0.3
print('ok')
)PY");
    const test::ToolRun run = test::RunTool({test::SystemPython(), Path("check.py"), Path("block.TMP")});
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

// ---- The inlay shoulder -----------------------------------------------------------------------

// Choosing a second tool of tip radius 1.0 in the panel cuts a shoulder width of 2.5 to
// 1.999; OK stores it.
TEST_F(LaserAndInlayTest, ASecondToolOfRadiusOneCutsTheShoulderWidthTo1999) {
    TToolRecord narrow = test::EndMill(1.0f, 0, 1.0f);
    StoreToolRecord(narrow, 1);
    TCamJobRecord job = StoredJob();
    job.ToolIndex = 0;
    job.InlayToolIndex = 0;
    job.InlayWidth = 2.5f;
    job.InlayDepth = 1.0f;
    StoreJob(job);
    EXPECT_FLOAT_EQ(MaxInlayWidth(narrow), 1.999f);
    for (int row = 1; row <= 3; ++row) script::TypeChar(13);  // Enter: on to row 4, the second tool
    script::PressKey(platform::VK_PRIOR);      // the next tool
    script::Click(script::Button::Left, 539, 63);  // OK
    TToolRecord first{}, second{};
    uint8_t exitCode = 0;
    AskInlayShoulderParams(job, first, second, exitCode);
    EXPECT_EQ(exitCode, 8);
    const TCamJobRecord stored = StoredJob();
    EXPECT_EQ(+stored.InlayToolIndex, 1);
    EXPECT_FLOAT_EQ(+stored.InlayWidth, 1.999f);
    EXPECT_FLOAT_EQ(+second.FrS, 1.0f);
}

// A shoulder as deep as the first tool cuts is refused with the warning; without a
// shoulder width only the first tool's block is written, with one each tool's block goes
// to its own layer and its header carries that layer.
TEST_F(LaserAndInlayTest, ShoulderBlocksGoToTheirOwnLayers) {
    StoreToolRecord(test::EndMill(1.0f, 0, 1.0f), 1);
    struct Case {
        const char* name;
        float width, depth;
        bool refused;
        bool second;
    };
    const Case cases[] = {{"no shoulder", 0, 0, false, false},
                          {"shoulder", 1.5f, 1.0f, false, true},
                          {"too deep", 1.5f, 2.0f, true, false}};
    for (const Case& c : cases) {
        WriteRecords(Path("Layer2.TMP"), {});
        WriteRecords(Path("Layer3.TMP"), {});
        WriteRecords(Path("Layer0.TMP"), {});
        Pick({test::Square(10, 10, 30)});
        TCamJobRecord job = StoredJob();
        job.ToolIndex = 0;
        job.Layer = 2;
        job.InlayToolIndex = 1;
        job.InlayLayer = 3;
        job.InlayWidth = c.width;
        job.InlayDepth = c.depth;
        job.Offset = 0;
        job.Side = 2;
        job.Direction = 1;
        job.RoundingAngle = 20;
        job.Allowance = 0;
        job.InlayVariant = 1;
        job.SaveWithTool = kJobYes;
        StoreJob(job);
        const size_t boxes = script::BoxesShown().size();
        if (c.refused) script::PushBoxAnswer(platform::IDOK);
        script::Click(script::Button::Left, 539, 63);  // OK
        RunInlayShoulder();
        EXPECT_EQ(script::BoxesShown().size(), boxes + (c.refused ? 1 : 0)) << c.name;
        const std::vector<TVectorRecord> first = Layer(2), second = Layer(3);
        if (c.refused) {
            EXPECT_TRUE(first.empty()) << c.name;
            EXPECT_TRUE(second.empty()) << c.name;
            continue;
        }
        ASSERT_GT(first.size(), 13u) << c.name;
        EXPECT_EQ(HeaderInt(first[3]), 2) << c.name;
        EXPECT_FLOAT_EQ(+first[9].X, 50.0f);
        EXPECT_EQ(first.back().Op, op::PathEnd);
        EXPECT_EQ(ContoursOf(first).size(), 1u) << c.name;
        EXPECT_EQ(Layer(0).size(), 5u) << c.name;  // the square back
        if (!c.second) {
            EXPECT_TRUE(second.empty()) << c.name;
            continue;
        }
        ASSERT_GT(second.size(), 13u) << c.name;
        EXPECT_EQ(HeaderInt(second[3]), 3) << c.name;
        EXPECT_FLOAT_EQ(+second[10].Y, 1.0f);  // FEt = the shoulder depth
        EXPECT_EQ(second.back().Op, op::PathEnd);
    }
}

// Closing the inlay menu does nothing; its first item runs the shoulder, whose panel,
// accepted, writes the first tool's block into layer 2.
TEST_F(LaserAndInlayTest, TheInlayMenuRunsTheShoulderFromItsFirstItem) {
    Pick({test::Square(10, 10, 30)});
    script::MoveMouse(400, 300);  // the menu opens 32 pixels above, its first item at y 296
    script::TypeChar(27);
    RunInlayMenu();
    EXPECT_TRUE(Layer(2).empty());
    EXPECT_EQ(ActiveBufferInUse, 1);

    TCamJobRecord job = StoredJob();
    job.ToolIndex = 0;
    job.Layer = 2;
    job.InlayWidth = 0;
    job.InlayDepth = 0;
    job.Side = 2;
    job.SaveWithTool = kJobYes;
    StoreJob(job);
    script::MoveMouse(440, 306);
    script::TypeChar(13);  // Enter on item 1
    script::Click(script::Button::Left, 539, 63);  // the panel's OK
    RunInlayMenu();
    const std::vector<TVectorRecord> layer = Layer(2);
    ASSERT_GT(layer.size(), 13u);
    EXPECT_FLOAT_EQ(+layer[9].X, 50.0f);
    EXPECT_EQ(Layer(0).size(), 5u);
}

}  // namespace
}  // namespace zevo
