// A whole-program session of the holding tabs with a companion contour: the user opens a
// project whose layer 0 holds a 60 x 40 mm rectangle (tool 0 for layer 0: a 3 mm end mill,
// 2 mm deep), chooses "Haltestege" from the "Werkzeugweg" menu, accepts the form with tab
// length 1, height 0.2 and the companion placement as stored, clicks on the rectangle's
// lower edge at (40, 10) and ends the picking with the right button. The layer then holds
// the rectangle as it was and, behind it, a closed contour 0.02 mm wide beside the 4 mm
// stretch around the click's foot point (tab span 2 x 1.5 + 1), at the cut width 3 from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "e2e/MenuSession.h"
#include "e2e/NcSession.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/RectangleMilling.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

class HoldingTabsSessionTest : public test::MenuSessionTest {};

std::string g_folder;
bool g_picked = false;

const test::Contour kRectangle = {{10, 10}, {70, 10}, {70, 50}, {10, 50}};

void SetUpTabs() {
    test::StoreRectangleEndMill();
    TGeneralSettings g{};
    ReadParamSection(kGeneralSection, &g, sizeof g);
    g.Value125 = 1.0f;  // tab length
    g.Value129 = 0.2f;  // tab height
    g.Value133 = 4;     // the companion contour beside the clicked point
    WriteParamSection(kGeneralSection, &g, sizeof g);
}

void PlaySession() {
    test::OpenDrawingFile(g_folder, "Rahmen.SLD", test::RectangleProjectFile(kRectangle));
    script::Check(SetUpTabs);
    script::TypeAltChar('w');           // "Werkzeugweg"
    script::TypeChar('h');              // "Haltestege", 854
    script::PressKey(platform::VK_F1);  // the form accepted as stored
    test::ClickWorld(40, 10);
    script::Check([] {
        // The stretch: from half a span before the foot point to half a span after it.
        const std::vector<TVectorRecord> stretch = test::ReadRecordFile(g_folder + "VekAR2.TMP");
        ASSERT_GE(stretch.size(), 2u);
        EXPECT_EQ(stretch.front().Op, op::ContourStart);
        EXPECT_NEAR(stretch.back().X - stretch.front().X, 4.0f, 0.001f);
        EXPECT_FLOAT_EQ(+stretch.front().Y, 10.0f);
        EXPECT_FLOAT_EQ(+stretch.back().Y, 10.0f);
        g_picked = true;
    });
    const int cx = (GraphicArea.X1 + GraphicArea.X2) / 2, cy = (GraphicArea.Y1 + GraphicArea.Y2) / 2;
    script::MoveMouse(cx, cy);
    script::Click(script::Button::Right, cx, cy);
}

TEST_F(HoldingTabsSessionTest, AClickOnTheRectangleAddsANarrowCompanionBesideTheTabStretch) {
    g_folder = Folder();
    g_picked = false;
    RunSession(PlaySession);
    ASSERT_TRUE(g_picked);
    const std::vector<TVectorRecord> layer = test::ReadRecordFile(g_folder + "Layer0.TMP");
    std::vector<std::vector<TVectorRecord>> contours;
    for (const TVectorRecord& r : layer) {
        if (r.Op == op::ContourStart) contours.emplace_back();
        if (!contours.empty() && (r.Op == op::ContourStart || r.Op == op::Point || r.Op == op::Point3D))
            contours.back().push_back(r);
    }
    ASSERT_EQ(contours.size(), 2u);
    // The rectangle as it was: its corners, all at the full depth (line records at Z 0).
    const std::vector<TVectorRecord>& rectangle = contours[0];
    ASSERT_EQ(rectangle.size(), 5u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(+rectangle[i].X, static_cast<float>(kRectangle[i].x));
        EXPECT_FLOAT_EQ(+rectangle[i].Y, static_cast<float>(kRectangle[i].y));
        EXPECT_EQ(+rectangle[i].Z, 0.0f);
    }
    // The companion: closed, beside the stretch from X 38 to 42 on the edge Y 10, between
    // the distances 3 and 3.02 from it, on one side, reaching both ends of the stretch.
    const std::vector<TVectorRecord>& companion = contours[1];
    ASSERT_GE(companion.size(), 5u);
    EXPECT_FLOAT_EQ(+companion.front().X, +companion.back().X);
    EXPECT_FLOAT_EQ(+companion.front().Y, +companion.back().Y);
    float minX = 1e9f, maxX = -1e9f;
    for (const TVectorRecord& r : companion) {
        EXPECT_NEAR(std::fabs(r.Y - 10.0f), 3.01f, 0.011f) << +r.X << " " << +r.Y;
        EXPECT_EQ(r.Y > 10.0f, companion.front().Y > 10.0f);
        minX = std::min(minX, +r.X);
        maxX = std::max(maxX, +r.X);
    }
    // One span long, centred on the foot point of the click (within a pixel of (40, 10)).
    EXPECT_NEAR(maxX - minX, 4.0f, 0.01f);
    EXPECT_NEAR((minX + maxX) / 2, 40.0f, 0.1f);
}

// Two tabs before clicked points (placement 1) on the same rectangle: the first click on
// the lower edge at (40, 10), the second on the right edge at (70, 20), where the corner
// (70, 10) is the contour point nearest the click. Each tab (span 2 x 1.5 + 1 = 4, depth
// 2 - 0.2) ends at its own click's foot point.
void SetUpTwoTabs() {
    SetUpTabs();
    TGeneralSettings g{};
    ReadParamSection(kGeneralSection, &g, sizeof g);
    g.Value133 = 1;  // before the clicked point
    WriteParamSection(kGeneralSection, &g, sizeof g);
}

void PlayTwoTabs() {
    test::OpenDrawingFile(g_folder, "Rahmen.SLD", test::RectangleProjectFile(kRectangle));
    script::Check(SetUpTwoTabs);
    script::TypeAltChar('w');           // "Werkzeugweg"
    script::TypeChar('h');              // "Haltestege", 854
    script::PressKey(platform::VK_F1);  // the form accepted as stored
    test::ClickWorld(40, 10);
    test::ClickWorld(70, 20);
    script::Check([] { g_picked = true; });
    const int cx = (GraphicArea.X1 + GraphicArea.X2) / 2, cy = (GraphicArea.Y1 + GraphicArea.Y2) / 2;
    script::MoveMouse(cx, cy);
    script::Click(script::Button::Right, cx, cy);
}

TEST_F(HoldingTabsSessionTest, ASecondTabOnTheSameContourEndsAtItsOwnClickNotAtANearCorner) {
    g_folder = Folder();
    g_picked = false;
    RunSession(PlayTwoTabs);
    ASSERT_TRUE(g_picked);
    const std::vector<TVectorRecord> layer = test::ReadRecordFile(g_folder + "Layer0.TMP");
    std::vector<std::vector<TVectorRecord>> contours;
    for (const TVectorRecord& r : layer) {
        if (r.Op == op::ContourStart) contours.emplace_back();
        if (!contours.empty() && (r.Op == op::ContourStart || r.Op == op::Point || r.Op == op::Point3D))
            contours.back().push_back(r);
    }
    ASSERT_EQ(contours.size(), 1u);
    const std::vector<TVectorRecord>& path = contours[0];
    // The raised stretches: runs of 3D points at the tab depth, each 4 long.
    struct Stretch {
        TVectorRecord from, to;
    };
    std::vector<Stretch> stretches;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i].Op != op::Point3D) continue;
        size_t j = i;
        float length = 0;
        while (j + 1 < path.size() && path[j + 1].Op == op::Point3D) {
            length += std::hypot(path[j + 1].X - path[j].X, path[j + 1].Y - path[j].Y);
            ++j;
        }
        EXPECT_NEAR(length, 4.0f, 0.01f);
        for (size_t m = i; m <= j; ++m) EXPECT_NEAR(+path[m].Z, 1.8f, 1e-4f);
        stretches.push_back({path[i], path[j]});
        i = j;
    }
    ASSERT_EQ(stretches.size(), 2u);
    // The path starts at the second click; its first tab (from the first click) on the
    // lower edge, the second ending at the end of the path on the right edge.
    EXPECT_NEAR(+path.front().X, 70.0f, 0.1f);
    EXPECT_NEAR(+path.front().Y, 20.0f, 0.1f);
    EXPECT_NEAR(+stretches[0].to.X, 40.0f, 0.1f);
    EXPECT_FLOAT_EQ(+stretches[0].to.Y, 10.0f);
    EXPECT_FLOAT_EQ(+stretches[1].to.X, 70.0f);
    EXPECT_NEAR(+stretches[1].to.Y, 20.0f, 0.1f);
    EXPECT_FLOAT_EQ(+stretches[1].from.X, 70.0f);
    EXPECT_NEAR(+stretches[1].from.Y, 16.0f, 0.1f);
}

}  // namespace
}  // namespace zevo
