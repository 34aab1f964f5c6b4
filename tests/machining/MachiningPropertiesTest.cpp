// Machining properties: the operations run on active objects with their dialog confirmed
// by the scripted user, the paths they leave in the layer measured against the drawn
// contour (break-outs: the roughing passes and the finishing contour at their distances
// and depths), the drilled holes compared with the built drilling routine, and the
// object helpers on small files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/MachiningSections.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "machining/MachiningProperties.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/ExternalTool.h"
#include "support/FeatureParamsFixture.h"
#include "support/VectorFiles.h"
#include "toolpath/DrillCycles.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr float kDepth = 3.0f;

class MachiningPropertiesTest : public test::FeatureParamsFixture {
protected:
    void SetUp() override {
        FeatureParamsFixture::SetUp();
        MaxLayer = 15;
        CurrentLayer = 0;
        TToolRecord tool{};
        InitToolRecord(tool, 1);
        tool.FEt = kDepth;
        tool.STi = 1.0f;
        tool.FrS = 2.0f;
        tool.SnR = 2.0f;
        tool.Sof = 10.0f;
        tool.VXY = 1.0f;
        tool.EVZ = 1.0f;
        tool.WSt = 1;
        StoreToolRecord(tool, 2);
        TMachiningProperties props = test::Section35();
        props.Value20 = 2;
        props.Value22 = 3;
        props.Byte36 = 1;
        props.Value43 = 1;
        props.Value39 = 100.0f;
        props.Values0[3] = 4.0f;  // hole diameter: the tool's
        WriteParamSection(kMachiningPropertySection, &props, sizeof props);
    }

    void Activate(const std::vector<TVectorRecord>& records) {
        test::WriteRecordFile(Folder() + kActiveObjectsFile, records);
        ActiveBufferInUse = 1;
    }

    // Runs an item with its dialog confirmed as it stands.
    void RunConfirmed(int16_t item) {
        test::QueueStages({test::Key(platform::VK_F1)});
        RunMachiningPropertyItem(item);
        test::FinishStages();
    }

    // The path of the layer's one block (header and end record left out).
    std::vector<TVectorRecord> LayerPath() {
        const auto layer = test::ReadRecordFile(Folder() + "Layer3.TMP");
        EXPECT_GT(layer.size(), 13u);
        if (layer.size() <= 13) return {};
        EXPECT_FLOAT_EQ(layer[9].X, 70.0f);
        EXPECT_EQ(layer.back().Op, op::PathEnd);
        return {layer.begin() + 12, layer.end() - 1};
    }
};

// Distance of a point outside the square 0..20 from it.
double OutsideDistance(double x, double y) {
    const double dx = std::max({0.0 - x, 0.0, x - 20.0});
    const double dy = std::max({0.0 - y, 0.0, y - 20.0});
    return std::hypot(dx, dy);
}

TEST_F(MachiningPropertiesTest, BreakOutOutsideRoughsFurtherOutThenFinishesAtTheToolRadius) {
    Activate(test::SquareContour(0, 0, 20));
    RunConfirmed(2);
    const auto path = LayerPath();
    ASSERT_FALSE(path.empty());
    double deepestRough = 0;
    int finishing = 0, roughing = 0;
    // The corners are rounded by chords of at most 20 degrees, whose points may stand a
    // little off the arc: 0.04 mm covers them.
    for (const TVectorRecord& r : path) {
        if (r.Op != op::Point3D) continue;
        const double x = r.X, y = r.Y, z = r.Z;
        const double d = OutsideDistance(x, y);
        if (z > kDepth * 0.9 + 0.001) {
            EXPECT_NEAR(d, 2.0, 0.04) << x << " " << y << " " << z;
            EXPECT_NEAR(z, kDepth, 1e-5);
            ++finishing;
        } else {
            EXPECT_NEAR(d, 2.2, 0.04) << x << " " << y << " " << z;
            deepestRough = std::max(deepestRough, z);
            ++roughing;
        }
    }
    EXPECT_GT(roughing, 4);
    EXPECT_GT(finishing, 4);
    EXPECT_NEAR(deepestRough, kDepth * 0.9, 1e-4);
    // The drawn square is back in the current layer and nothing stays active.
    test::ExpectRecordsNear(test::ReadRecordFile(Folder() + "Layer0.TMP"), test::SquareContour(0, 0, 20), 0);
    EXPECT_EQ(ActiveBufferInUse, 0);
}

TEST_F(MachiningPropertiesTest, AHoleAsWideAsTheToolIsAPlungeWithoutFeedRecords) {
    Activate({{op::ContourStart, 5, 7, 0}, {op::Point, 5, 7, 0}});
    RunConfirmed(5);
    const auto path = LayerPath();
    ASSERT_FALSE(path.empty());
    for (const TVectorRecord& r : path) {
        const float x = r.X, y = r.Y;
        EXPECT_NE(r.Op, 156);
        EXPECT_FLOAT_EQ(x, 5.0f);
        EXPECT_FLOAT_EQ(y, 7.0f);
    }
    float deepest = 0;
    for (const TVectorRecord& r : path) deepest = std::max(deepest, float{r.Z});
    EXPECT_NEAR(deepest, kDepth, 1e-5);
}

TEST_F(MachiningPropertiesTest, SeveralPointsAreDrilledBehindOneHeader) {
    Activate({{op::ContourStart, 5, 7, 0}, {op::Point, 5, 7, 0}, {op::ContourStart, 15, 7, 0}, {op::Point, 15, 7, 0},
              {op::ContourStart, 25, 9, 0}, {op::Point, 25, 9, 0}});
    RunConfirmed(5);
    const auto path = LayerPath();
    std::vector<std::pair<float, float>> starts;
    for (const TVectorRecord& r : path)
        if (r.Op == op::ContourStart) starts.emplace_back(float{r.X}, float{r.Y});
    EXPECT_EQ(starts, (std::vector<std::pair<float, float>>{{5, 7}, {15, 7}, {25, 9}}));
}

TEST_F(MachiningPropertiesTest, ARefusedOffsetWritesNothing) {
    // An open path is no closed contour: the break-out is refused (message 1289 as an
    // error) and no stale offset is machined.
    test::WriteRecordFile(Folder() + kFeatureOffsetFile, test::SquareContour(50, 50, 5));
    Activate({{op::ContourStart, 0, 0, 0}, {op::Point, 20, 0, 0}, {op::Point, 20, 20, 0}, {op::Point, 0, 30, 0}});
    script::PushBoxAnswer(platform::IDOK);
    script::PushBoxAnswer(platform::IDOK);
    test::QueueStages({test::Key(platform::VK_F1)});
    EXPECT_FALSE(OffsetSingleContour(Folder() + kActiveObjectsFile, 2.0f));
    test::FinishStages();
    EXPECT_TRUE(test::ReadRecordFile(Folder() + kFeatureOffsetFile).empty());
}

// Break-outs without allowance: every point of the path lies on Shapely's buffer of the
// drawn L at the tool radius (outside) or at minus it (inside), and the buffer's outline
// lies on the path, within 0.03 mm both ways (the corners are chords of 20 degrees).
TEST_F(MachiningPropertiesTest, BreakOutContoursMatchShapelysBufferAtTheToolRadius) {
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import shapely"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython() << " has no Shapely (python3-shapely): " << probe.output;
    TToolRecord tool{};
    GetToolRecord(tool, 2);
    tool.Sof = 0;
    StoreToolRecord(tool, 2);
    const std::vector<TVectorRecord> l = {{op::ContourStart, 0, 0, 0}, {op::Point, 30, 0, 0}, {op::Point, 30, 10, 0},
                                          {op::Point, 12, 10, 0},      {op::Point, 12, 25, 0}, {op::Point, 0, 25, 0},
                                          {op::Point, 0, 0, 0}};
    std::string cases;
    for (int16_t item : {1, 2}) {
        CreateEmptyFile(Folder() + "Layer3.TMP");
        Activate(l);
        RunConfirmed(item);
        std::string points;
        for (const TVectorRecord& r : LayerPath())
            if (r.Op == op::Point3D) points += std::to_string(r.X) + " " + std::to_string(r.Y) + "\n";
        const std::string name = Folder() + "path" + std::to_string(item) + ".txt";
        test::WriteFileText(name, points);
        cases += name + (item == 2 ? " 2.0\n" : " -2.0\n");
    }
    test::WriteFileText(Folder() + "cases.txt", cases);
    test::WriteFileText(Folder() + "check.py", R"PY(
import sys
from shapely.geometry import Point, Polygon, LineString
drawn = Polygon([(0, 0), (30, 0), (30, 10), (12, 10), (12, 25), (0, 25)])
faults = 0
for line in open(sys.argv[1]):
    name, d = line.split()
    want = drawn.buffer(float(d), 64).exterior
    pts = [tuple(map(float, l.split())) for l in open(name) if l.strip()]
    if len(pts) < 4:
        print('%s: %d points' % (name, len(pts)))
        faults += 1
        continue
    path = LineString(pts)
    h = max(max(want.distance(Point(p)) for p in pts),
            max(path.distance(Point(p)) for p in want.coords))
    if h > 0.03:
        print('%s: Hausdorff %.4f' % (name, h))
        faults += 1
sys.exit(1 if faults else 0)
)PY");
    const test::ToolRun check = test::RunTool({test::SystemPython(), Folder() + "check.py", Folder() + "cases.txt"});
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

// The pocket of the L (tool radius 2): every stretch cut at depth lies inside Shapely's
// buffer(-2) of the drawn contour, and the cuts reach its far corners.
TEST_F(MachiningPropertiesTest, PocketLinesLieInsideShapelysBufferAtTheToolRadius) {
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import shapely"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython() << " has no Shapely (python3-shapely): " << probe.output;
    const std::vector<TVectorRecord> l = {{op::ContourStart, 0, 0, 0}, {op::Point, 30, 0, 0}, {op::Point, 30, 10, 0},
                                          {op::Point, 12, 10, 0},      {op::Point, 12, 25, 0}, {op::Point, 0, 25, 0},
                                          {op::Point, 0, 0, 0}};
    CreateEmptyFile(Folder() + "Layer3.TMP");
    Activate(l);
    RunConfirmed(3);
    // One stretch per line: the points cut at depth in a row, a blank line between two.
    std::string stretches;
    for (const TVectorRecord& r : LayerPath()) {
        if (r.Op == op::Point3D && r.Z > 0.001f)
            stretches += std::to_string(r.X) + " " + std::to_string(r.Y) + "\n";
        else
            stretches += "\n";
    }
    test::WriteFileText(Folder() + "pocket.txt", stretches);
    test::WriteFileText(Folder() + "check.py", R"PY(
import sys
from shapely.geometry import Polygon, LineString, Point
drawn = Polygon([(0, 0), (30, 0), (30, 10), (12, 10), (12, 25), (0, 25)])
inner = drawn.buffer(-2.0, 64)
allowed = inner.buffer(0.03)
stretches, current = [], []
for line in open(sys.argv[1]):
    if line.strip():
        current.append(tuple(map(float, line.split())))
    elif current:
        stretches.append(current)
        current = []
if current:
    stretches.append(current)
bad = 0
for s in stretches:
    geom = Point(s[0]) if len(s) == 1 else LineString(s)
    if not allowed.contains(geom):
        print('leaves the pocket: %s' % (s[:3],))
        bad += 1
cut = [p for s in stretches for p in s]
assert len(cut) > 10, 'cut points: %d' % len(cut)
far = max(min(Point(p).distance(Point(c)) for p in cut) for c in [(28, 2), (2, 23), (2, 2)])
if far > 0.1:
    print('a corner of the pocket is left: %.3f' % far)
    bad += 1
sys.exit(1 if bad else 0)
)PY");
    const test::ToolRun check = test::RunTool({test::SystemPython(), Folder() + "check.py", Folder() + "pocket.txt"});
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

// Pocket, milling along the path, the two helical drillings and the countersink on small
// objects: each leaves one block whose cutting points lie where the operation cuts and
// reach the full depth (tool radius 2, Sof 10, depth 3; hole 10 mm, countersink 14 mm).
TEST_F(MachiningPropertiesTest, EachOperationCutsWhereItShould) {
    TMachiningProperties props = test::Section35();
    props.Values0[3] = 10.0f;  // hole diameter
    props.Values0[1] = 14.0f;  // countersink diameter
    props.Values0[0] = 0.5f;   // counterbore depth
    props.Values0[4] = 1.0f;   // helix pitch
    WriteParamSection(kMachiningPropertySection, &props, sizeof props);
    const std::vector<TVectorRecord> point = {{op::ContourStart, 40, 40, 0}, {op::Point, 40, 40, 0}};
    const std::vector<TVectorRecord> open = {{op::ContourStart, 0, 0, 0}, {op::Point, 30, 0, 0},
                                             {op::Point, 30, 20, 0}};
    struct Case {
        const char* name;
        int16_t item;
        std::vector<TVectorRecord> objects;
        double minDistance, maxDistance;  // of the cutting points from the reference
        bool fromCentre;                  // reference: the point (40, 40), else the drawn objects
    };
    const Case cases[] = {
        {"pocket inside the square", 3, test::SquareContour(0, 0, 20), 0.0, 10.0, false},
        {"milling along the path", 4, open, 0.0, 0.001, false},
        {"helical drilling, helix", 6, point, 2.999, 3.001, true},
        {"helical drilling, spiral", 7, point, 0.0, 3.001, true},
        {"countersink", 8, point, 0.0, 5.001, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateEmptyFile(Folder() + "Layer3.TMP");
        Activate(c.objects);
        RunConfirmed(c.item);
        const auto path = LayerPath();
        float deepest = 0;
        int cutting = 0;
        for (const TVectorRecord& r : path) {
            if (r.Op != op::Point3D) continue;
            const double x = r.X, y = r.Y;
            deepest = std::max(deepest, float{r.Z});
            if (r.Z < 0.001f) continue;  // points at the top (the helix's start)
            ++cutting;
            double d = 0;
            if (c.fromCentre) {
                d = std::hypot(x - 40, y - 40);
                if (c.item == 6 && d < 0.001) continue;  // the plunge at the centre after the helix
            } else if (c.item == 4) {
                d = std::min(std::fabs(y) + std::max(0.0, x - 30), std::fabs(x - 30) + std::max(0.0, -y));
            } else {
                d = std::min({x, y, 20 - x, 20 - y});  // inside the square: distance to its edge
                EXPECT_GE(d, 1.99) << x << " " << y;
                continue;
            }
            EXPECT_GE(d, c.minDistance) << x << " " << y;
            EXPECT_LE(d, c.maxDistance) << x << " " << y;
        }
        EXPECT_GT(cutting, 2);
        // The spiral primitive steps its depth in 2-degree pieces of the pitch and stops
        // at the last step that does not pass the depth.
        EXPECT_NEAR(deepest, kDepth, c.item == 7 ? 0.01 : 1e-4);
        EXPECT_EQ(ActiveBufferInUse, 0);
    }
}

struct CentreCase {
    const char* name;
    std::vector<TVectorRecord> records;
    TVectorRecord centre;
};

TEST_F(MachiningPropertiesTest, SingleObjectCentres) {
    const CentreCase cases[] = {
        {"a point", {{op::ContourStart, 3, 4, 0}, {op::Point, 3.0005f, 4, 0}}, {op::Point, 3, 4, 0}},
        {"two points apart", {{op::ContourStart, 0, 0, 0}, {op::Point, 4, 2, 0}}, {op::Point3D, 2, 1, 1.5f}},
        {"a square", test::SquareContour(10, 10, 8), {op::Point3D, 14, 14, 4}},
    };
    for (const CentreCase& c : cases) {
        SCOPED_TRACE(c.name);
        Activate(c.records);
        TVectorRecord centre{};
        GetSingleObjectCentre(Folder() + kActiveObjectsFile, centre);
        test::ExpectRecordsNear({centre}, {c.centre}, 1e-4);
    }
}

TEST_F(MachiningPropertiesTest, ObjectsAreWalkedOneByOne) {
    const std::vector<TVectorRecord> records = {{op::ContourStart, 0, 0, 0}, {op::Point, 4, 2, 0},
                                                {op::PenChange, 9, 9, 9},   {op::ContourStart, 10, 10, 0},
                                                {op::Point, 12, 10, 0},     {op::Point, 12, 14, 0}};
    test::WriteRecordFile(Folder() + "objects.TMP", records);
    int32_t position = 0;
    TVectorRecord c{};
    GetNextObjectCentre(Folder() + "objects.TMP", position, c);
    test::ExpectRecordsNear({c}, {{op::Point, 2, 1, 0}}, 1e-5);
    EXPECT_EQ(position, 3);
    int32_t count = 0;
    ExtractNextObject(Folder() + "objects.TMP", Folder() + "one.TMP", position, count);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(count, 3);
    test::ExpectRecordsNear(test::ReadRecordFile(Folder() + "one.TMP"),
                            {records.begin() + 3, records.end()}, 0);
}

TEST_F(MachiningPropertiesTest, SingleClosedContourNeedsAClosedStartAndEnd) {
    test::WriteRecordFile(Folder() + "closed.TMP", test::SquareContour(0, 0, 5));
    EXPECT_TRUE(IsSingleClosedContour(Folder() + "closed.TMP"));
    auto open = test::SquareContour(0, 0, 5);
    open.back().X = 0.01f;
    test::WriteRecordFile(Folder() + "open.TMP", open);
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(IsSingleClosedContour(Folder() + "open.TMP"));
}

}  // namespace
}  // namespace zevo
