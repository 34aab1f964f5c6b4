// A whole-program session of the short holding-tab form on a layer of generated paths: the
// user opens the 40 x 20 mm rectangle, mills it along its contour ("Werkzeugweg",
// "Konturfräsen"; a 3 mm end mill 2 mm deep, outside, the path into layer 1), makes layer 1
// current by a click in the layer column, chooses "Haltestege kurz" from the "Werkzeugweg"
// menu, types a tab length of 2 and a height of 0.5 into its form, clicks on the path's lower
// edge and ends the picking with the right button. The path then carries one tab: a run of
// 3D points 2 x 1.5 + 2 = 5 mm long at the depth 2 - 0.5, ending at the click's foot point,
// where the path now starts and ends; its tool header and its end record stay.
#include <gtest/gtest.h>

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
#include "support/RectangleMilling.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
std::vector<TVectorRecord> g_pathBefore;
bool g_picked = false;

// The milling as the other path sessions set it up, and tab settings the short form must
// replace: the companion placement stored, which the short form sets back to "before the
// clicked point".
void SetUpMillingAndTabs() {
    test::SetUpRectangleMilling();
    TGeneralSettings g{};
    ReadParamSection(kGeneralSection, &g, sizeof g);
    g.Value125 = 1.0f;
    g.Value129 = 0.2f;
    g.Value133 = 4;
    WriteParamSection(kGeneralSection, &g, sizeof g);
}

void ClickLayerColumnRow(int layer) {
    const int x = (LayerColumnRect.X1 + LayerColumnRect.X2) / 2;
    const int y = LayerColumnRect.Y1 + 20 * layer + 10;
    script::MoveMouse(x, y);
    script::Click(script::Button::Left, x, y);
}

void PlaySession() {
    test::OpenAndMillRectangle(g_folder, SetUpMillingAndTabs);
    script::Check([] {
        g_pathBefore = test::ReadRecordFile(g_folder + "Layer1.TMP");
        ClickLayerColumnRow(1);
        script::TypeAltChar('w');  // "Werkzeugweg"
        script::TypeChar('t');     // "Haltestege kurz", 860
        test::TypeLine("2");       // tab length
        script::TypeText("0.5");   // tab height
        script::PressKey(platform::VK_F1);
        test::ClickWorld(30, 8.5f);  // the path's lower edge, 1.5 below the rectangle's
        script::Check([] { g_picked = true; });
        const int cx = (GraphicArea.X1 + GraphicArea.X2) / 2, cy = (GraphicArea.Y1 + GraphicArea.Y2) / 2;
        script::MoveMouse(cx, cy);
        script::Click(script::Button::Right, cx, cy);
    });
}

class ShortHoldingTabsSessionTest : public test::MenuSessionTest {};

TEST_F(ShortHoldingTabsSessionTest, TheShortFormPutsATabBeforeTheClickOnAGeneratedPath) {
    g_folder = Folder();
    g_picked = false;
    g_pathBefore.clear();
    RunSession(PlaySession);
    ASSERT_TRUE(g_picked);
    ASSERT_FALSE(g_pathBefore.empty()) << "the milling wrote no path";
    const std::vector<TVectorRecord> layer = test::ReadRecordFile(g_folder + "Layer1.TMP");

    // The settings of the short form: the typed length and height, placement 1.
    TGeneralSettings g{};
    ReadParamSection(kGeneralSection, &g, sizeof g);
    EXPECT_FLOAT_EQ(+g.Value125, 2.0f);
    EXPECT_FLOAT_EQ(+g.Value129, 0.5f);
    EXPECT_EQ(+g.Value133, 1);

    // The tool header (ops 150 to 157) as it was, and an end record after the path.
    auto headerOf = [](const std::vector<TVectorRecord>& records) {
        std::vector<TVectorRecord> header;
        for (const TVectorRecord& r : records)
            if (r.Op >= 150 && r.Op <= 157) header.push_back(r);
        return header;
    };
    const std::vector<TVectorRecord> before = headerOf(g_pathBefore), after = headerOf(layer);
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(+after[i].Op, +before[i].Op);
        EXPECT_EQ(+after[i].X, +before[i].X);
        EXPECT_EQ(+after[i].Y, +before[i].Y);
    }
    ASSERT_FALSE(layer.empty());
    EXPECT_EQ(+layer.back().Op, 9);

    // The path: one contour from the foot point round to it again.
    std::vector<TVectorRecord> path;
    for (const TVectorRecord& r : layer)
        if (r.Op == op::ContourStart || r.Op == op::Point || r.Op == op::Point3D) path.push_back(r);
    ASSERT_GE(path.size(), 5u);
    EXPECT_EQ(+path.front().Op, op::ContourStart);
    EXPECT_NEAR(+path.front().X, 30.0f, 0.1f);
    EXPECT_NEAR(+path.front().Y, 8.5f, 0.01f);
    EXPECT_FLOAT_EQ(+path.back().X, +path.front().X);
    EXPECT_FLOAT_EQ(+path.back().Y, +path.front().Y);
    int starts = 0;
    for (const TVectorRecord& r : path) starts += r.Op == op::ContourStart ? 1 : 0;
    EXPECT_EQ(starts, 1);

    // The tab: the last 5 mm of the path, 3D points at the depth 1.5, along the lower edge.
    size_t first = path.size();
    while (first > 0 && path[first - 1].Op == op::Point3D) --first;
    ASSERT_LT(first, path.size()) << "no tab";
    for (size_t i = 0; i < first; ++i) EXPECT_NE(+path[i].Op, op::Point3D) << "a second raised stretch at " << i;
    float length = 0;
    for (size_t i = first; i + 1 < path.size(); ++i)
        length += std::hypot(path[i + 1].X - path[i].X, path[i + 1].Y - path[i].Y);
    EXPECT_NEAR(length, 5.0f, 0.01f);
    for (size_t i = first; i < path.size(); ++i) {
        EXPECT_NEAR(+path[i].Z, 1.5f, 1e-4f) << i;
        EXPECT_NEAR(+path[i].Y, 8.5f, 0.01f) << i;
    }
    // The path of the outside milling runs along the lower edge from right to left, so the
    // tab comes to the click from the right.
    EXPECT_NEAR(path[first].X - path.back().X, 5.0f, 0.01f);
}

}  // namespace
}  // namespace zevo
