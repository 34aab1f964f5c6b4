// The curved-surface projector, the cylinder kind (depth, wrapping, project command and
// loop), the flank-corrected projection and the cone and ring body panels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "projection/BodyDialogs.h"
#include "projection/CircularSegmentDialog.h"
#include "projection/CurvedProjection.h"
#include "projection/CylinderProjection.h"
#include "projection/FlankProjection.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionPathServices.h"
#include "projection/ProjectionSupport.h"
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

TVectorRecord Rec(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

class CylinderProjectionTest : public test::ProjectionScreenTest {
protected:
    // A trough along X at Y 50, radius 50, 10 deep: depth sqrt(2500 - (y - 50)^2) - 40,
    // 0 beyond y 20 and 80; steps 0.05.
    static TProjectionRecord TroughRecord() {
        TProjectionRecord r{};
        ReadParamSection(kProjectionSection, &r, sizeof r);
        r.SourceMode = kSourcesDrawing;
        r.LiftEnabled = 0;
        r.AxisIsX = 1;
        r.AxisPosition = 50.0f;
        r.CylinderRadius = 50.0f;
        r.CylinderHeight = 10.0f;
        r.StepX = r.StepY = 0.05f;
        r.ToolRadius = 0.0f;
        r.ToolOption = 0;
        r.ZMax = 0.0f;
        return r;
    }

    static float TroughDepth(float y) {
        const float s = std::sqrt(std::max(2500.0f - (y - 50.0f) * (y - 50.0f), 0.0f)) - 40.0f;
        return s > 0.0f ? s : 0.0f;
    }

    // The source projected by the plain projector with the depth 2 for op-10 records.
    Records ProjectPlain(const Records& source, TProjectionRecord& r, float depth = 2.0f) {
        test::WriteRecordFile(Path("SRC.TMP"), source);
        CreateEmptyFile(Path("OUT.TMP"));
        TCylinderSurface surface;
        const TCurvedKind kind = CylinderKind(r, surface);
        kind.SetUp(false);
        TCurvedRun run;
        ProjectOntoCurvedSurface(Path("SRC.TMP"), Path("OUT.TMP"), depth, kind, r, run);
        return test::ReadRecordFile(Path("OUT.TMP"));
    }

    // Tool 0: a V-cutter of 30 degrees, tip radius 0.1, 1 mm deep, with feed and number.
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

// ---- Projector ------------------------------------------------------------------------------

struct ProjectorCase {
    const char* name;
    Records source;
    Records expected;
};

TEST_F(CylinderProjectionTest, ProjectorCutsMergesAndWritesAsTheRecordsSay) {
    const float d5002 = TroughDepth(50.02f);
    const ProjectorCase cases[] = {
        {"along the axis with constant Z: only the end point after the start",
         {Rec(11, 0, 50), Rec(12, 0, 50, 0.5f), Rec(12, 100, 50, 0.5f)},
         {Rec(11, 0, 50), Rec(12, 0, 50, 10.5f), Rec(12, 100, 50, 10.5f)}},
        {"shorter than the step: one part",
         {Rec(11, 0, 50), Rec(12, 0, 50), Rec(12, 0, 50.02f)},
         {Rec(11, 0, 50), Rec(12, 0, 50, 10), Rec(12, 0, 50.02f, d5002)}},
        {"a repeated point with the same Z writes nothing",
         {Rec(11, 10, 50), Rec(12, 10, 50, 1), Rec(12, 10, 50, 1)},
         {Rec(11, 10, 50), Rec(12, 10, 50, 11)}},
        {"a repeated point with another Z writes one record",
         {Rec(11, 10, 50), Rec(12, 10, 50, 1), Rec(12, 10, 50, 2)},
         {Rec(11, 10, 50), Rec(12, 10, 50, 11), Rec(12, 10, 50, 12)}},
        {"an op-11 record with no drawing record after it writes nothing",
         {Rec(11, 10, 50), Rec(12, 10, 50, 1), Rec(11, 70, 70)},
         {Rec(11, 10, 50), Rec(12, 10, 50, 11)}},
        {"op 155 takes the function code, op 156 the depth of later op-10 records",
         {Rec(155, 21, 7, 3), Rec(156, 0, 3, 0), Rec(11, 10, 10), Rec(10, 90, 10)},
         {Rec(155, 23, 7, 3), Rec(156, 0, 3, 0), Rec(11, 10, 10), Rec(12, 10, 10, 3), Rec(12, 90, 10, 3)}},
        {"op 27 moves are projected like points",
         {Rec(11, 0, 50), Rec(27, 0, 50, -1), Rec(27, 100, 50, -1)},
         {Rec(11, 0, 50), Rec(27, 0, 50, 9), Rec(27, 100, 50, 9)}},
    };
    for (const ProjectorCase& c : cases) {
        SCOPED_TRACE(c.name);
        TProjectionRecord r = TroughRecord();
        test::ExpectRecordsNear(ProjectPlain(c.source, r), c.expected, 1e-4f);
    }
}

// A 100 mm segment across the axis at step 0.05 gives 2001 parts, each at another depth;
// the count is 64-bit, so a long segment at a small step does not wrap.
TEST_F(CylinderProjectionTest, SegmentAcrossTheAxisIsCutIntoParts) {
    EXPECT_EQ(CurvedPartCount(100.0f, 0.05f), 2001);
    EXPECT_EQ(CurvedPartCount(0.05f, 0.05f), 1);
    EXPECT_EQ(CurvedPartCount(3.0f, 0.0f), 1);
    EXPECT_NEAR(static_cast<double>(CurvedPartCount(50000.0f, 0.001f)), 50000001.0, 8.0);  // far beyond 16 bits
    TProjectionRecord r = TroughRecord();
    r.AxisPosition = -10.0f;  // the whole segment on one flank of a wide trough
    r.CylinderRadius = 1000.0f;
    r.CylinderHeight = 10.0f;
    const Records out = ProjectPlain({Rec(11, 0, 0), Rec(12, 0, 0), Rec(12, 0, 100)}, r);
    ASSERT_EQ(out.size(), 2u + 2001u);
    for (size_t i = 2; i < out.size(); ++i) {
        const float y = 100.0f * static_cast<float>(i - 1) / 2001.0f;
        ASSERT_NEAR(+out[i].Y, y, 1e-3) << i;
        const float depth = std::sqrt(1.0e6f - (y + 10.0f) * (y + 10.0f)) - 990.0f;
        ASSERT_NEAR(+out[i].Z, depth, 2e-3) << i;
    }
    EXPECT_NEAR(+r.ZMax, +out[1].Z, 1e-4);  // the deepest point lies next to the axis
}

// A contour start followed by a 3D point elsewhere: the start lies at the bare surface
// depth and the parts interpolate Z from the start's Z to the point's.
TEST_F(CylinderProjectionTest, ContourStartThenPointInterpolatesZ) {
    TProjectionRecord r = TroughRecord();
    const Records out = ProjectPlain({Rec(11, 0, 50), Rec(12, 10, 50, 1)}, r);
    const int64_t n = CurvedPartCount(10.0f, 0.05f);
    ASSERT_EQ(out.size(), static_cast<size_t>(2 + n));
    EXPECT_FLOAT_EQ(+out[1].Z, 10.0f);
    for (int64_t k = 1; k <= n; ++k)
        ASSERT_NEAR(+out[static_cast<size_t>(1 + k)].Z, 10.0f + static_cast<float>(k) / static_cast<float>(n), 1e-4);
}

// A contour start followed by an op-10 line across the trough: the start gets the surface
// depth plus the current depth, and every part lies the current depth below the surface.
TEST_F(CylinderProjectionTest, OpTenLineKeepsTheCurrentDepthBelowTheSurface) {
    TProjectionRecord r = TroughRecord();
    const Records out = ProjectPlain({Rec(11, 5, 30), Rec(10, 5, 70)}, r, 2.0f);
    ASSERT_GT(out.size(), 100u);
    EXPECT_EQ(out[0].Op, op::ContourStart);
    EXPECT_NEAR(+out[1].Z, TroughDepth(30.0f) + 2.0f, 1e-4);
    for (size_t i = 1; i < out.size(); ++i) {
        ASSERT_EQ(out[i].Op, op::Point3D);
        ASSERT_NEAR(+out[i].Z - TroughDepth(+out[i].Y), 2.0f, 1e-3) << +out[i].Y;
    }
}

// ---- Depth ----------------------------------------------------------------------------------

struct DepthCase {
    const char* name;
    float height, radius, toolRadius;
    bool axisX, toolCorrection;
    float x, y, depth;
};

TEST_F(CylinderProjectionTest, CylinderDepthFollowsTheSegment) {
    const float r50 = 50.0f;
    const DepthCase cases[] = {
        {"concave on the axis", 10, r50, 0, true, false, 0, 50, 10},
        {"concave at 20 mm", 10, r50, 0, true, false, 33, 70, std::sqrt(2500.0f - 400.0f) - 40.0f},
        {"concave beyond the chord", 10, r50, 0, true, false, 0, 85, 0},
        {"concave beyond the radius", 10, r50, 0, true, false, 0, 120, 0},
        {"half-cylinder trough", 50, r50, 0, true, false, 0, 80, std::sqrt(2500.0f - 900.0f)},
        {"convex crest on the axis", -10, r50, 0, true, false, 0, 50, 0},
        {"convex at 20 mm", -10, r50, 0, true, false, 0, 30, 50.0f - std::sqrt(2100.0f)},
        {"convex at the rim and beyond", -10, r50, 0, true, false, 0, 5, 10},
        {"H 0: depth 0 everywhere", 0, r50, 0, true, false, 0, 20, 0},
        {"axis along Y measures X", 10, r50, 0, false, false, 70, 3, std::sqrt(2500.0f - 400.0f) - 40.0f},
        {"trough with a ball: the radius less the ball", 10, r50, 5, true, true, 0, 70,
         std::sqrt(45.0f * 45.0f - 400.0f) - 35.0f},
        {"bar with a ball: the radius plus the ball", -10, r50, 5, true, true, 0, 30,
         55.0f - std::sqrt(55.0f * 55.0f - 400.0f)},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.name);
        TProjectionRecord r = TroughRecord();
        r.CylinderHeight = c.height;
        r.CylinderRadius = c.radius;
        r.ToolRadius = c.toolRadius;
        r.AxisIsX = c.axisX ? 1 : 0;
        TCylinderSurface s;
        SetUpCylinderSurface(r, c.toolCorrection, s);
        EXPECT_NEAR(CylinderDepth(s, c.x, c.y), c.depth, 1e-4);
    }
    EXPECT_TRUE(script::BoxesShown().empty());
}

// A ball larger than a trough's radius: message 27 and Reff 0, depth 0 but on the axis.
TEST_F(CylinderProjectionTest, BallLargerThanTheTroughShowsMessage27) {
    TProjectionRecord r = TroughRecord();
    r.CylinderRadius = 4.0f;
    r.CylinderHeight = 2.0f;
    r.ToolRadius = 5.0f;
    script::PushBoxAnswer(platform::IDOK);
    TCylinderSurface s;
    SetUpCylinderSurface(r, true, s);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find("Grenzwert"), std::string::npos);  // message 27
    EXPECT_EQ(+s.Reff, 0.0f);
    EXPECT_FLOAT_EQ(CylinderDepth(s, 0, 50), 2.0f);
    EXPECT_FLOAT_EQ(CylinderDepth(s, 0, 50.5f), 0.0f);
}

// ---- Wrapping -------------------------------------------------------------------------------

TEST_F(CylinderProjectionTest, WrappingRollsDistancesAlongTheArc) {
    struct {
        float v, wrapped;
    } cases[] = {{55.0f, 54.7943f}, {45.0f, 45.2057f}, {70.0f, 60.0f}, {50.0f, 50.0f}, {20.0f, 40.0f},
                 {50.0f + 5.0f * 3.14159265f, 60.0f}};
    for (const auto& c : cases) EXPECT_NEAR(WrapAcrossAxis(c.v, 50.0f, 10.0f), c.wrapped, 1e-4) << c.v;
}

// The drawing is rewritten through "VekAR1.TMP": a plain drawing keeps its op-10 records,
// cut at the step and wrapped across the axis; only records after an op-12 record take the
// current depth; op 27 and the header records pass unchanged.
TEST_F(CylinderProjectionTest, WrappingRewritesTheDrawing) {
    TProjectionRecord r = TroughRecord();
    r.AxisPosition = 50.0f;
    r.CylinderRadius = 10.0f;
    r.StepX = 1.0f;
    r.StepY = 2.5f;  // the smaller step cuts
    test::WriteRecordFile(Path(kProjectionSourceFile),
                          {Rec(156, 0, 3), Rec(11, 0, 50), Rec(10, 0, 55), Rec(10, 0, 50), Rec(27, 1, 1, 1),
                           Rec(11, 10, 55), Rec(12, 10, 60, 1), Rec(10, 10, 70), Rec(12, 10, 75, 3)});
    WrapSourcesOntoCylinder(r);
    const Records out = test::ReadRecordFile(Path(kProjectionSourceFile));
    // The parts of a segment across the axis (at X x, from y0 to y1, Z z0 to z1): n =
    // trunc (length / 1) + 1 of them, each wrapped.
    Records expected;
    auto parts = [&](uint8_t o, float x, float y0, float y1, float z0, float z1) {
        const int n = static_cast<int>(std::trunc(std::fabs(y1 - y0))) + 1;
        for (int k = 1; k <= n; ++k) {
            const float f = static_cast<float>(k) / static_cast<float>(n);
            expected.push_back(Rec(o, x, WrapAcrossAxis(y0 + f * (y1 - y0), 50.0f, 10.0f), z0 + f * (z1 - z0)));
        }
    };
    expected = {Rec(156, 0, 3), Rec(11, 0, 50)};
    parts(10, 0, 50, 55, 0, 0);
    parts(10, 0, 55, 50, 0, 0);
    expected.push_back(Rec(27, 1, 1, 1));
    expected.push_back(Rec(11, 10, 50 + 10.0f * std::sin(0.5f)));
    parts(12, 10, 55, 60, 0, 1);
    parts(12, 10, 60, 70, 1, 3);  // the op-10 record after an op-12 one takes the current depth
    // The last segment runs on the rim line (beyond a quarter circumference) at one Z: every
    // part lies closer than 0.005 to the record written last and is left out.
    test::ExpectRecordsNear(out, expected, 1e-4f);
    EXPECT_NEAR(+out.back().Y, 60.0f, 1e-4);
}

// A radius of 0 is refused before anything is written; code 8797 in mode 'W' warns (2181).
TEST_F(CylinderProjectionTest, WrappingIsRefusedWithoutRadiusAndOutsideDrawingMode) {
    const Records drawing = {Rec(11, 0, 50), Rec(10, 0, 55)};
    test::WriteRecordFile(Path(kProjectionSourceFile), drawing);
    TProjectionRecord r = TroughRecord();
    r.CylinderRadius = 0.0f;
    script::PushBoxAnswer(platform::IDOK);
    WrapSourcesOntoCylinder(r);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find(GetMessageText(685, -39)), std::string::npos);
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path(kProjectionSourceFile)), drawing);

    r.CylinderRadius = 10.0f;
    r.SourceMode = kSourcesWorkLayers;
    TCylinderKindState state;
    script::PushBoxAnswer(platform::IDOK);
    RunCylinderCommand(r, 8797, state);
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_NE(script::BoxesShown()[1].text.find(GetMessageText(2181, -39)), std::string::npos);
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path(kProjectionSourceFile)), drawing);
}

// ---- Project command ------------------------------------------------------------------------

// Mode 'W': a WLayer file that holds only a tool header counts as absent (its PLayer file
// stays empty); the others are projected with the function code 23.
TEST_F(CylinderProjectionTest, WorkLayersHoldingOnlyAHeaderAreLeftEmpty) {
    TProjectionRecord r = TroughRecord();
    r.SourceMode = kSourcesWorkLayers;
    for (int i = 0; i < 16; ++i) CreateEmptyFile(WLayerFileName(i));
    Records header(12, Rec(150, 0, 0));
    header[0] = Rec(155, 0, 0);
    test::WriteRecordFile(Path("WLayer1.TMP"), header);
    Records path = header;
    path.push_back(Rec(156, 0, 0.5f));
    path.push_back(Rec(11, 0, 50));
    path.push_back(Rec(10, 100, 50));
    test::WriteRecordFile(Path("WLayer2.TMP"), path);
    TCylinderSurface surface;
    script::PressKey(platform::VK_F1);  // the form shows only the option row
    RunCurvedKindProjection(r, false, CylinderKind(r, surface));
    EXPECT_EQ(test::ReadRecordFile(Path("PLayer1.TMP")).size(), 0u);
    const Records out = test::ReadRecordFile(Path("PLayer2.TMP"));
    ASSERT_EQ(out.size(), 12u + 1u + 3u);
    EXPECT_FLOAT_EQ(+out[0].X, 23.0f);  // the header's op-155 record
    EXPECT_FLOAT_EQ(+out.back().Z, 10.5f);
    EXPECT_FLOAT_EQ(+r.ZMax, 10.5f);
    EXPECT_EQ(r.PLayerMaker, kPLayersByProjection);
}

// ---- Command loop ---------------------------------------------------------------------------

std::vector<uint16_t> g_codes;
std::vector<std::pair<int, std::string>> g_captions;

void NextCylinderCode() { test::TakeNextCommandCode(g_codes); }

// Swapping the axis, shading, a typed position and a cancelled one; the captions follow
// the values, the record is stored when the loop ends and the picture follows axis and sign.
TEST_F(CylinderProjectionTest, LoopSwapsTheAxisTakesThePositionAndStoresTheRecord) {
    g_codes = {8721, 8726, 8722, 8722};
    g_captions.clear();
    ProjectionWaitForCommandHook = NextCylinderCode;
    ProjectionMenuSuffixHook = [](int index, const std::string& text) { g_captions.emplace_back(index, text); };
    TProjectionRecord r = TroughRecord();
    r.CylinderRadius = 40.0f;
    script::TypeText("30\r");  // the first position
    script::TypeText("77");
    script::TypeChar(27);  // the second is cancelled
    RunCylinderProjection(r);
    ProjectionWaitForCommandHook = nullptr;
    ProjectionMenuSuffixHook = nullptr;

    TProjectionRecord stored{};
    ReadParamSection(kProjectionSection, &stored, sizeof stored);
    EXPECT_EQ(stored.AxisIsX, 0);
    EXPECT_FLOAT_EQ(+stored.AxisPosition, 30.0f);
    ASSERT_GE(g_captions.size(), 3u);
    const std::vector<std::pair<int, std::string>> last(g_captions.end() - 3, g_captions.end());
    EXPECT_EQ(last[0], (std::pair<int, std::string>{1, FormatNumber(8, 3, 30.0f)}));
    EXPECT_EQ(last[1], (std::pair<int, std::string>{2, FormatNumber(8, 3, 40.0f)}));
    EXPECT_EQ(last[2], (std::pair<int, std::string>{3, "   Y"}));

    struct {
        uint8_t axisX;
        float height;
        const char* picture;
    } pictures[] = {{1, -1.0f, "ProjBRadXE"}, {1, 0.0f, "ProjBRadXE"}, {1, 2.0f, "ProjBRadXV"},
                    {0, -1.0f, "ProjBRadYE"}, {0, 2.0f, "ProjBRadYV"}};
    for (const auto& p : pictures) {
        r.AxisIsX = p.axisX;
        r.CylinderHeight = p.height;
        EXPECT_STREQ(CylinderKindPicture(r), p.picture);
    }
}

// The guide lines are drawn in exclusive-or (twice: gone); the side panel of an X axis shows
// the trough empty above the surface on the axis and hatched material at the rim.
TEST_F(CylinderProjectionTest, GuideLinesAndTheSectionPanel) {
    TProjectionRecord r = TroughRecord();
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 100.0f};
    TCylinderKindState state;
    RunCylinderCommand(r, 1105, state);  // lays out the display with the lines shown
    int16_t sx = 0, axisY = 0, chordY = 0, rimY = 0;
    WorldToScreen(50.0f, 50.0f, sx, axisY);
    WorldToScreen(50.0f, 80.0f, sx, chordY);
    WorldToScreen(50.0f, 95.0f, sx, rimY);
    auto row = [&](int y) {
        std::vector<uint32_t> pixels;
        for (int x = state.Plate.X1 + 2; x < state.Plate.X2 - 2; ++x) pixels.push_back(platform::GetPixel(DrawDC, x, y));
        return pixels;
    };
    const std::vector<uint32_t> axisShown = row(axisY), chordShown = row(chordY), rimShown = row(rimY);
    DrawCylinderGuideLines(r);
    EXPECT_NE(row(axisY), axisShown);
    EXPECT_NE(row(chordY), chordShown);
    EXPECT_EQ(row(rimY), rimShown);  // no line there
    DrawCylinderGuideLines(r);
    EXPECT_EQ(row(axisY), axisShown);
    EXPECT_EQ(row(chordY), chordShown);

    // Side panel: depth to the left of its right edge, 10 mm on the axis.
    const TPanelRect& p = state.SidePanel;
    const int troughWidth = static_cast<int>(10.0f * ViewScaleX);
    ASSERT_GT(troughWidth, 6);
    const uint32_t empty = platform::GetPixel(DrawDC, p.X2 - 2, axisY);  // the plate colour
    int materialOnAxis = 0, materialAtRim = 0;
    for (int x = p.X2 - troughWidth + 3; x < p.X2 - 1; ++x) {
        materialOnAxis += platform::GetPixel(DrawDC, x, axisY) != empty;
        materialAtRim += platform::GetPixel(DrawDC, x, rimY) != empty;
    }
    EXPECT_EQ(materialOnAxis, 0);
    EXPECT_GT(materialAtRim, 0);

    // An axis along Y: the top panel, depth below its top edge.
    r.AxisIsX = 0;
    DrawCylinderPanels(r, state);
    const TPanelRect& t = state.TopPanel;
    int16_t axisX = 0, rimX = 0, sy = 0;
    WorldToScreen(50.0f, 0.0f, axisX, sy);
    WorldToScreen(95.0f, 0.0f, rimX, sy);
    const uint32_t topEmpty = platform::GetPixel(DrawDC, axisX, t.YTop + 2);
    materialOnAxis = materialAtRim = 0;
    for (int y = t.YTop + 2; y < t.YTop + troughWidth - 3; ++y) {
        materialOnAxis += platform::GetPixel(DrawDC, axisX, y) != topEmpty;
        materialAtRim += platform::GetPixel(DrawDC, rimX, y) != topEmpty;
    }
    EXPECT_EQ(materialOnAxis, 0);
    EXPECT_GT(materialAtRim, 0);
}

// ---- Flank correction -----------------------------------------------------------------------

struct ContactCase {
    const char* name;
    float c, z;
    bool shifted;
};

// The contact depth is Z + (e + f) / 2 with the axis moved by t (f - e) / 2 towards the
// deeper edge; a point beyond R' keeps its Z, a contact above the path depth too.
TEST_F(CylinderProjectionTest, FlankContactLowersTheTipByTheMeanEdgeDepth) {
    TFlankRun run;
    run.FlankAngle = 30.0f;
    run.TipRadius = 0.1f;
    FlankSegment(10.0f, 50.0f, 1.0f, run.Radius, run.K);
    EXPECT_FLOAT_EQ(run.Radius, 50.35f);
    EXPECT_FLOAT_EQ(run.K, 40.35f);
    const float t = std::tan(30.0f * 3.14159265f / 180.0f);
    const ContactCase cases[] = {
        {"below the axis", 35.0f, 1.0f, true}, {"above the axis", 62.0f, 0.5f, true},
        {"beyond R'", 101.0f, 1.0f, false},    {"beyond R' below", -1.0f, 0.3f, false},
        {"outside the chord: the contact lies above the path depth", 10.0f, 1.0f, false},
    };
    for (const ContactCase& cc : cases) {
        SCOPED_TRACE(cc.name);
        float c = cc.c;
        const float tip = FlankContactDepth(run, c, 50.0f, cc.z);
        const float a = std::fabs(50.0f - cc.c);
        if (!cc.shifted) {
            EXPECT_FLOAT_EQ(tip, cc.z);
            EXPECT_FLOAT_EQ(c, cc.c);
            continue;
        }
        const float w = cc.z * t + 0.1f;
        auto edge = [&](float u) { return std::sqrt(run.Radius * run.Radius - u * u) - run.K; };
        const float e = edge(a + w), f = edge(a - w);
        EXPECT_NEAR(tip, cc.z + (e + f) / 2.0f, 1e-3);
        // towards the deeper edge, the one nearer the axis
        const float towardsAxis = t * (f - e) / 2.0f;
        EXPECT_NEAR(std::fabs(c - cc.c), towardsAxis, 1e-3);
        EXPECT_LT(std::fabs(c - 50.0f), a);
    }
    // Convex depth: the plain circle, at most K.
    TFlankRun bar;
    FlankSegment(-10.0f, 50.0f, 1.0f, bar.Radius, bar.K);
    EXPECT_FLOAT_EQ(bar.Radius, 50.0f);
    EXPECT_FLOAT_EQ(FlankConvexDepth(bar, 20.0f), 50.0f - std::sqrt(2100.0f));
    EXPECT_FLOAT_EQ(FlankConvexDepth(bar, 45.0f), 10.0f);
    EXPECT_FLOAT_EQ(FlankConvexDepth(bar, 60.0f), 10.0f);
}

// Flank angle 1 degree or less, or ToolOption 0: the output is byte-identical to the plain
// projector's.
TEST_F(CylinderProjectionTest, FlatCutterOrOptionOffGivesThePlainProjection) {
    const Records source = {Rec(11, 5, 30), Rec(10, 5, 70), Rec(27, 5, 70, -2), Rec(11, 50, 40), Rec(12, 90, 60, 1)};
    test::WriteRecordFile(Path(kProjectionSourceFile), source);
    auto project = [&](uint8_t option) {
        TProjectionRecord r = TroughRecord();
        r.ToolOption = option;
        script::PressKey(platform::VK_F1);  // the tool values as they are
        ProjectOntoCylinder(r, false);
        return test::ReadFileBytes(Path("PLayer0.TMP"));
    };
    for (const float flank : {1.0f, 0.5f, 0.0f}) {
        StoreVCutter(flank);
        const std::vector<uint8_t> plain = project(0);
        ASSERT_GT(plain.size(), 13u * 20u);
        EXPECT_EQ(project(1), plain) << flank;
    }
    EXPECT_TRUE(script::BoxesShown().empty());
}

// A V-cutter with the option on: points beyond R' keep their Z, op-27 records pass
// unchanged, concave points go down by the contact and are written as op 12.
TEST_F(CylinderProjectionTest, FlankCorrectedCylinderProjection) {
    StoreVCutter(30.0f);
    test::WriteRecordFile(Path(kProjectionSourceFile),
                          {Rec(11, 5, 110), Rec(12, 5, 110.02f, 0.7f), Rec(27, 8, 8, -3), Rec(11, 20, 45),
                           Rec(10, 20, 45.03f)});
    TProjectionRecord r = TroughRecord();
    r.ToolOption = 1;
    script::PressKey(platform::VK_F1);
    ProjectOntoCylinder(r, false);
    const Records out = test::ReadRecordFile(Path("PLayer0.TMP"));
    ASSERT_EQ(out.size(), 12u + 7u);
    for (size_t i = 0; i < 12; ++i) {
        if (out[i].Op == 155) {
            EXPECT_FLOAT_EQ(+out[i].X, 23.0f);
        }
    }
    const Records body(out.begin() + 12, out.end());
    // Beyond R' (60 mm from the axis): unshifted, at the path's own Z.
    EXPECT_EQ(body[0].Op, op::ContourStart);
    EXPECT_FLOAT_EQ(+body[1].Y, 110.0f);
    EXPECT_FLOAT_EQ(+body[1].Z, 0.7f);
    EXPECT_FLOAT_EQ(+body[2].Z, 0.7f);
    EXPECT_EQ(body[3].Op, 27);  // unchanged
    EXPECT_FLOAT_EQ(+body[3].Z, -3.0f);
    // The op-10 line 5 mm from the axis at the tool's depth 1: the tip sinks by the mean
    // depth of the groove's edges and moves towards the axis.
    TFlankRun run;
    run.FlankAngle = 30.0f;
    run.TipRadius = 0.1f;
    FlankSegment(10.0f, 50.0f, 1.0f, run.Radius, run.K);
    float c = 45.0f;
    const float tip = FlankContactDepth(run, c, 50.0f, 1.0f);
    EXPECT_EQ(body[4].Op, op::ContourStart);
    EXPECT_NEAR(+body[5].Z, tip, 1e-4);
    EXPECT_NEAR(+body[5].Y, c, 1e-4);
    EXPECT_GT(+body[5].Y, 45.0f);
    EXPECT_GT(tip, 1.0f + TroughDepth(45.0f) - 0.1f);
    EXPECT_EQ(body[6].Op, op::Point3D);
}

// Mode 'W' takes the tool of the path file as it is: without a feed it fails the check,
// whose own warning and then message 508 are shown, and the file is not projected.
TEST_F(CylinderProjectionTest, FlankCheckRefusesATooledPathWithoutFeed) {
    StoreVCutter(30.0f);
    TToolRecord tool{};
    GetToolRecord(tool, 0);
    tool.VXY = 0.0f;
    StoreToolRecord(tool, 1);
    for (int i = 0; i < 16; ++i) CreateEmptyFile(WLayerFileName(i));
    WriteProjectionToolHeader(1, true, WLayerFileName(2), 0.0f, 2.0f, 1.0f, 0.0f);
    Records path = test::ReadRecordFile(Path("WLayer2.TMP"));
    path.push_back(Rec(11, 0, 40));
    path.push_back(Rec(10, 10, 40));
    test::WriteRecordFile(Path("WLayer2.TMP"), path);
    TProjectionRecord r = TroughRecord();
    r.SourceMode = kSourcesWorkLayers;
    r.ToolOption = 1;
    script::PressKey(platform::VK_F1);  // the option row as it is
    script::PushBoxAnswer(platform::IDOK);
    script::PushBoxAnswer(platform::IDOK);
    ProjectOntoCylinder(r, false);
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_NE(script::BoxesShown()[1].text.find("Keine Bearbeitungsbahnen"), std::string::npos);  // message 508
    EXPECT_EQ(test::ReadRecordFile(Path("PLayer2.TMP")).size(), 0u);
}

// The saddle's second run writes into the emptied target: one tool header, then the path.
TEST_F(CylinderProjectionTest, SaddleFlankResultHoldsOneToolHeader) {
    StoreVCutter(30.0f);
    TProjectionRecord r = TroughRecord();
    r.SaddlePosition1 = 50.0f;
    r.SaddlePosition2 = 50.0f;
    r.SaddleHeight1 = 5.0f;
    r.SaddleRadius1 = 40.0f;
    r.SaddleHeight2 = -5.0f;
    r.SaddleRadius2 = 60.0f;
    WriteProjectionToolHeader(0, true, PLayerFileName(0), 0.0f, 2.0f, 1.0f, kSaddleFunctionCode);
    test::WriteRecordFile(Path("SRC.TMP"), {Rec(11, 20, 45), Rec(10, 20, 55)});
    TToolRecord tool{};
    GetToolRecord(tool, 0);
    SaddleFlankSetUp(Path("SRC.TMP"), PLayerFileName(0), tool, r);
    const Records out = test::ReadRecordFile(Path("PLayer0.TMP"));
    size_t headers = 0;
    for (const TVectorRecord& rec : out) headers += rec.Op == 155;
    EXPECT_EQ(headers, 1u);
    ASSERT_GT(out.size(), 14u);
    EXPECT_EQ(out[12].Op, op::ContourStart);
    for (size_t i = 13; i < out.size(); ++i) EXPECT_EQ(out[i].Op, op::Point3D);
}

// ---- Body panels ----------------------------------------------------------------------------

TEST_F(CylinderProjectionTest, BodyProfilesAndDerivedValues) {
    TProjectionRecord r{};
    r.BodyTopDiameter = 1.0f;
    r.BodyBaseDiameter = 5.0f;
    r.BodyFlankAngle = 30.0f;
    EXPECT_NEAR(ConeHeightFromAngle(r), 1.1547f, 1e-4);
    r.BodyHeight = 2.0f;
    EXPECT_NEAR(ConeAngleFromHeight(r), 45.0f, 1e-3);
    r.BodyBaseDiameter = 1.0f;  // equal diameters: the angle stays
    EXPECT_FLOAT_EQ(ConeAngleFromHeight(r), 30.0f);

    struct {
        const char* name;
        float top, base, height;
        Records profile;
    } cones[] = {
        {"apex and base", 0.0f, 5.0f, 3.0f, {Rec(11, 0, 3), Rec(10, 2.5f, 0)}},
        {"truncated", 1.0f, 5.0f, 3.0f, {Rec(11, 0, 3), Rec(10, 0.5f, 3), Rec(10, 2.5f, 0)}},
        {"negative height", 1.0f, 5.0f, -2.0f, {Rec(11, 0, 0), Rec(10, 0.5f, 0), Rec(10, 2.5f, 2)}},
    };
    for (const auto& c : cones) {
        SCOPED_TRACE(c.name);
        r.BodyTopDiameter = c.top;
        r.BodyBaseDiameter = c.base;
        r.BodyHeight = c.height;
        test::ExpectRecordsFloatEq(ConeProfile(r), c.profile);
    }

    EXPECT_NEAR(RingWidthFromHeight(5.0f, 2.0f), 8.0f, 1e-4);
    EXPECT_NEAR(RingWidthFromHeight(5.0f, -2.0f), 8.0f, 1e-4);
    EXPECT_NEAR(RingHeightFromWidth(5.0f, 8.0f, -1.0f), -2.0f, 1e-4);
    EXPECT_NEAR(RingHeightFromWidth(5.0f, 12.0f, 1.0f), 5.0f - 0.001f, 1e-4);
    r.RingOffset = 10.0f;
    r.RingArcRadius = 5.0f;
    r.RingArcHeight = 2.0f;
    r.RingArcWidth = 8.0f;
    for (const float h : {2.0f, -2.0f}) {
        r.RingArcHeight = h;
        const Records ring = RingProfile(r);
        ASSERT_GT(ring.size(), 4u);
        EXPECT_EQ(ring[0].Op, op::ContourStart);
        EXPECT_FLOAT_EQ(+ring[1].X, 6.0f);
        EXPECT_NEAR(+ring.back().X, 14.0f, 1e-3);
        EXPECT_NEAR(+ring.back().Y, 0.0f, 1e-3);
        float peak = 0.0f;
        for (const TVectorRecord& p : ring) peak = std::fabs(p.Y) > std::fabs(peak) ? +p.Y : peak;
        EXPECT_NEAR(peak, -h, 0.01f);  // the arc's start and sweep put a positive height's bulge below the chord
    }
}

// The cone panel: the height typed derives the angle; F1 stores section 5 and writes the
// profile; cancelled, neither the store nor the file changes.
TEST_F(CylinderProjectionTest, ConePanelStoresAndWritesItsProfile) {
    TProjectionRecord r{};
    ReadParamSection(kProjectionSection, &r, sizeof r);
    EXPECT_NEAR(+r.BodyHeight, 2.3094f, 1e-4);  // the stored default stays as it is
    const int fieldX = ScreenWidth - 328 + 4 * 8 + 29 * 8 + 10;
    const int heightRowY = (10 + 3) * 16 + 10;
    script::Click(script::Button::Left, fieldX, heightRowY);
    script::TypeText("4\r");
    script::TypeChar(27);  // Esc leaves the field editor
    script::PressKey(platform::VK_F1);
    EXPECT_TRUE(EditConeBody(r));
    EXPECT_FLOAT_EQ(+r.BodyHeight, 4.0f);
    EXPECT_NEAR(+r.BodyFlankAngle, 63.4349f, 1e-3);  // arctan (4 / 2)
    TProjectionRecord stored{};
    ReadParamSection(kProjectionSection, &stored, sizeof stored);
    EXPECT_FLOAT_EQ(+stored.BodyHeight, 4.0f);
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path(kProjectionPathFile)),
                               {Rec(11, 0, 4), Rec(10, 0.5f, 4), Rec(10, 2.5f, 0)});

    script::Click(script::Button::Left, fieldX, heightRowY);
    script::TypeText("1\r");
    script::TypeChar(27);  // Esc leaves the field editor
    script::Click(script::Button::Right, fieldX, heightRowY);
    EXPECT_FALSE(EditConeBody(r));
    EXPECT_FLOAT_EQ(+r.BodyHeight, 1.0f);  // kept in memory
    ReadParamSection(kProjectionSection, &stored, sizeof stored);
    EXPECT_FLOAT_EQ(+stored.BodyHeight, 4.0f);
    EXPECT_EQ(test::ReadRecordFile(Path(kProjectionPathFile)).size(), 3u);
}

// The ring panel: a typed height derives the width, a typed width the height with the sign
// it had; F1 stores both and writes the ring's profile.
TEST_F(CylinderProjectionTest, RingPanelDerivesWidthAndHeight) {
    TProjectionRecord r{};
    ReadParamSection(kProjectionSection, &r, sizeof r);  // offset 10, R 5, H 2, W 8
    const int fieldX = ScreenWidth - 328 + 4 * 8 + 29 * 8 + 10;
    script::Click(script::Button::Left, fieldX, (10 + 2) * 16 + 10);
    script::TypeText("-3\r");  // the height; Enter goes on to the width
    script::TypeText("6\r");   // the width: the height follows with its minus sign
    script::TypeChar(27);
    script::PressKey(platform::VK_F1);
    EXPECT_TRUE(EditTorusBody(r));
    EXPECT_FLOAT_EQ(+r.RingArcWidth, 6.0f);
    EXPECT_NEAR(+r.RingArcHeight, -1.0f, 1e-4);  // 5 - sqrt(25 - 9)
    TProjectionRecord stored{};
    ReadParamSection(kProjectionSection, &stored, sizeof stored);
    EXPECT_NEAR(+stored.RingArcHeight, -1.0f, 1e-4);
    const Records profile = test::ReadRecordFile(Path(kProjectionPathFile));
    ASSERT_GT(profile.size(), 3u);
    EXPECT_FLOAT_EQ(+profile[1].X, 7.0f);  // offset 10 less half the width
    EXPECT_NEAR(+profile.back().X, 13.0f, 1e-3);
}

// The circular-segment panel opened with R 5, H 2 derives W 8: taken as given in mode
// "H + W" with H 2 it gives R 5 again. In mode "R + H" an H typed above R gives R = H + 0.0001.
TEST_F(CylinderProjectionTest, SegmentPanelDerivesTheChordAndKeepsRAboveH) {
    const auto clickOk = [] { script::Click(script::Button::Left, ScreenWidth - 48 + 11, 49 + 4 + 11); };
    script::PressKey(platform::VK_DOWN);
    script::PressKey(platform::VK_DOWN);
    script::TypeText("\r");  // "H + W"
    script::TypeText("2\r");  // H, then W as shown
    clickOk();
    float radius = 5.0f, height = 2.0f, extra = -1.0f;
    ASSERT_TRUE(EditCircularSegment(radius, height, extra));
    EXPECT_NEAR(radius, 5.0f, 1e-4);
    EXPECT_FLOAT_EQ(height, 2.0f);

    script::TypeText("\r");    // "R + H"
    script::TypeText("3\r");   // R
    script::TypeText("7\r");   // H above R
    clickOk();
    radius = 5.0f;
    height = 2.0f;
    ASSERT_TRUE(EditCircularSegment(radius, height, extra));
    EXPECT_FLOAT_EQ(height, 7.0f);
    EXPECT_NEAR(radius, 7.0001f, 1e-5);
}

}  // namespace
}  // namespace zevo
