// The saddle kind: the depth of two crossed segments, the tool correction, the picture, the
// project command with and without the flank correction, and the loop.
#include "projection/SaddleProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "projection/CurvedProjection.h"
#include "projection/FlankProjection.h"
#include "projection/ProjectionCommands.h"
#include "projection/SegmentSection.h"
#include "support/CommandCodes.h"
#include "support/ProjectionScreen.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

class SaddleProjectionTest : public test::ProjectionScreenTest {
protected:
    void SetUp() override {
        ProjectionScreenTest::SetUp();
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 200.0f, 100.0f};
    }

    // Segment 1 along X at Y 50, segment 2 along Y at X 100, over the plate 0..200 x 0..100.
    static TProjectionRecord Saddle(float h1, float r1, float h2, float r2) {
        TProjectionRecord r{};
        ReadParamSection(kProjectionSection, &r, sizeof r);
        r.SourceMode = kSourcesDrawing;
        r.LiftEnabled = 0;
        r.SaddlePosition1 = 50.0f;
        r.SaddlePosition2 = 100.0f;
        r.SaddleHeight1 = h1;
        r.SaddleRadius1 = r1;
        r.SaddleHeight2 = h2;
        r.SaddleRadius2 = r2;
        r.ToolRadius = 0.0f;
        r.ToolOption = 0;
        r.StepX = r.StepY = 0.5f;
        return r;
    }

    // Tool 0: a V-cutter of the flank angle, tip radius 0.1, 1 mm deep, with feed and number.
    static void StoreVCutter(float flank) {
        TToolRecord tool{};
        DefaultToolRecord(tool, 0);
        tool.FrS = 0.1f;
        tool.FrK = 0.0f;
        tool.FWi = flank;
        tool.VXY = 2.0f;
        tool.EVZ = 0.5f;
        tool.WSt = 4;
        tool.FEt = 1.0f;
        tool.Off = 2.0f;
        StoreToolRecord(tool, 0);
    }
};

// One segment's depth: circle minus chord for a trough, circle capped at |H| for a bar.
float Segment(float h, float r, float u) {
    if (h > 0.0f) {
        const float s = u * u >= r * r ? -1.0e9f : std::sqrt(r * r - u * u) - (r - h);
        return std::max(s, 0.0f);
    }
    const float d = u * u >= r * r ? r : r - std::sqrt(r * r - u * u);
    return std::min(d, std::fabs(h));
}

// Two convex segments (H1 -6, R1 40; H2 -4, R2 30) are 0 deep at their crossing and |H1| +
// |H2| beyond both chords; along segment 2's axis the depth follows segment 1 alone. Two
// troughs are H1 + H2 deep at the crossing; a trough across a bar is a saddle; a height of
// 0 adds nothing.
TEST_F(SaddleProjectionTest, DepthIsTheSumOfTheTwoSegments) {
    struct Case {
        const char* name;
        float h1, h2, x, y, depth;
    } cases[] = {
        {"convex: the crossing", -6.0f, -4.0f, 100.0f, 50.0f, 0.0f},
        {"convex: lower left corner", -6.0f, -4.0f, 0.0f, 0.0f, 10.0f},
        {"convex: upper right corner", -6.0f, -4.0f, 200.0f, 100.0f, 10.0f},
        {"convex: beyond both chords near the plate", -6.0f, -4.0f, 125.0f, 80.0f, 10.0f},
        {"convex: on segment 2's axis beyond chord 1", -6.0f, -4.0f, 100.0f, 95.0f, 6.0f},
        {"convex: on segment 2's axis", -6.0f, -4.0f, 100.0f, 60.0f, 40.0f - std::sqrt(1500.0f)},
        {"convex: inside both chords", -6.0f, -4.0f, 110.0f, 60.0f,
         40.0f - std::sqrt(1500.0f) + 30.0f - std::sqrt(800.0f)},
        {"concave: the crossing", 5.0f, 3.0f, 100.0f, 50.0f, 8.0f},
        {"concave: outside both rims", 5.0f, 3.0f, 10.0f, 95.0f, 0.0f},
        {"mixed: the crossing is the trough's depth", 5.0f, -4.0f, 100.0f, 50.0f, 5.0f},
        {"mixed: beyond both chords", 5.0f, -4.0f, 180.0f, 5.0f, 4.0f},
        {"height 0 adds nothing", 5.0f, 0.0f, 190.0f, 50.0f, 5.0f},
    };
    for (const Case& c : cases) {
        TSaddleSurface s;
        SetUpSaddleSurface(Saddle(c.h1, 40.0f, c.h2, 30.0f), false, s);
        EXPECT_NEAR(SaddleDepth(s, c.x, c.y), c.depth, 2e-4f) << c.name;
    }
    // Every point against the two segments' own formula.
    TSaddleSurface s;
    SetUpSaddleSurface(Saddle(-6.0f, 40.0f, 3.0f, 30.0f), false, s);
    for (float x = -10.0f; x <= 210.0f; x += 7.3f)
        for (float y = -10.0f; y <= 110.0f; y += 3.1f)
            EXPECT_NEAR(SaddleDepth(s, x, y), Segment(-6.0f, 40.0f, y - 50.0f) + Segment(3.0f, 30.0f, x - 100.0f), 1e-4f);
}

// With tool correction a trough's radius loses the ball radius and a bar's gains it; a
// radius driven below 0 becomes 0 with message 27 shown once, even for both.
TEST_F(SaddleProjectionTest, ToolCorrectionAndNegativeRadii) {
    struct Case {
        float h1, r1, h2, r2, ball;
        float r1eff, r2eff;
        size_t boxes;
    } cases[] = {
        {5.0f, 40.0f, -4.0f, 30.0f, 2.0f, 38.0f, 32.0f, 0},
        {2.0f, 3.0f, -4.0f, 30.0f, 5.0f, 0.0f, 35.0f, 1},
        {2.0f, 3.0f, 1.0f, 4.0f, 5.0f, 0.0f, 0.0f, 1},
    };
    for (const Case& c : cases) {
        TProjectionRecord r = Saddle(c.h1, c.r1, c.h2, c.r2);
        r.ToolRadius = c.ball;
        for (size_t i = 0; i < c.boxes; ++i) script::PushBoxAnswer(platform::IDOK);
        const size_t before = script::BoxesShown().size();
        TSaddleSurface s;
        SetUpSaddleSurface(r, true, s);
        EXPECT_EQ(script::BoxesShown().size(), before + c.boxes);
        EXPECT_FLOAT_EQ(s.Radius1, c.r1eff);
        EXPECT_FLOAT_EQ(s.Radius2, c.r2eff);
        // A trough of radius 0 is nowhere deep.
        if (c.r1eff == 0.0f) {
            EXPECT_EQ(SegmentDepth(c.h1, s.Radius1, 0.0f), 0.0f);
        }
        SetUpSaddleSurface(r, false, s);
        EXPECT_FLOAT_EQ(s.Radius1, c.r1);
    }
}

// The shading's colours span P + S when both segments are troughs or both bars, else the
// larger of the two estimates (P across segment 2 with segment 1's axis depth, S across
// segment 1 with segment 2's).
TEST_F(SaddleProjectionTest, ShadingRangeFromTheTwoEstimates) {
    struct Case {
        float h1, h2, range;
    } cases[] = {{-6.0f, -4.0f, 10.0f}, {5.0f, -4.0f, 9.0f}, {5.0f, 3.0f, 16.0f}, {-6.0f, 0.0f, 6.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(SaddleShadingRange(Saddle(c.h1, 40.0f, c.h2, 30.0f)), c.range, 1e-4f) << c.h1 << " " << c.h2;
}

TEST_F(SaddleProjectionTest, PictureLettersFollowTheHeights) {
    struct Case {
        float h1, h2;
        const char* picture;
    } cases[] = {{-1.0f, -1.0f, "ProjBSattelEE"}, {2.0f, -1.0f, "ProjBSattelEV"}, {-1.0f, 2.0f, "ProjBSattelVE"},
                 {2.0f, 2.0f, "ProjBSattelVV"},   {0.0f, 0.0f, "ProjBSattelVE"}};
    for (const Case& c : cases) EXPECT_EQ(SaddleKindPicture(Saddle(c.h1, 40.0f, c.h2, 30.0f)), c.picture);
}

// Without the tool option every segment is cut at the mean step and each part lies on the
// saddle at the tool's depth; function code 25 in the header.
TEST_F(SaddleProjectionTest, PlainProjectionCutsAtTheMeanStep) {
    StoreVCutter(30.0f);
    test::WriteRecordFile(Path(kProjectionSourceFile), {{op::ContourStart, 110, 55, 0}, {op::Point, 110, 65, 0}});
    TProjectionRecord r = Saddle(-6.0f, 40.0f, -4.0f, 30.0f);
    r.StepX = 1.0f;
    r.StepY = 3.0f;
    script::PressKey(platform::VK_F1);  // the tool values as they are
    ProjectOntoSaddle(r, false);
    const Records out = test::ReadRecordFile(Path("PLayer0.TMP"));
    ASSERT_EQ(out.size(), 12u + 2u + 6u);  // 10 mm at the step 2: 6 parts
    bool code = false;
    for (size_t i = 0; i < 12; ++i)
        if (out[i].Op == 155) code = out[i].X == kSaddleFunctionCode;
    EXPECT_TRUE(code);
    TSaddleSurface s;
    SetUpSaddleSurface(r, false, s);
    EXPECT_EQ(out[12].Op, op::ContourStart);
    for (size_t i = 13; i < out.size(); ++i) {
        EXPECT_EQ(out[i].Op, op::Point3D);
        EXPECT_NEAR(+out[i].Y, 55.0f + 10.0f * static_cast<float>(i - 13) / 6.0f, 1e-4f);
        EXPECT_NEAR(+out[i].Z, SaddleDepth(s, out[i].X, out[i].Y) + 1.0f, 1e-5f) << i;
    }
}

// With the option and a V-cutter each projection is the two-run flank correction; a file of
// the work layers holding only a tool header counts as absent.
TEST_F(SaddleProjectionTest, TheOptionRunsTheTwoRunFlankCorrection) {
    StoreVCutter(30.0f);
    const Records source = {{op::ContourStart, 90, 40, 0}, {op::Point, 110, 60, 0}, {op::Point, 130, 45, 0}};
    test::WriteRecordFile(Path(kProjectionSourceFile), source);
    TProjectionRecord r = Saddle(5.0f, 40.0f, -4.0f, 60.0f);
    r.ToolOption = 1;
    script::PressKey(platform::VK_F1);  // the tool values and the option as they are
    ProjectOntoSaddle(r, false);
    const std::vector<uint8_t> projected = test::ReadFileBytes(Path("PLayer0.TMP"));

    WriteProjectionToolHeader(CurrentLayer, true, Path("EXPECT.TMP"), r.ToolRadius, r.ClearanceHeight, r.CutDepth,
                              kSaddleFunctionCode);
    TToolRecord tool{};
    GetToolRecord(tool, 0);
    SaddleFlankSetUp(WorkFilePath(kProjectionSourceFile), Path("EXPECT.TMP"), tool, r);
    ASSERT_GT(projected.size(), 13u * 14u);
    EXPECT_EQ(projected, test::ReadFileBytes(Path("EXPECT.TMP")));

    for (int i = 0; i < 16; ++i) CreateEmptyFile(WLayerFileName(i));
    WriteProjectionToolHeader(0, true, WLayerFileName(3), 0.0f, 2.0f, 1.0f, 0.0f);
    r.SourceMode = kSourcesWorkLayers;
    r.ToolOption = 0;
    script::PressKey(platform::VK_F1);
    ProjectOntoSaddle(r, false);
    EXPECT_TRUE(test::ReadFileBytes(Path("PLayer3.TMP")).empty());
}

std::vector<uint16_t> g_codes;
std::vector<std::pair<int, std::string>> g_captions;
void NextSaddleCode() { test::TakeNextCommandCode(g_codes); }

// Typed positions and heights are taken, a cancelled one is not; the captions show positions
// and radii, the record is stored when the loop ends.
TEST_F(SaddleProjectionTest, LoopTakesPositionsAndHeightsAndStoresTheRecord) {
    g_codes = {8731, 8735, 8732, 8737, 8734};
    g_captions.clear();
    ProjectionWaitForCommandHook = NextSaddleCode;
    ProjectionMenuSuffixHook = [](int index, const std::string& text) { g_captions.emplace_back(index, text); };
    TProjectionRecord r = Saddle(5.0f, 40.0f, -4.0f, 30.0f);
    script::TypeText("20\r");  // position 1
    script::TypeText("-3\r");  // height 2
    script::TypeText("-12.5\r");  // height 1: the trough becomes a bar
    script::TypeText("77");  // position 2: cancelled
    script::TypeChar(27);
    RunSaddleProjection(r);
    ProjectionWaitForCommandHook = nullptr;
    ProjectionMenuSuffixHook = nullptr;

    TProjectionRecord stored{};
    ReadParamSection(kProjectionSection, &stored, sizeof stored);
    EXPECT_FLOAT_EQ(+stored.SaddlePosition1, 20.0f);
    EXPECT_FLOAT_EQ(+stored.SaddleHeight2, -3.0f);
    EXPECT_FLOAT_EQ(+stored.SaddleHeight1, -12.5f);
    EXPECT_FLOAT_EQ(+stored.SaddlePosition2, 100.0f);
    ASSERT_GE(g_captions.size(), 4u);
    const std::vector<std::pair<int, std::string>> last(g_captions.end() - 4, g_captions.end());
    const std::vector<std::pair<int, std::string>> want = {{1, FormatNumber(8, 3, 20.0f)},
                                                           {2, FormatNumber(8, 3, 40.0f)},
                                                           {4, FormatNumber(8, 3, 100.0f)},
                                                           {5, FormatNumber(8, 3, 30.0f)}};
    EXPECT_EQ(last, want);
}

// The guide lines are drawn in exclusive-or (twice: gone); the side panel shows segment 1,
// a trough, empty on its axis; the top panel segment 2, a bar, material beyond its chord.
TEST_F(SaddleProjectionTest, GuideLinesAndSectionPanels) {
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 100.0f};
    TProjectionRecord r = Saddle(10.0f, 50.0f, -8.0f, 40.0f);
    r.SaddlePosition2 = 50.0f;
    TSaddleKindState state;
    RunSaddleCommand(r, 1105, state);  // lays out the display with the lines shown
    int16_t sx = 0, axisY = 0, rimY = 0;
    WorldToScreen(50.0f, 50.0f, sx, axisY);
    WorldToScreen(50.0f, 95.0f, sx, rimY);
    int16_t axisX = 0, chordX = 0, sy = 0;
    WorldToScreen(50.0f, 0.0f, axisX, sy);
    WorldToScreen(50.0f + SegmentHalfChord(40.0f, -8.0f), 0.0f, chordX, sy);
    auto row = [&](int y) {
        std::vector<uint32_t> pixels;
        for (int x = state.Plate.X1 + 2; x < state.Plate.X2 - 2; ++x) pixels.push_back(platform::GetPixel(DrawDC, x, y));
        return pixels;
    };
    auto column = [&](int x) {
        std::vector<uint32_t> pixels;
        for (int y = state.Plate.YTop + 2; y < state.Plate.YBottom - 2; ++y)
            pixels.push_back(platform::GetPixel(DrawDC, x, y));
        return pixels;
    };
    const auto axis1 = row(axisY), rim1 = row(rimY), axis2 = column(axisX), chord2 = column(chordX);
    DrawSaddleGuideLines(r);
    EXPECT_NE(row(axisY), axis1);
    EXPECT_NE(column(axisX), axis2);
    EXPECT_NE(column(chordX), chord2);
    DrawSaddleGuideLines(r);
    EXPECT_EQ(row(axisY), axis1);
    EXPECT_EQ(row(rimY), rim1);
    EXPECT_EQ(column(axisX), axis2);
    EXPECT_EQ(column(chordX), chord2);

    // Side panel: the trough 10 mm deep on the axis, left of the panel's right edge.
    const TPanelRect& p = state.SidePanel;
    const int troughWidth = static_cast<int>(10.0f * ViewScaleX);
    ASSERT_GT(troughWidth, 6);
    const uint32_t empty = platform::GetPixel(DrawDC, p.X2 - 2, axisY);
    int materialOnAxis = 0, materialAtRim = 0;
    for (int x = p.X2 - troughWidth + 3; x < p.X2 - 1; ++x) {
        materialOnAxis += platform::GetPixel(DrawDC, x, axisY) != empty;
        materialAtRim += platform::GetPixel(DrawDC, x, rimY) != empty;
    }
    EXPECT_EQ(materialOnAxis, 0);
    EXPECT_GT(materialAtRim, 0);
    // Top panel: the bar reaches the top edge on its axis; beyond its chord the top 8 mm are
    // empty.
    const TPanelRect& t = state.TopPanel;
    int16_t farX = 0;
    WorldToScreen(98.0f, 0.0f, farX, sy);
    const int barHeight = static_cast<int>(8.0f * ViewScaleX);
    const uint32_t topEmpty = platform::GetPixel(DrawDC, farX, t.YTop + 2);
    int materialAtAxisTop = 0, materialBeyond = 0;
    for (int y = t.YTop + 2; y < t.YTop + barHeight - 3; ++y) {
        materialAtAxisTop += platform::GetPixel(DrawDC, axisX, y) != topEmpty;
        materialBeyond += platform::GetPixel(DrawDC, farX, y) != topEmpty;
    }
    EXPECT_GT(materialAtAxisTop, 0);
    EXPECT_EQ(materialBeyond, 0);
}

}  // namespace
}  // namespace zevo
