// The ellipse kind: the cap's depth (spherical with equal radii, stretched along X
// otherwise), the refused caps, the tool correction of the project command, picking the
// centre and the step input of the sizes.
#include "projection/EllipseProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Messages.h"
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
#include "projection/ProjectionCommands.h"
#include "support/ProjectionScreen.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

class EllipseProjectionTest : public test::ProjectionScreenTest {
protected:
    void SetUp() override {
        ProjectionScreenTest::SetUp();
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 200.0f, 100.0f};
    }

    // A cap centred at (100, 50).
    static TProjectionRecord Cap(float h, float rx, float ry) {
        TProjectionRecord r{};
        ReadParamSection(kProjectionSection, &r, sizeof r);
        r.SourceMode = kSourcesDrawing;
        r.LiftEnabled = 0;
        r.EllipseCentreX = 100.0f;
        r.EllipseCentreY = 50.0f;
        r.EllipseHeight = h;
        r.EllipseRadiusX = rx;
        r.EllipseRadiusY = ry;
        r.ToolRadius = 0.0f;
        r.StepX = r.StepY = 0.5f;
        return r;
    }

    // The depth of a spherical cap of radius rb and height h at the distance rho from its
    // centre.
    static float Sphere(float h, float rb, float rho) {
        if (h > 0.0f) {
            if (rho >= rb) return 0.0f;
            return std::max(std::sqrt(rb * rb - rho * rho) - (rb - h), 0.0f);
        }
        const float d = rho >= rb ? rb : rb - std::sqrt(rb * rb - rho * rho);
        return std::min(d, std::fabs(h));
    }

    std::vector<uint32_t> GrabPlate() {
        std::vector<uint32_t> pixels;
        for (int y = GraphicArea.Y1; y <= GraphicArea.Y2; y += 1)
            for (int x = GraphicArea.X1; x <= GraphicArea.X2; ++x) pixels.push_back(platform::GetPixel(DrawDC, x, y));
        return pixels;
    }
};

// Equal radii give a spherical cap with a circular rim, dish and dome alike: H deep (dish)
// or 0 (dome) at the centre, 0 (dish) or |H| (dome) beyond the rim.
TEST_F(EllipseProjectionTest, EqualRadiiGiveASphericalCap) {
    for (const float h : {10.0f, -8.0f, 39.0f}) {
        TEllipseSurface s;
        SetUpEllipseSurface(Cap(h, 40.0f, 40.0f), false, s);
        EXPECT_NEAR(EllipseDepth(s, 100.0f, 50.0f), h > 0.0f ? h : 0.0f, 1e-4f) << h;
        EXPECT_NEAR(EllipseDepth(s, 180.0f, 95.0f), h > 0.0f ? 0.0f : -h, 1e-4f) << h;
        for (float x = -5.0f; x <= 205.0f; x += 6.1f)
            for (float y = -5.0f; y <= 105.0f; y += 2.9f) {
                const float rho = std::hypot(x - 100.0f, y - 50.0f);
                EXPECT_NEAR(EllipseDepth(s, x, y), Sphere(h, 40.0f, rho), 2e-4f) << h << " " << x << " " << y;
            }
    }
}

// An X radius twice the Y radius stretches the sphere along X: (2a, b) from the centre lies
// as deep as (a, b) on the sphere of radius Ry.
TEST_F(EllipseProjectionTest, TheXRadiusStretchesTheCapAlongX) {
    for (const float h : {12.0f, -6.0f}) {
        TEllipseSurface s;
        SetUpEllipseSurface(Cap(h, 80.0f, 40.0f), false, s);
        EXPECT_FLOAT_EQ(s.Ratio, 0.5f);
        for (float a = -45.0f; a <= 45.0f; a += 4.5f)
            for (float b = -45.0f; b <= 45.0f; b += 5.0f)
                EXPECT_NEAR(EllipseDepth(s, 100.0f + 2.0f * a, 50.0f + b), Sphere(h, 40.0f, std::hypot(a, b)), 2e-4f)
                    << h << " " << a << " " << b;
    }
}

// A dish whose X radius equals the ball radius has no ratio after the correction, a ball
// larger than both radii makes them negative, a record with an X radius of 0 has none
// either: message 27, both radii 0 and ratio 1, every point 0 deep. A height of 0 is the V
// picture and nowhere deep.
TEST_F(EllipseProjectionTest, CapsWithoutARatioAreRefusedWithMessage27) {
    struct Case {
        const char* name;
        float h, rx, ry, ball;
        bool correction, refused;
    } cases[] = {
        {"corrected X radius 0", 5.0f, 6.0f, 40.0f, 6.0f, true, true},
        {"ball larger than both radii", 5.0f, 6.0f, 5.5f, 7.0f, true, true},
        {"X radius 0 in the record", -5.0f, 0.0f, 40.0f, 0.0f, false, true},
        {"a dome gains the ball radius", -5.0f, 6.0f, 40.0f, 6.0f, true, false},
        {"height 0", 0.0f, 30.0f, 40.0f, 0.0f, false, false},
    };
    for (const Case& c : cases) {
        TProjectionRecord r = Cap(c.h, c.rx, c.ry);
        r.ToolRadius = c.ball;
        if (c.refused) script::PushBoxAnswer(platform::IDOK);
        const size_t before = script::BoxesShown().size();
        TEllipseSurface s;
        SetUpEllipseSurface(r, c.correction, s);
        EXPECT_EQ(script::BoxesShown().size(), before + (c.refused ? 1u : 0u)) << c.name;
        EXPECT_EQ(s.Refused, c.refused) << c.name;
        if (c.refused) {
            EXPECT_EQ(s.RadiusX, 0.0f) << c.name;
            EXPECT_EQ(s.RadiusY, 0.0f) << c.name;
            EXPECT_EQ(s.Ratio, 1.0f) << c.name;
        }
        if (c.refused || c.h == 0.0f) {
            for (float x = 80.0f; x <= 120.0f; x += 2.5f)
                for (float y = 30.0f; y <= 70.0f; y += 2.5f) EXPECT_EQ(EllipseDepth(s, x, y), 0.0f) << c.name;
        }
    }
    EXPECT_STREQ(EllipseKindPicture(Cap(0.0f, 30.0f, 40.0f)), "ProjBEllipV");
    EXPECT_STREQ(EllipseKindPicture(Cap(-0.5f, 30.0f, 40.0f)), "ProjBEllipE");
}

// The drawing is projected onto the surface of the ball's centre (both radii less the ball
// radius for a dish) at the tool's depth, function code 26, cut at the mean step.
TEST_F(EllipseProjectionTest, ProjectionFollowsTheBallCentresCap) {
    TToolRecord tool{};
    DefaultToolRecord(tool, 0);
    tool.FrK = 2.0f;
    tool.VXY = 2.0f;
    tool.WSt = 4;
    tool.FEt = 0.5f;
    tool.Off = 2.0f;
    StoreToolRecord(tool, 0);
    test::WriteRecordFile(Path(kProjectionSourceFile), {{op::ContourStart, 60, 40, 0}, {op::Point, 140, 60, 0}});
    TProjectionRecord r = Cap(10.0f, 40.0f, 40.0f);
    script::PressKey(platform::VK_F1);  // the tool values as they are
    ProjectOntoEllipse(r, false);
    EXPECT_FLOAT_EQ(+r.ToolRadius, 2.0f);
    const Records out = test::ReadRecordFile(Path("PLayer0.TMP"));
    ASSERT_GT(out.size(), 12u + 50u);
    bool code = false;
    for (size_t i = 0; i < 12; ++i)
        if (out[i].Op == 155) code = out[i].X == kEllipseFunctionCode;
    EXPECT_TRUE(code);
    float deepest = 0.0f;
    for (size_t i = 13; i < out.size(); ++i) {
        ASSERT_EQ(out[i].Op, op::Point3D);
        const float rho = std::hypot(out[i].X - 100.0f, out[i].Y - 50.0f);
        EXPECT_NEAR(+out[i].Z, Sphere(10.0f, 38.0f, rho) + 0.5f, 1e-4f) << i;
        deepest = std::max(deepest, +out[i].Z);
    }
    EXPECT_GT(deepest, 10.0f);
}

// A left click takes two typed numbers, ignoring the cursor; without them the cursor
// position; any other button keeps the centre. The rim moves with the centre.
TEST_F(EllipseProjectionTest, PickingTheCentre) {
    struct Case {
        const char* name;
        std::string typed;
        script::Button button;
        float x, y;
    } cases[] = {
        {"two typed numbers", "30 20", script::Button::Left, 30.0f, 20.0f},
        {"one typed number", "30", script::Button::Left, 60.0f, 35.0f},
        {"the cursor", "", script::Button::Left, 60.0f, 35.0f},
        {"the right button", "30 20", script::Button::Right, 100.0f, 50.0f},
    };
    for (const Case& c : cases) {
        TProjectionRecord r = Cap(10.0f, 30.0f, 20.0f);
        const std::vector<uint32_t> before = GrabPlate();
        DrawEllipseOutline(r);
        script::MoveMouse(test::ScreenXOf(60.0f), test::ScreenYOf(35.0f));
        if (!c.typed.empty()) script::TypeText(c.typed);
        script::Click(c.button, test::ScreenXOf(60.0f), test::ScreenYOf(35.0f));
        PickEllipseCapCentre(r);
        EXPECT_NEAR(+r.EllipseCentreX, c.x, 0.5f) << c.name;
        EXPECT_NEAR(+r.EllipseCentreY, c.y, 0.5f) << c.name;
        DrawEllipseOutline(r);  // the rim where the record has it now: gone
        EXPECT_TRUE(GrabPlate() == before) << c.name;
    }
}

// Typed sizes are clamped to their limits; both radii move by one amount; Esc puts the
// three values back. Each time the rim on the screen is the rim of the record.
TEST_F(EllipseProjectionTest, StepInputOfTheSizes) {
    struct Case {
        const char* name;
        TEllipseSize which;
        std::string typed;
        bool cancel;
        float h, rx, ry;
    } cases[] = {
        {"height", TEllipseSize::Height, "-12", false, -12.0f, 40.0f, 30.0f},
        {"height beyond the Y radius", TEllipseSize::Height, "45", false, 29.99f, 40.0f, 30.0f},
        {"X radius", TEllipseSize::RadiusX, "55", false, 10.0f, 55.0f, 30.0f},
        {"X radius below the height", TEllipseSize::RadiusX, "3", false, 10.0f, 10.01f, 30.0f},
        {"Y radius", TEllipseSize::RadiusY, "25", false, 10.0f, 40.0f, 25.0f},
        {"both radii", TEllipseSize::BothRadii, "50", false, 10.0f, 50.0f, 40.0f},
        {"both radii: the Y radius keeps above the height", TEllipseSize::BothRadii, "15", false, 10.0f, 20.01f,
         10.01f},
        {"cancelled", TEllipseSize::RadiusY, "33", true, 10.0f, 40.0f, 30.0f},
    };
    for (const Case& c : cases) {
        TProjectionRecord r = Cap(10.0f, 40.0f, 30.0f);
        const std::vector<uint32_t> before = GrabPlate();
        DrawEllipseOutline(r);
        script::TypeText(c.typed);
        script::TypeChar(c.cancel ? 27 : 13);
        EditEllipseSize(r, c.which);
        EXPECT_NEAR(+r.EllipseHeight, c.h, 1e-4f) << c.name;
        EXPECT_NEAR(+r.EllipseRadiusX, c.rx, 1e-4f) << c.name;
        EXPECT_NEAR(+r.EllipseRadiusY, c.ry, 1e-4f) << c.name;
        DrawEllipseOutline(r);
        EXPECT_TRUE(GrabPlate() == before) << c.name;
    }
}

}  // namespace
}  // namespace zevo
