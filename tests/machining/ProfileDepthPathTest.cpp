// The profile-depth toolpath: the depth rule at single points (beyond the profile's width,
// at half weight), the writing of lines (constant depth as start and end only, held points
// written before a change), the generator on files, and the depths compared with the
// profile's height at Shapely's distance to the boundary.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/ProgramState.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "machining/ProfileDepthPath.h"
#include "machining/SpecialCuttingRecord.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/MachiningFixture.h"
#include "support/ShapelyScripts.h"
#include "support/TestSupport.h"
#include "tooltable/ToolTable.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ReadRecords;
using test::WriteContours;
using test::WriteRecords;

// A 45-degree chamfer 3 mm wide and deep: the height at distance d is d.
struct TChamfer {
    std::vector<float> heights = std::vector<float>(kProfileHeights);
    float length = 3, step = 3.0f / 9999, end = 3;
    TChamfer() {
        for (int i = 0; i < kProfileHeights; ++i) heights[static_cast<size_t>(i)] = step * static_cast<float>(i);
    }
};

class ProfileDepthPathTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpMachiningDialogs();
        CalcErrorCode = 0;
    }
    TChamfer chamfer;
    TProfileSampleField Field(std::initializer_list<TPathPoint> samples) {
        TProfileSampleField field;
        field.SetProfile(chamfer.heights.data(), chamfer.length, chamfer.step, chamfer.end);
        for (const TPathPoint& p : samples) field.Add(p.X, p.Y, p.Value);
        field.Build();
        return field;
    }
    // The chamfer as a profile file, as the form leaves it.
    void WriteChamferProfile() {
        WriteRecords(Path(kProfileWorkFile), {{op::ContourStart, 0, 0, 0}, {op::Point, 3, 3, 0}});
        ASSERT_EQ(CheckAndWriteProfilePath(), 0);
    }
};

TEST_F(ProfileDepthPathTest, DepthsFollowTheProfileWithinItsWidthAndItsWeight) {
    struct TCase {
        const char* name;
        float x, weight, depth;
    };
    // One sample at the origin; the point (x, 0).
    const TCase cases[] = {
        {"on the sample", 0, 1, 0},
        {"inside the width", 1.5f, 1, 1.5f},
        {"beyond the width", 5, 1, 3},
        {"at the width", 3, 1, 3},
        {"half weight within half the width", 1, 0.5f, 2 * 0.5f + 0.5f * 3},
        {"half weight beyond half the width", 1.6f, 0.5f, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TProfileSampleField field = Field({{0, 0, c.weight}});
        EXPECT_NEAR(field.WeightedDepth(c.x, 0), c.depth, 0.002f);
    }
    const TProfileSampleField two = Field({{0, 0, 1}, {10, 0, 1}});
    EXPECT_NEAR(two.NearestDepth(9, 0), 1.0f, 0.002f);
    EXPECT_NEAR(two.NearestDepth(5, 0), 3.0f, 0.002f);
}

TEST_F(ProfileDepthPathTest, ALineOfConstantDepthIsWrittenAsItsStartAndEndOnly) {
    const TProfileSampleField field = Field({{0, 0, 1}});
    // Far from the only sample: the end height all along.
    WriteProfileLines({{op::ContourStart, 10, 10, 0}, {op::Point, 30, 10, 0}}, field, 0.2f, {}, Path("OUT.TMP"));
    const std::vector<TVectorRecord> out = ReadRecords(Path("OUT.TMP"));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].Op, op::ContourStart);
    EXPECT_EQ(out[1].Op, op::Point3D);
    EXPECT_FLOAT_EQ(+out[1].Z, 3.0f);
    EXPECT_EQ(out[2].Op, op::Point3D);
    EXPECT_FLOAT_EQ(+out[2].X, 30.0f);
    EXPECT_FLOAT_EQ(+out[2].Z, 3.0f);
}

TEST_F(ProfileDepthPathTest, AHeldPointIsWrittenWithTheOldDepthBeforeTheDepthChanges) {
    // A sample at (10, 0): the line from x 0 to 10 runs at H until x 7, then rises.
    const TProfileSampleField field = Field({{10, 0, 1}});
    WriteProfileLines({{op::ContourStart, 0, 0, 0}, {op::Point, 10, 0, 0}}, field, 0.5f, {}, Path("OUT.TMP"));
    const std::vector<TVectorRecord> out = ReadRecords(Path("OUT.TMP"));
    // The segment is cut into trunc(10 / 0.5) + 1 = 21 parts: start, the last part point at
    // H (k = 14, x 6.667), then one point per part down to 0 at x 10.
    ASSERT_EQ(out.size(), 3u + 7u);
    EXPECT_NEAR(out[2].X, 10.0f * 14 / 21, 1e-4);
    EXPECT_FLOAT_EQ(+out[2].Z, 3.0f);
    EXPECT_NEAR(out[3].X, 10.0f * 15 / 21, 1e-4);
    EXPECT_NEAR(out[3].Z, 10.0f * 6 / 21, 0.002f);
    EXPECT_NEAR(out.back().Z, 0.0f, 0.002f);
}

TEST_F(ProfileDepthPathTest, TheProfileCheckReportsMissingFallingAndDoubleProfiles) {
    struct TCase {
        const char* name;
        std::vector<TVectorRecord> records;
        int16_t status;
    };
    const TCase cases[] = {
        {"empty", {}, 10},
        {"falling", {{op::ContourStart, 1, 0, 0}, {op::Point, 0.5f, 1, 0}}, 11},
        {"two contours", {{op::ContourStart, 0, 0, 0}, {op::Point, 1, 1, 0}, {op::ContourStart, 2, 0, 0}}, 12},
        {"fine", {{op::ContourStart, 0, 0, 0}, {op::Point, 2, 1, 0}, {op::Point, 4, 1, 0}}, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRecords(Path(kProfileWorkFile), c.records);
        EXPECT_EQ(CheckAndWriteProfilePath(), c.status);
    }
    const std::vector<TVectorRecord> path = ReadRecords(Path(kProfilePathFile));
    // Steps of (4 - 0) / 4999, at least 0.01: 401 points from 0 to 4.
    ASSERT_EQ(path.size(), 401u);
    EXPECT_FLOAT_EQ(+path.back().X, 4.0f);
    EXPECT_NEAR(path[100].Y, 0.5f, 0.001f);
}

// The generator on a plate with a hole: every written depth is the profile's height at
// Shapely's distance of the point to the boundary, within one sampling step.
TEST_F(ProfileDepthPathTest, DepthsEqualTheProfileHeightAtShapelysDistanceToTheBoundary) {
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import shapely"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython() << " without shapely: " << probe.output;
    WriteChamferProfile();
    WriteContours(Path("PLATE.TMP"), {{{0, 0}, {40, 0}, {40, 25}, {0, 25}}, test::Square(15, 8, 8, false)});
    WriteProfilePathForFiles(Path("PLATE.TMP"), "", Path("PATH.TMP"), 0.25f);
    ASSERT_EQ(CalcErrorCode, 0);
    ASSERT_GT(ReadRecords(Path("PATH.TMP")).size(), 50u);
    std::ofstream script(Path("check.py"));
    script << test::kPythonContourReader << R"PY(
from shapely.geometry import Polygon, Point
area = contours(sys.argv[1])
boundary = Polygon(area[0], [area[1]]).boundary
worst = 0
n = 0
for op, x, y, z in struct.iter_unpack('<Bfff', open(sys.argv[2], 'rb').read()):
    if op != 12:
        continue
    want = min(boundary.distance(Point(x, y)), 3.0)
    worst = max(worst, abs(z - want))
    n += 1
assert n > 50, n
assert worst <= 0.25 + 0.001, 'depth off by %f' % worst
print('ok', n, worst)
)PY";
    script.close();
    const test::ToolRun run = test::RunTool({test::SystemPython(), Path("check.py"), Path("PLATE.TMP"), Path("PATH.TMP")});
    EXPECT_EQ(run.exitCode, 0) << run.output;
}


// ---- The preview, the option marks and the form ---------------------------------------------------

// The chamfer from (0, 0) to (3, 3) in a box of 200 x 100 pixels: 6 pixels of margin, 88 / 3
// pixels to the mm, so the profile runs from (106, 106) down to (194, 194); the pen is the
// tool's diameter at that scale, at least 3 pixels.
TEST_F(ProfileDepthPathTest, ThePreviewDrawsTheProfileWithTheToolsWidthInsideItsBox) {
    WriteChamferProfile();
    const TScreenRect box{1, 100, 100, 300, 200};
    const uint32_t line = ColourNumberToRgb(kProfilePreviewColour);
    const uint32_t white = ColourNumberToColorRef(kColourWhite);
    const uint32_t outside = test::ScreenPixel(50, 50);

    DrawProfilePreview(box, 0.1f);  // a thin tool: the 3-pixel pen
    EXPECT_EQ(test::ScreenPixel(150, 150), line);  // the middle of the chamfer
    EXPECT_EQ(test::ScreenPixel(107, 107), line);  // its start, at the top (depth 0)
    EXPECT_EQ(test::ScreenPixel(193, 193), line);  // its end, at the bottom (depth 3)
    EXPECT_EQ(test::ScreenPixel(153, 147), white);  // 4.2 pixels beside it
    EXPECT_EQ(test::ScreenPixel(250, 120), white);  // the box is cleared
    EXPECT_EQ(test::ScreenPixel(106, 194), white);  // depth grows downwards, not upwards
    EXPECT_EQ(test::ScreenPixel(50, 50), outside);  // nothing outside the box

    DrawProfilePreview(box, 6.0f);  // a wide tool: the pen at its widest, 12 pixels
    EXPECT_EQ(test::ScreenPixel(153, 147), line);
    EXPECT_EQ(test::ScreenPixel(160, 140), white);  // 14 pixels beside it

    WriteRecords(Path(kProfileWorkFile), {});
    DrawProfilePreview(box, 6.0f);  // no profile: only the white box
    EXPECT_EQ(test::ScreenPixel(150, 150), white);
}

// Option kinds 1 and 2 add the points of their layer as samples and mark each on the
// screen; without the option nothing is marked.
TEST_F(ProfileDepthPathTest, ThePointsOfAnOptionLayerAreMarkedOnTheScreen) {
    WriteChamferProfile();
    WriteContours(Path("Layer0.TMP"), {{{0, 0}, {40, 0}, {40, 30}, {0, 30}}});
    WriteContours(Path("Layer1.TMP"), {{{10, 10}, {20, 10}, {20, 20}, {10, 20}}});
    SetViewWindow(TWorldRect{0, -5, -5, 45, 35});
    const uint32_t mark = ColourNumberToRgb(kProfileOptionMarkColour);
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    WorldToScreen(10, 20, left, top);
    WorldToScreen(20, 10, right, bottom);
    // Marked pixels: how many, and whether all lie on the layer's square (2 pixels of slack).
    auto marks = [&](bool& onSquare) {
        int count = 0;
        onSquare = true;
        for (int y = GraphicArea.Y1; y <= GraphicArea.Y2; ++y)
            for (int x = GraphicArea.X1; x <= GraphicArea.X2; ++x) {
                if (test::ScreenPixel(x, y) != mark) continue;
                ++count;
                const bool nearEdge = (std::abs(x - left) <= 2 || std::abs(x - right) <= 2 || std::abs(y - top) <= 2 ||
                                       std::abs(y - bottom) <= 2);
                const bool within = x >= left - 2 && x <= right + 2 && y >= top - 2 && y <= bottom + 2;
                if (!nearEdge || !within) onSquare = false;
            }
        return count;
    };
    for (const bool withOption : {false, true}) {
        SCOPED_TRACE(withOption ? "option kind 1 at 50 %" : "no option");
        TSpecialCuttingRecord rec{};
        ReadSpecialCuttingRecord(rec);
        rec.ClearingValue = 1.0f;
        for (uint8_t& o : rec.ProfileOptions) o = 0;
        if (withOption) {
            rec.ProfileOptions[0] = 1;
            rec.ProfileOptions[1] = 50;
        }
        WriteSpecialCuttingRecord(rec);
        CalcErrorCode = 0;
        WriteRecords(Path("OUT.TMP"), {});
        WriteProfileDepthPath(Path("OUT.TMP"));
        ASSERT_EQ(CalcErrorCode, 0);
        bool onSquare = false;
        const int count = marks(onSquare);
        if (withOption) {
            // 40 points 1 mm apart, 3 x 3 pixels each, partly drawn over by the path.
            EXPECT_GT(count, 40);
            EXPECT_TRUE(onSquare);
        } else {
            EXPECT_EQ(count, 0);
        }
    }
}

// The form driven by the scripted user: the preview shows the profile while the form
// waits; Escape cancels and stores nothing; OK stores section 7, checks the tool, writes
// the header of code 15.0 into work layer 11 and the profile path.
TEST_F(ProfileDepthPathTest, TheFormShowsThePreviewAndEndsOnEscapeOrOk) {
    WriteChamferProfile();
    StoreToolRecord(test::EndMill(), 0);
    TSpecialCuttingRecord before{};
    ReadSpecialCuttingRecord(before);
    before.ClearingTool = 0;
    before.ClearingValue = 0.5f;
    WriteSpecialCuttingRecord(before);
    const uint32_t line = ColourNumberToRgb(kProfilePreviewColour);
    // The preview box lies below the rows, in the panel's right half or left half; some of
    // its pixels are the profile's colour while the form waits.
    auto previewShown = [&] {
        int count = 0;
        for (int y = 230; y < 420; ++y)
            for (int x = 560; x < 1023; ++x) count += test::ScreenPixel(x, y) == line;
        return count;
    };
    int shown = 0;
    uint8_t exitCode = 0;
    float cosFlank = 0;

    test::QueueStages({test::Do([&] { shown = previewShown(); }), test::Type(27)});
    AskProfileDepthParams(exitCode, cosFlank, 1);
    test::FinishStages();
    ASSERT_EQ(exitCode, 3);
    EXPECT_GT(shown, 100);
    EXPECT_EQ(ReadRecords(Path("WLayer11.TMP")).size(), 0u);

    test::QueueStages({test::Key(platform::VK_DOWN), test::Key(platform::VK_UP), test::Key(platform::VK_F1)});
    exitCode = 0;
    AskProfileDepthParams(exitCode, cosFlank, 1);
    test::FinishStages();
    EXPECT_EQ(exitCode, 8);
    EXPECT_FLOAT_EQ(cosFlank, 1.0f);
    TSpecialCuttingRecord after{};
    ReadSpecialCuttingRecord(after);
    EXPECT_EQ(+after.ClearingTool, 0);
    const std::vector<TVectorRecord> header = ReadRecords(Path("WLayer11.TMP"));
    ASSERT_EQ(header.size(), 12u);
    EXPECT_FLOAT_EQ(+header[9].X, kProfileDepthFunctionCode);
    EXPECT_GT(ReadRecords(Path(kProfilePathFile)).size(), 100u);
}

}  // namespace
}  // namespace zevo
