// The tool paths from the active objects: real engine runs on small drawings, fakes of
// the engine where a result must be exact, scripted answers for the questions, and the
// radius-corrected contours compared with Shapely's buffer (python3-shapely).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/MachiningSections.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/ExternalTool.h"
#include "support/ShapelyScripts.h"
#include "support/TestSupport.h"
#include "toolpath/ActiveToolPaths.h"
#include "toolpath/OffsetEngine.h"
#include "toolpath/OffsetResult.h"
#include "toolpath/OffsetWrappers.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Contour;
using test::ReadRecords;
using test::WriteContours;
using test::WriteRecords;

class ActiveToolPathsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        LoadParamStore();
        TSpecialCuttingParams p{};
        ReadParamSection(kSpecialCuttingSection, &p, sizeof p);
        RoundingAngleDegrees(p) = 20;
        ThinningScaleMode(p) = 5;  // absolute thinning: scale 1
        WriteParamSection(kSpecialCuttingSection, &p, sizeof p);
        PlateRect = TWorldRect{};
        PlateRect.X2 = 100;
        PlateRect.Y2 = 100;
        WriteRecords(Layer(), {});
        ActiveBufferInUse = 1;
        CalcErrorCode = 0;
    }
    void TearDown() override {
        OffsetContoursTestSeam = nullptr;
        test::ProgramFolderTest::TearDown();
    }
    std::string Active() const { return Path(kActiveObjectsFile); }
    // The current layer file as a POSIX path.
    std::string Layer() const { return Path("Layer" + std::to_string(CurrentLayer) + ".TMP"); }
};

// The engine's raw result written by hand: a contour of points with the given values.
std::vector<float> rawValues;
std::string pointFile;  // "VekAR6.TMP" as a POSIX path
void FakeEngineResult(const std::string&, uint8_t, float, float, float) {
    std::vector<uint8_t> bytes;
    auto put = [&](uint8_t o, double x, double y, double v) {
        TOffsetRecord r{o, x, y, v};
        const auto* b = reinterpret_cast<const uint8_t*>(&r);
        bytes.insert(bytes.end(), b, b + sizeof r);
    };
    for (size_t i = 0; i < rawValues.size(); ++i)
        put(i == 0 ? op::ContourStart : op::Point, static_cast<double>(i), static_cast<double>(i % 2), rawValues[i]);
    put(op::ContourStart, 0, 0, 0);  // the terminator
    test::WriteFileBytes(pointFile, bytes);
}
void EngineFails(const std::string&, uint8_t, float, float, float) { CalcErrorCode = 13; }

TEST_F(ActiveToolPathsTest, DepthOffsetsAreScaledToALargestDepthOfOne) {
    for (const float largest : {0.5f, 2.0f}) {
        WriteContours(Active(), {test::Square(0, 0, 10)});
        WriteRecords(Layer(), {});
        rawValues = {largest / 2, largest, largest / 4, largest / 2};
        pointFile = Path(kOffsetPointFile);
        OffsetContoursTestSeam = FakeEngineResult;
        OffsetActiveWithDepth(1, 3.14f, 1.0f);
        EXPECT_EQ(CalcErrorCode, 0);
        const std::vector<TVectorRecord> out = ReadRecords(Active());
        ASSERT_EQ(out.size(), 5u);  // the start, a 3D point at it, three points
        float top = 0;
        for (const TVectorRecord& r : out) top = std::max(top, static_cast<float>(r.Z));
        EXPECT_FLOAT_EQ(top, largest < 1 ? 1.0f : largest) << largest;
        EXPECT_EQ(out[0].Op, op::ContourStart);
        EXPECT_EQ(out[1].Op, op::Point3D);
        EXPECT_EQ(ActiveBufferInUse, 1);
        EXPECT_EQ(ReadRecords(Layer()).size(), 5u);  // the square went back into the layer
    }
}

TEST_F(ActiveToolPathsTest, AnOffsetGoesIntoTheLayer) {
    WriteContours(Active(), {test::Square(10, 10, 20)});
    EXPECT_TRUE(MakeToolPathFromActive(kToolPathWithContours, 1.0f));
    EXPECT_EQ(CalcErrorCode, 0);
    const std::vector<Contour> layer = test::ReadContours(Layer());
    ASSERT_EQ(layer.size(), 2u);
    EXPECT_NEAR(std::fabs(test::SignedArea(layer[0])), 400, 1e-3);  // the contour itself
    const double area = std::fabs(test::SignedArea(layer[1]));
    EXPECT_NEAR(area, 22 * 22 - (4 - M_PI), 0.5);  // grown by the radius with round corners
}

TEST_F(ActiveToolPathsTest, AFailedEngineRunAnswersFalse) {
    WriteContours(Active(), {test::Square(10, 10, 20)});
    OffsetContoursTestSeam = EngineFails;
    for (int i = 0; i < 3; ++i) script::PushBoxAnswer(platform::IDOK);  // the engine's error, each time
    EXPECT_FALSE(MakeToolPathFromActive(0, 1.0f));
    EXPECT_FALSE(OffsetActiveToLayer(1.0f));
    EXPECT_FALSE(OffsetActiveOrientedToLayer(true, false, true, 1.0f));
    EXPECT_TRUE(ReadRecords(Layer()).empty());
    EXPECT_EQ(CalcErrorCode, 13);
}

TEST_F(ActiveToolPathsTest, ByToolFormsNeedActiveObjectsAndARadius) {
    EraseQuiet(Active());
    CalcErrorCode = 7;
    EXPECT_FALSE(MakeToolPathFromActiveByTool(0));
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_FALSE(OffsetActiveToLayerByTool(0));
    EXPECT_FALSE(OffsetActiveOrientedToLayer(true, false, true, 1.0f));
    WriteContours(Active(), {test::Square(10, 10, 20)});
    EXPECT_FALSE(OffsetActiveOrientedToLayer(true, false, true, 0.0005f));
}

TEST_F(ActiveToolPathsTest, AClearingIsLinkedIntoTheLayer) {
    WriteContours(Active(), {test::Square(40, 40, 10)});
    PlateRect.X1 = 30;
    PlateRect.Y1 = 30;
    PlateRect.X2 = 60;
    PlateRect.Y2 = 60;
    EXPECT_TRUE(MakeToolPathFromActive(kToolPathClearing, 2.0f));
    EXPECT_EQ(CalcErrorCode, 0);
    const std::vector<TVectorRecord> layer = ReadRecords(Layer());
    ASSERT_GT(layer.size(), 20u);
    for (const TVectorRecord& r : layer) {
        EXPECT_GE(+r.X, 29.99f);
        EXPECT_LE(+r.X, 60.01f);
    }
    EXPECT_FALSE(test::PosixFileExists(Path("VekAR10.TMP")));  // the linking consumed it
}

TEST_F(ActiveToolPathsTest, AFailedLinkingAnswersFalse) {
    // A layer file that cannot be opened for the linking.
    WriteContours(Active(), {test::Square(40, 40, 10)});
    PlateRect.X1 = 30;
    PlateRect.Y1 = 30;
    PlateRect.X2 = 60;
    PlateRect.Y2 = 60;
    EraseQuiet(CurrentLayerFileName());  // through the program's name mapping
    script::PushBoxAnswer(platform::IDOK);  // the file error's box
    EXPECT_FALSE(MakeToolPathFromActive(kToolPathClearing, 2.0f));
}

TEST_F(ActiveToolPathsTest, TheCornerOffsetIsKeptOnlyAfterYes) {
    for (const bool yes : {true, false}) {
        WriteContours(Active(), {test::Square(10, 10, 20)});
        WriteRecords(Layer(), {});
        script::PushBoxAnswer(yes ? platform::IDYES : platform::IDNO);
        EXPECT_EQ(OffsetActiveWithConfirm(1.0f), yes);
        const std::vector<Contour> layer = test::ReadContours(Layer());
        if (yes) {
            ASSERT_EQ(layer.size(), 1u);
            EXPECT_NEAR(std::fabs(test::SignedArea(layer[0])), 22 * 22 - (4 - M_PI), 1.0);
        } else {
            EXPECT_TRUE(layer.empty());
        }
        EXPECT_FALSE(ReadRecords(Path(kScratchFile)).empty());
    }
}

TEST_F(ActiveToolPathsTest, OrientedOffsetsFollowTheNesting) {
    // An outer square given clockwise and a hole given counter-clockwise: oriented, the
    // outer runs counter-clockwise, so the offset on the right grows it and shrinks the hole.
    WriteContours(Active(), {test::Square(10, 10, 30, false), test::Square(20, 20, 10)});
    EXPECT_TRUE(OffsetActiveOrientedToLayer(true, false, false, 1.0f));
    const std::vector<Contour> layer = test::ReadContours(Layer());
    ASSERT_EQ(layer.size(), 2u);
    std::vector<double> areas = {std::fabs(test::SignedArea(layer[0])), std::fabs(test::SignedArea(layer[1]))};
    std::sort(areas.begin(), areas.end());
    EXPECT_NEAR(areas[0], 8 * 8, 0.5);
    EXPECT_NEAR(areas[1], 32 * 32 - (4 - M_PI), 1.0);
}

// ---- Shapely ---------------------------------------------------------------------------

// Arguments: source file, layer file, radius, tolerance. The layer's stretches (each op 11
// starts one) are chained into rings where one ends at the next one's start; the even-odd
// area of the rings is compared with the buffer of the source's even-odd area.
constexpr const char* kBufferScript = R"PY(
import struct, sys
from functools import reduce
from shapely.geometry import Polygon, MultiLineString


src, layer, r, tol = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
area = reduce(lambda a, b: a.symmetric_difference(b), [Polygon(c).buffer(0) for c in contours(src)])
expected = area.buffer(r, 64)
rings = []
for s in contours(layer):
    if rings and abs(rings[-1][-1][0] - s[0][0]) + abs(rings[-1][-1][1] - s[0][1]) < 4 * tol:
        rings[-1].extend(s[1:])
    else:
        rings.append(list(s))
ours = reduce(lambda a, b: a.symmetric_difference(b), [Polygon(c).buffer(0) for c in rings if len(c) > 2])
lines = MultiLineString([c for c in contours(layer) if len(c) > 1])
h = lines.hausdorff_distance(expected.boundary)
d = ours.symmetric_difference(expected).area
limit = expected.boundary.length * tol
print('hausdorff %.4f area difference %.4f (limit %.4f) rings %d' % (h, d, limit, len(rings)))
sys.exit(0 if h <= tol and d <= limit else 1)
)PY";

TEST_F(ActiveToolPathsTest, RadiusCorrectedContoursMatchShapelysBuffer) {
    test::WriteFileText(Path("check.py"), std::string(test::kPythonContourReader) + kBufferScript);
    struct Case {
        const char* what;
        std::vector<Contour> contours;
    };
    const Contour lShape = {{10, 10}, {40, 10}, {40, 20}, {20, 20}, {20, 40}, {10, 40}};
    const Contour star = {{30, 10}, {34, 24}, {48, 26}, {36, 34}, {40, 48}, {30, 38}, {20, 48}, {24, 34}, {12, 26}, {26, 24}};
    const Case cases[] = {
        {"convex square", {test::Square(10, 10, 30)}},
        {"convex triangle", {{{10, 10}, {50, 15}, {20, 45}}}},
        {"concave L", {lShape}},
        {"concave star", {star}},
        {"square with a hole", {test::Square(10, 10, 40), test::Square(20, 20, 15, false)}},
    };
    const float radius = 1.5f;
    // The engine runs at the offset tolerance (here radius + 0.075) and is cut at the
    // radius; the arcs of its corners are steps of 20 degrees.
    const double tolerance = OffsetTolerance(PlateRect, radius) - radius + radius * (1 - std::cos(10 * M_PI / 180));
    for (const Case& c : cases) {
        WriteContours(Active(), c.contours);
        WriteRecords(Layer(), {});
        CalcErrorCode = 0;
        ASSERT_TRUE(OffsetActiveToLayer(radius)) << c.what;
        const test::ToolRun run = test::RunTool({test::SystemPython(), Path("check.py"), Active(),
                                                 Layer(), std::to_string(radius),
                                                 std::to_string(tolerance)});
        EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.output;
        RecordProperty(c.what, run.output);
        for (const TVectorRecord& r : ReadRecords(Layer())) {
            EXPECT_TRUE(r.Op == op::ContourStart || r.Op == op::Point);
            EXPECT_EQ(+r.Z, 0.0f);
        }
    }
}

}  // namespace
}  // namespace zevo
