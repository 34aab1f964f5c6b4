// A whole-program session of the rhinestone layouts: the user draws a square of 20 x 20 mm
// ("Formen", "Rechteck 2 Ecken", both corners typed), takes the layer into the active
// objects with Ctrl+A and chooses "Strasslayouts" from "Extras" twice: first the stones
// along lines (spacing 2.5, diameter 1, layer 2, the form accepted as it stands), then the
// points of layer 2 into circles of 2 mm. The layout's picture menu is answered through
// its seam (its items stand wherever the side menu leaves room). Layer 2 holds 32 point
// pairs round the square after the first run and 32 closed circles about them after the
// second.
#include <gtest/gtest.h>

#include "e2e/MenuSession.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/ImageSections.h"
#include "core/ParamStore.h"
#include "core/VectorRecords.h"
#include "image/RhinestoneLayouts.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::TypeLine;

std::string g_folder;
int16_t g_layoutItem = 0;
bool g_pointsSeen = false, g_circlesSeen = false;

bool OnSquare(double x, double y) {
    const bool inX = x > 10 - 1e-3 && x < 30 + 1e-3, inY = y > 10 - 1e-3 && y < 30 + 1e-3;
    return inX && inY && (std::fabs(x - 10) < 1e-3 || std::fabs(x - 30) < 1e-3 || std::fabs(y - 10) < 1e-3 ||
                          std::fabs(y - 30) < 1e-3);
}

void SetUpLayouts() {
    TRhinestoneSettings s{};
    ReadParamSection(kRhinestoneSection, &s, sizeof s);
    s.StoneSpacing = 2.5f;
    s.StoneDiameter = 1.0f;
    s.SpacingMode = 0;
    s.SpacingGrowth = 1.0f;
    s.TargetLayer = 2;
    s.HoleDiameter = 2.0f;
    WriteParamSection(kRhinestoneSection, &s, sizeof s);
    RhinestoneMenuSeam = [](TChoiceMenu& menu) { menu.Choice = g_layoutItem; };
}

std::vector<TVectorRecord> g_points;

void CheckPoints() {
    g_pointsSeen = true;
    g_points = test::ReadRecordFile(g_folder + "Layer2.TMP");
    ASSERT_EQ(g_points.size(), 64u);
    for (size_t i = 0; i < g_points.size(); i += 2) {
        EXPECT_EQ(+g_points[i].Op, op::ContourStart);
        EXPECT_EQ(+g_points[i + 1].Op, op::Point);
        EXPECT_EQ(+g_points[i].X, +g_points[i + 1].X);
        EXPECT_EQ(+g_points[i].Y, +g_points[i + 1].Y);
        EXPECT_TRUE(OnSquare(g_points[i].X, g_points[i].Y)) << g_points[i].X << "," << g_points[i].Y;
        if (i >= 2) {
            const double gap = std::hypot(g_points[i].X - g_points[i - 2].X, g_points[i].Y - g_points[i - 2].Y);
            EXPECT_GT(gap, 1.7) << i;  // 2.5 along a side, 1.77 across a corner
            EXPECT_LE(gap, 2.5 + 1e-3) << i;
        }
    }
}

void CheckCircles() {
    g_circlesSeen = true;
    const std::vector<test::Contour> circles = test::ReadContours(g_folder + "Layer2.TMP");
    ASSERT_EQ(circles.size(), 32u);
    for (size_t k = 0; k < circles.size(); ++k) {
        const double cx = g_points[2 * k].X, cy = g_points[2 * k].Y;
        ASSERT_GT(circles[k].size(), 8u);
        EXPECT_NEAR(circles[k].front().x, cx + 1, 1e-4);
        EXPECT_NEAR(circles[k].front().y, cy, 1e-4);
        EXPECT_NEAR(circles[k].back().x, circles[k].front().x, 1e-3);
        EXPECT_NEAR(circles[k].back().y, circles[k].front().y, 1e-3);
        for (const test::XY& p : circles[k]) EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), 1.0, 1e-3) << k;
    }
}

void PlaySession() {
    script::TypeAltChar('f');  // "Formen"
    script::TypeChar('r');     // "Rechteck 2 Ecken"
    TypeLine("10 10");
    TypeLine("30 30");
    script::Check(SetUpLayouts);
    script::TypeControlLetter('a');  // the whole layer into the active objects
    script::Check([] { g_layoutItem = 1; });
    script::TypeAltChar('x');  // "Extras" as the side menu
    script::TypeChar('t');     // "Strasslayouts": 803
    script::PressKey(platform::VK_F1);  // the line form as stored
    script::Check(CheckPoints);
    script::Check([] { g_layoutItem = 5; });
    script::TypeAltChar('x');
    script::TypeChar('t');
    script::PressKey(platform::VK_F1);  // the circle form: 2 mm
    script::Check(CheckCircles);
}

class RhinestoneSessionTest : public test::MenuSessionTest {
protected:
    void TearDown() override {
        RhinestoneMenuSeam = nullptr;
        test::MenuSessionTest::TearDown();
    }
};

TEST_F(RhinestoneSessionTest, StonesAlongADrawnSquareBecomeCirclesOfTheHoleDiameter) {
    g_folder = Folder();
    g_pointsSeen = g_circlesSeen = false;
    RunSession(PlaySession);
    EXPECT_TRUE(g_pointsSeen);
    EXPECT_TRUE(g_circlesSeen);
}

}  // namespace
}  // namespace zevo
