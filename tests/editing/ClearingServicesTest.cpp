// The services of the machining commands on contour files: the rounding of closed contours
// compared with Shapely's buffer(d).buffer(-2d).buffer(d) (python3-shapely), the open and
// the short contour, a contour longer than any fixed buffer, the two-step offset of the
// active objects and the sorting of the clearing paths behind their tool head.
#include "editing/ClearingServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/ExternalTool.h"
#include "support/ShapelyScripts.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Contour;

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

struct Box {
    double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
};
Box BoxOf(const std::vector<TVectorRecord>& records) {
    Box b;
    for (const TVectorRecord& r : records) {
        const double x = r.X, y = r.Y;
        b.x1 = std::min(b.x1, x);
        b.y1 = std::min(b.y1, y);
        b.x2 = std::max(b.x2, x);
        b.y2 = std::max(b.y2, y);
    }
    return b;
}

// A 40 mm square and an L of 40 mm sides, both counter-clockwise.
const Contour kSquare = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
const Contour kL = {{0, 0}, {40, 0}, {40, 15}, {15, 15}, {15, 40}, {0, 40}};

class ClearingServicesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        test::SetUpPickingScreen();
        CalcErrorCode = 0;
    }
    std::string Layer() const { return Path("Layer0.TMP"); }
};

// Each closed contour is rounded by d: the result lies within 0.02 mm (Hausdorff) of
// Shapely's opening-and-closing of the same polygon.
TEST_F(ClearingServicesTest, RoundingMatchesShapelysThreeBuffers) {
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import shapely"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython() << " has no Shapely (python3-shapely): " << probe.output;
    const float d = 2.0f;
    struct Case {
        const char* name;
        Contour shape;
    };
    const Case cases[] = {{"square", kSquare}, {"L", kL}};
    std::string list;
    for (const Case& c : cases) {
        test::WriteContours(Path(std::string(c.name) + ".in"), {c.shape});
        CreateEmptyFile(Layer());
        CalcErrorCode = 0;
        CollectMillingPathStarts(Path(std::string(c.name) + ".in"), d, 10.0f);
        EXPECT_LE(CalcErrorCode, 0) << c.name;
        const std::vector<TVectorRecord> got = test::ReadRecords(Layer());
        ASSERT_GT(got.size(), 4u) << c.name;
        EXPECT_EQ(LayerRecordCount[0], static_cast<int32_t>(got.size())) << c.name;
        test::WriteFileBytes(Path(std::string(c.name) + ".out"), test::ReadFileBytes(Layer()));
        list += Path(std::string(c.name) + ".in") + " " + Path(std::string(c.name) + ".out") + "\n";
    }
    test::WriteFileText(Path("cases.txt"), list);
    test::WriteFileText(Path("check.py"), std::string(test::kPythonContourReader) + R"PY(
from shapely.geometry import Point, Polygon
d = 2.0
faults = 0
for line in open(sys.argv[1]):
    src, out = line.split()
    want = Polygon(contours(src)[0]).buffer(d).buffer(-2 * d).buffer(d)
    got = [Polygon(c) for c in contours(out) if len(c) >= 4]
    if len(got) != 1:
        print('%s: %d contours' % (out, len(got)))
        faults += 1
        continue
    # both ways: every vertex of one outline to the other outline
    h = max(max(want.exterior.distance(Point(p)) for p in got[0].exterior.coords),
            max(got[0].exterior.distance(Point(p)) for p in want.exterior.coords))
    if h > 0.02:
        print('%s: Hausdorff %.4f' % (out, h))
        faults += 1
sys.exit(1 if faults else 0)
)PY");
    const test::ToolRun check = test::RunTool({test::SystemPython(), Path("check.py"), Path("cases.txt")});
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

// An open contour stops the walk with warning 1641 before anything behind it; a contour of
// fewer than four records is passed over.
TEST_F(ClearingServicesTest, OpenContoursStopAndShortOnesAreSkipped) {
    struct Case {
        const char* what;
        std::vector<TVectorRecord> file;
        bool warned;
        bool added;
    };
    const std::vector<TVectorRecord> square = test::ContourRecords({kSquare});
    std::vector<TVectorRecord> openThenSquare = {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10), R(10, 0, 10)};
    openThenSquare.insert(openThenSquare.end(), square.begin(), square.end());
    std::vector<TVectorRecord> shortThenSquare = {R(11, 0, 0), R(10, 10, 0), R(10, 0, 0)};
    shortThenSquare.insert(shortThenSquare.end(), square.begin(), square.end());
    const Case cases[] = {
        {"open contour first", openThenSquare, true, false},
        {"short contour first", shortThenSquare, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CreateEmptyFile(Layer());
        test::WriteRecords(Path("in.tmp"), c.file);
        CalcErrorCode = 0;
        const size_t boxes = script::BoxesShown().size();
        if (c.warned) script::PushBoxAnswer(1);
        CollectMillingPathStarts(Path("in.tmp"), 2.0f, 10.0f);
        EXPECT_EQ(script::BoxesShown().size(), boxes + (c.warned ? 1 : 0));
        EXPECT_EQ(CalcErrorCode == 1, c.warned);
        EXPECT_EQ(test::ReadRecords(Layer()).empty(), !c.added);
    }
}

// A contour of 40,000 points is rounded whole (no fixed buffer cuts it into pieces).
TEST_F(ClearingServicesTest, AContourOfAnyLengthIsRoundedWhole) {
    Contour circle;
    const int n = 40000;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        circle.push_back({50 + 30 * std::cos(a), 50 + 30 * std::sin(a)});
    }
    test::WriteContours(Path("circle.tmp"), {circle});
    CollectMillingPathStarts(Path("circle.tmp"), 1.0f, 10.0f);
    const std::vector<TVectorRecord> got = test::ReadRecords(Layer());
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(test::CountContourStarts(got), 1u);
    const Box b = BoxOf(got);
    EXPECT_NEAR(b.x1, 20, 0.05);
    EXPECT_NEAR(b.x2, 80, 0.05);
}

// The active objects offset by d inwards (side 0 of a counter-clockwise contour) and by 2d
// outwards: one contour in the layer, its box d outside the square's on every side.
TEST_F(ClearingServicesTest, TheTwoStepOffsetOfTheActiveObjectsGoesIntoTheLayer) {
    test::WriteContours(Path(kActiveObjectsFile), {kSquare});
    OffsetActiveContoursTwice(2.0f);
    EXPECT_LE(CalcErrorCode, 0);
    const std::vector<TVectorRecord> got = test::ReadRecords(Layer());
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(test::CountContourStarts(got), 1u);
    const Box b = BoxOf(got);
    EXPECT_NEAR(b.x1, -2, 0.02);
    EXPECT_NEAR(b.y1, -2, 0.02);
    EXPECT_NEAR(b.x2, 42, 0.02);
    EXPECT_NEAR(b.y2, 42, 0.02);
}

// Fewer than 15 records: the clearing paths stay byte for byte. More: the twelve records
// of the tool head stay first and every path contour is still there.
TEST_F(ClearingServicesTest, ClearingPathsAreSortedBehindTheirToolHead) {
    std::vector<TVectorRecord> head;
    for (int i = 0; i < 12; ++i) head.push_back(R(static_cast<uint8_t>(150 + i % 8), static_cast<float>(i), 0, 0));
    const std::string paths = WLayerFileName(10);
    test::WriteContours(WLayerFileName(1), {{{-10, -10}, {110, -10}, {110, 110}, {-10, 110}}});

    std::vector<TVectorRecord> fourteen = head;
    fourteen.push_back(R(11, 5, 5));
    fourteen.push_back(R(10, 6, 5));
    test::WriteRecords(paths, fourteen);
    const std::vector<uint8_t> before = test::ReadFileBytes(paths);
    SortLayerPathsForClearing(1, 3, 5.0f);
    EXPECT_EQ(test::ReadFileBytes(paths), before);

    std::vector<TVectorRecord> many = head;
    const std::vector<TVectorRecord> lines = test::ContourRecords(
        {{{80, 80}, {90, 80}}, {{0, 0}, {10, 0}}, {{40, 40}, {50, 40}}, {{0, 80}, {10, 80}}}, false);
    many.insert(many.end(), lines.begin(), lines.end());
    test::WriteRecords(paths, many);
    SortLayerPathsForClearing(1, 3, 5.0f);
    const std::vector<TVectorRecord> got = test::ReadRecords(paths);
    ASSERT_GE(got.size(), 12u + 2u);
    EXPECT_EQ(test::RecordBytes({got.begin(), got.begin() + 12}), test::RecordBytes(head));
    size_t points = 0;
    for (size_t i = 12; i < got.size(); ++i) points += got[i].Op == op::Point || got[i].Op == op::ContourStart;
    EXPECT_GE(points, 8u);
}

}  // namespace
}  // namespace zevo
