// The poly-radius kind: the radius along the profile (steps, ends, profiles of fewer than
// two points), the depth of the convex and the concave body, the tool correction of the
// profile, the project command, the loop and the outline.
#include "projection/PolyRadiusProjection.h"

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
#include "platform/Script.h"
#include "projection/CurvedProjection.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionPathServices.h"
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

// A profile that rises from radius 10 at 0 to 20 at 50, steps down to 5 there and runs on
// at 5 to 100.
const Records kSteppedProfile = {{op::ContourStart, 0, 10, 0}, {op::Point, 50, 20, 0}, {op::Point, 50, 5, 0},
                                 {op::Point, 100, 5, 0}};

class PolyRadiusProjectionTest : public test::ProjectionScreenTest {
protected:
    void SetUp() override {
        ProjectionScreenTest::SetUp();
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 200.0f, 100.0f};
    }

    void WriteProfile(const Records& profile) { test::WriteRecordFile(Path(kProjectionPathFile), profile); }

    static TProjectionRecord Body(bool concave, bool axisX = true) {
        TProjectionRecord r{};
        ReadParamSection(kProjectionSection, &r, sizeof r);
        r.SourceMode = kSourcesDrawing;
        r.LiftEnabled = 0;
        r.AxisIsX = axisX ? 1 : 0;
        r.AxisPosition = 50.0f;
        r.PolyRadiusConcave = concave ? 1 : 0;
        r.ToolRadius = 0.0f;
        r.StepX = r.StepY = 0.5f;
        return r;
    }
};

// A point at t gives its own radius; just past a step the second point's radius starts;
// before the first point the radius is practically the first point's; beyond the last it
// is 0. A step at the very first point divides by nothing smaller than 0.0001.
TEST_F(PolyRadiusProjectionTest, RadiusAlongTheProfile) {
    struct Case {
        const char* name;
        float t, radius;
    } cases[] = {
        {"before the first point", -5.0f, 10.0f}, {"the first point", 0.0f, 10.0f},
        {"halfway up", 25.0f, 15.0f},              {"just before the step", 49.9f, 19.98f},
        {"at the step", 50.0f, 20.0f},             {"just past the step", 50.5f, 5.0f},
        {"the last point", 100.0f, 5.0f},          {"beyond the last point", 100.01f, 0.0f},
    };
    WriteProfile(kSteppedProfile);
    TPolyRadiusProfile profile;
    LoadPolyRadiusProfile(Body(true), false, profile);
    ASSERT_EQ(profile.Position.size(), 4u);
    EXPECT_FLOAT_EQ(profile.Largest, 20.0f);
    for (const Case& c : cases) EXPECT_NEAR(ProfileRadiusAt(profile, c.t), c.radius, 1e-3f) << c.name;

    WriteProfile({{op::ContourStart, 0, 10, 0}, {op::Point, 0, 20, 0}, {op::Point, 50, 20, 0}});
    LoadPolyRadiusProfile(Body(true), false, profile);
    for (const float t : {-1.0f, 0.0f, 0.00001f, 25.0f}) {
        const float r = ProfileRadiusAt(profile, t);
        EXPECT_TRUE(std::isfinite(r)) << t;
        EXPECT_NEAR(r, 20.0f, 1e-3f) << t;
    }
}

// The radius straight from the rule, searching the points one by one.
float RadiusByTheRule(const std::vector<float>& x, const std::vector<float>& y, float t) {
    const size_t n = x.size() - 1;
    size_t j = n;
    for (size_t k = 1; k < n; ++k)
        if (x[k] >= t) {
            j = k;
            break;
        }
    const float d = std::max(t - x[j - 1], 0.0001f);
    const float e = std::max(x[j] - x[j - 1], d);
    if (x[j] < t) return 0.0f;
    return y[j - 1] + (y[j] - y[j - 1]) / e * d;
}

// Profiles whose positions step back (a file the import did not check) find the same
// point as the rule's search from the start.
TEST_F(PolyRadiusProjectionTest, TheSearchFindsTheRulesPointOnAnyProfile) {
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) % 10000) / 100.0f;  // 0 .. 100
    };
    for (int round = 0; round < 20; ++round) {
        Records profile;
        const int points = 2 + round * 7;
        for (int i = 0; i < points; ++i) profile.push_back({op::Point, next(), next() / 4.0f, 0});
        WriteProfile(profile);
        TPolyRadiusProfile loaded;
        LoadPolyRadiusProfile(Body(true), false, loaded);
        ASSERT_EQ(loaded.Position.size(), static_cast<size_t>(points));
        for (float t = -5.0f; t <= 105.0f; t += 0.37f)
            EXPECT_EQ(ProfileRadiusAt(loaded, t), RadiusByTheRule(loaded.Position, loaded.Radius, t)) << round << " " << t;
    }
}

// Beyond the profile's last point the concave body is 0 deep and the convex one M deep;
// inside, the mould is r deep on the axis and the turned part's highest line M - r.
TEST_F(PolyRadiusProjectionTest, DepthOfBothBodiesOnBothAxes) {
    struct Case {
        const char* name;
        bool concave;
        float along, across, depth;
    } cases[] = {
        {"convex beyond the last point", false, 150.0f, 50.0f, 20.0f},
        {"convex beyond the last point, off the axis", false, 150.0f, 90.0f, 20.0f},
        {"concave beyond the last point", true, 150.0f, 50.0f, 0.0f},
        {"convex on the axis", false, 25.0f, 50.0f, 5.0f},
        {"convex off the axis", false, 25.0f, 60.0f, 20.0f - std::sqrt(125.0f)},
        {"convex beside the body", false, 25.0f, 70.0f, 20.0f},
        {"convex at the largest radius", false, 50.0f, 50.0f, 0.0f},
        {"concave on the axis", true, 25.0f, 50.0f, 15.0f},
        {"concave off the axis", true, 25.0f, 40.0f, std::sqrt(125.0f)},
        {"concave beside the body", true, 25.0f, 70.0f, 0.0f},
        {"concave before the first point", true, -30.0f, 50.0f, 10.0f},
    };
    WriteProfile(kSteppedProfile);
    for (const Case& c : cases) {
        for (const bool axisX : {true, false}) {
            TPolyRadiusSurface s;
            SetUpPolyRadiusSurface(Body(c.concave, axisX), false, s);
            const float x = axisX ? c.along : c.across, y = axisX ? c.across : c.along;
            EXPECT_NEAR(PolyRadiusDepth(s, x, y), c.depth, 1e-3f) << c.name << (axisX ? " X" : " Y");
        }
    }
}

// No profile file, an empty one and a single point: radius 0 everywhere, so the concave
// body is nowhere deep and the convex one everywhere M deep (0 without points).
TEST_F(PolyRadiusProjectionTest, ProfilesOfFewerThanTwoPointsHaveNoRadius) {
    struct Case {
        const char* name;
        bool file;
        Records profile;
        float largest;
    } cases[] = {
        {"no file", false, {}, 0.0f},
        {"empty file", true, {}, 0.0f},
        {"one point", true, {{op::ContourStart, 30, 12, 0}}, 12.0f},
    };
    for (const Case& c : cases) {
        std::remove(Path(kProjectionPathFile).c_str());
        if (c.file) WriteProfile(c.profile);
        for (const bool concave : {true, false}) {
            TPolyRadiusSurface s;
            SetUpPolyRadiusSurface(Body(concave), false, s);
            EXPECT_EQ(s.Profile.Largest, c.largest) << c.name;
            for (float x = -10.0f; x <= 110.0f; x += 10.0f) {
                EXPECT_EQ(ProfileRadiusAt(s.Profile, x), 0.0f) << c.name;
                EXPECT_EQ(PolyRadiusDepth(s, x, 50.0f), concave ? 0.0f : c.largest) << c.name << " " << x;
            }
        }
        EXPECT_EQ(CalcErrorCode, 0) << c.name;
    }
}

// With tool correction the convex body's profile moves out by the ball radius and the
// concave one's in; a radius driven below 0 becomes 0.
TEST_F(PolyRadiusProjectionTest, ToolCorrectionOffsetsTheProfile) {
    WriteProfile({{op::ContourStart, 0, 10, 0}, {op::Point, 50, 10, 0}, {op::Point, 100, 10, 0}});
    struct Case {
        bool concave;
        float ball, largest, onAxis, offAxis;
    } cases[] = {
        {false, 2.0f, 12.0f, 0.0f, 12.0f - std::sqrt(108.0f)},
        {true, 2.0f, 8.0f, 8.0f, std::sqrt(28.0f)},
        {true, 12.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        TProjectionRecord r = Body(c.concave);
        r.ToolRadius = c.ball;
        TPolyRadiusSurface s;
        SetUpPolyRadiusSurface(r, true, s);
        EXPECT_NEAR(s.Profile.Largest, c.largest, 1e-4f) << c.concave << " " << c.ball;
        EXPECT_NEAR(PolyRadiusDepth(s, 50.0f, 50.0f), c.onAxis, 1e-4f) << c.concave << " " << c.ball;
        EXPECT_NEAR(PolyRadiusDepth(s, 50.0f, 56.0f), c.offAxis, 1e-4f) << c.concave << " " << c.ball;
        SetUpPolyRadiusSurface(r, false, s);
        EXPECT_NEAR(s.Profile.Largest, 10.0f, 1e-4f);
    }
}

// The drawing is projected at the tool's depth onto the body the ball's centre follows, cut
// at StepY for an axis along X; function code 24.
TEST_F(PolyRadiusProjectionTest, ProjectionLaysTheDrawingOntoTheCorrectedBody) {
    WriteProfile({{op::ContourStart, 0, 10, 0}, {op::Point, 50, 10, 0}, {op::Point, 100, 10, 0}});
    TToolRecord tool{};
    DefaultToolRecord(tool, 0);
    tool.FrK = 2.0f;
    tool.VXY = 2.0f;
    tool.WSt = 4;
    tool.FEt = 0.5f;
    tool.Off = 2.0f;
    StoreToolRecord(tool, 0);
    test::WriteRecordFile(Path(kProjectionSourceFile), {{op::ContourStart, 50, 30, 0}, {op::Point, 50, 70, 0}});
    TProjectionRecord r = Body(false);
    r.StepX = 7.0f;
    r.StepY = 1.0f;
    script::PressKey(platform::VK_F1);  // the tool values as they are
    ProjectOntoPolyRadius(r, false);
    const Records out = test::ReadRecordFile(Path("PLayer0.TMP"));
    ASSERT_GT(out.size(), 12u + 20u);
    bool code = false;
    for (size_t i = 0; i < 12; ++i)
        if (out[i].Op == 155) code = out[i].X == kPolyRadiusFunctionCode;
    EXPECT_TRUE(code);
    EXPECT_EQ(out[12].Op, op::ContourStart);
    for (size_t i = 13; i < out.size(); ++i) {
        ASSERT_EQ(out[i].Op, op::Point3D);
        const float u = out[i].Y - 50.0f;
        const float depth = std::fabs(u) < 12.0f ? 12.0f - std::sqrt(144.0f - u * u) : 12.0f;
        EXPECT_NEAR(+out[i].Z, depth + 0.5f, 1e-4f) << i;
        if (i > 13 && std::fabs(u) < 11.0f) {
            EXPECT_LE(out[i].Y - out[i - 1].Y, 1.0f + 1e-4f) << i;
        }
    }
}

std::vector<uint16_t> g_codes;
std::vector<std::pair<int, std::string>> g_captions;
void NextPolyRadiusCode() { test::TakeNextCommandCode(g_codes); }

// The form, the axis and a typed position; the captions and the picture follow, the record
// is stored when the loop ends.
TEST_F(PolyRadiusProjectionTest, LoopSwitchesFormAndAxisAndTakesThePosition) {
    WriteProfile(kSteppedProfile);
    g_codes = {8727, 8721, 8722, 8726};
    g_captions.clear();
    ProjectionWaitForCommandHook = NextPolyRadiusCode;
    ProjectionMenuSuffixHook = [](int index, const std::string& text) { g_captions.emplace_back(index, text); };
    TProjectionRecord r = Body(true);
    script::TypeText("30\r");
    RunPolyRadiusProjection(r);
    ProjectionWaitForCommandHook = nullptr;
    ProjectionMenuSuffixHook = nullptr;

    TProjectionRecord stored{};
    ReadParamSection(kProjectionSection, &stored, sizeof stored);
    EXPECT_EQ(stored.PolyRadiusConcave, 0);
    EXPECT_EQ(stored.AxisIsX, 0);
    EXPECT_FLOAT_EQ(+stored.AxisPosition, 30.0f);
    EXPECT_STREQ(PolyRadiusKindPicture(stored), "ProjBPolyRYE");
    ASSERT_GE(g_captions.size(), 3u);
    const std::vector<std::pair<int, std::string>> last(g_captions.end() - 3, g_captions.end());
    const std::vector<std::pair<int, std::string>> want = {{2, FormatNumber(8, 3, 30.0f)}, {3, "   -"}, {4, "   Y"}};
    EXPECT_EQ(last, want);
    r.AxisIsX = 1;
    r.PolyRadiusConcave = 1;
    EXPECT_STREQ(PolyRadiusKindPicture(r), "ProjBPolyRXV");
}

// The outline is the silhouette at axis +- radius; erasing it before a change of the axis
// position leaves the plate as it was, so only the moved outline remains. The profile panel
// of an X axis shows each point M - radius below its top edge.
TEST_F(PolyRadiusProjectionTest, OutlineMovesCleanlyAndTheProfilePanel) {
    WriteProfile(kSteppedProfile);
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 100.0f};
    TProjectionRecord r = Body(false);
    TPolyRadiusKindState state;
    RunPolyRadiusCommand(r, 1105, state);  // lays out the display with the outline shown
    auto plate = [&] {
        std::vector<uint32_t> pixels;
        for (int y = state.Plate.YTop; y <= state.Plate.YBottom; ++y)
            for (int x = state.Plate.X1; x <= state.Plate.X2; ++x) pixels.push_back(platform::GetPixel(DrawDC, x, y));
        return pixels;
    };
    int16_t sx = 0, sy = 0;
    WorldToScreen(25.0f, 65.0f, sx, sy);  // on the silhouette: radius 15 at 25
    const uint32_t onOutline = platform::GetPixel(DrawDC, sx, sy);
    DrawPolyRadiusOutline(r);
    EXPECT_NE(platform::GetPixel(DrawDC, sx, sy), onOutline);
    const std::vector<uint32_t> clean = plate();
    DrawPolyRadiusOutline(r);
    script::TypeText("30\r");
    RunPolyRadiusCommand(r, 8722, state);
    EXPECT_FLOAT_EQ(+r.AxisPosition, 30.0f);
    DrawPolyRadiusOutline(r);
    EXPECT_TRUE(plate() == clean);

    // The top panel at X 25: empty above 5 mm (20 - 15) below its top edge, material below.
    const TPanelRect& t = state.TopPanel;
    const int edge = t.YTop + static_cast<int>(5.0f * ViewScaleX);
    ASSERT_GT(edge - t.YTop, 6);
    const uint32_t empty = platform::GetPixel(DrawDC, sx, t.YTop + 1);
    int above = 0, below = 0;
    for (int y = t.YTop + 1; y < edge - 2; ++y) above += platform::GetPixel(DrawDC, sx, y) != empty;
    for (int y = edge + 2; y < t.YBottom - 1; ++y) below += platform::GetPixel(DrawDC, sx, y) != empty;
    EXPECT_EQ(above, 0);
    EXPECT_GT(below, 0);
}

}  // namespace
}  // namespace zevo
