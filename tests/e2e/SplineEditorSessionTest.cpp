// A whole-program session of the spline editor: the user draws a zig-zag polyline from the
// drawing menu ("Linienzug", 93), runs the curve smoothing of the contour menu (649) picking
// the polyline's first point twice (the whole contour), multiplies the nodes (654) and writes
// the curve (658) from the editor's side menu. The layer then holds one contour with both
// end points where they were and more points between them. In the icon style ("ICON", no
// side menu in the main loop) the curve smoothing is chosen from the drop-down of
// "Konturen", and the editor's own side menu, which the icon panel has no page for, takes
// its hot key and a click on its line.
#include <gtest/gtest.h>

#include "e2e/MenuSession.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "platform/Script.h"
#include "shell/MenuBar.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

class SplineEditorSessionTest : public test::MenuSessionTest {};

std::string g_folder;
std::vector<TVectorRecord> g_drawn;
bool g_smoothed = false;

std::vector<TVectorRecord> LayerRecords() { return test::ReadRecordFile(g_folder + "Layer0.TMP"); }

const float kZigZag[][2] = {{20, 20}, {35, 40}, {50, 20}, {65, 40}, {80, 20}};

void PlaySession() {
    script::TypeAltChar('z');  // the menu bar's "Zeichnen"
    script::TypeChar('z');     // "Linienzug": 93
    for (const auto& p : kZigZag) test::ClickWorld(p[0], p[1]);
    test::ClickWorld(5, 95, Button::Right);  // the polyline ends and becomes the active objects
    script::TypeChar(27);                    // which go back into the layer
    script::Check([] { g_drawn = LayerRecords(); });
    script::TypeAltChar('k');  // "Konturen"
    script::TypeChar('k');     // "Kurve glätten": 649
    test::ClickWorld(20, 20);  // the section's start ...
    test::ClickWorld(20, 20);  // ... and end on the same node: the whole contour
    script::TypeChar('m');     // the editor's "Punkte vermehren": 654
    script::TypeChar('s');     // "Kurve schreiben": 658
    script::Check([] {
        g_smoothed = true;
        EXPECT_EQ(ActiveBufferInUse, 0);
    });
}

TEST_F(SplineEditorSessionTest, AZigZagIsSmoothedFromTheMenusBetweenItsFixedEnds) {
    g_folder = Folder();
    g_drawn.clear();
    g_smoothed = false;
    RunSession(PlaySession);
    // The right click that ended the polyline leaves a lone start where it was; the zig-zag
    // comes first.
    ASSERT_GE(g_drawn.size(), std::size(kZigZag));
    const std::vector<TVectorRecord> zigzag(g_drawn.begin(), g_drawn.begin() + std::size(kZigZag));
    EXPECT_EQ(+zigzag.front().Op, op::ContourStart);
    EXPECT_TRUE(g_smoothed);
    // The smoothed contour: appended to the layer, from its start to the end of the file.
    const std::vector<TVectorRecord> all = LayerRecords();
    size_t start = all.size();
    while (start > 0 && all[start - 1].Op != op::ContourStart) --start;
    ASSERT_GT(start, 0u);
    const std::vector<TVectorRecord> layer(all.begin() + static_cast<std::ptrdiff_t>(start - 1), all.end());
    EXPECT_EQ(all.size() - layer.size(), g_drawn.size() - zigzag.size()) << "the zig-zag itself is gone";
    ASSERT_GT(layer.size(), zigzag.size());
    EXPECT_EQ(+layer.front().Op, op::ContourStart);
    for (size_t k = 1; k < layer.size(); ++k) EXPECT_EQ(+layer[k].Op, op::Point) << k;
    EXPECT_EQ(+layer.front().X, +zigzag.front().X);
    EXPECT_EQ(+layer.front().Y, +zigzag.front().Y);
    EXPECT_EQ(+layer.back().X, +zigzag.back().X);
    EXPECT_EQ(+layer.back().Y, +zigzag.back().Y);
    // Corner cutting rounds the inner corners: no point rises to the zig-zag's peaks.
    for (size_t k = 1; k + 1 < layer.size(); ++k) EXPECT_LT(+layer[k].Y, +zigzag[1].Y - 1e-3f) << k;
}

class SplineEditorIconStyleSessionTest : public test::ProgramFolderTest {};

std::vector<TVectorRecord> ZigZagContour() {
    std::vector<TVectorRecord> zigzag;
    for (const auto& p : kZigZag) {
        TVectorRecord r{};
        r.Op = zigzag.empty() ? op::ContourStart : op::Point;
        r.X = p[0];
        r.Y = p[1];
        zigzag.push_back(r);
    }
    return zigzag;
}

void PlayIconStyleSession() {
    test::WriteRecordFile(g_folder + "Layer0.TMP", ZigZagContour());
    UpdateLayerRecordCounts();
    // The drop-down of "Konturen" (its lines 17 pixels apart from y 28): "Kurve glätten",
    // line 14 of its block.
    const int16_t bar = MenuBarHotKeyX('K');
    ASSERT_GE(bar, 0) << "the menu bar has no \"Konturen\"";
    script::TypeAltChar('k');
    script::MoveMouse(bar + 40, 28 + kSideMenuItemPitch * 14);
    script::Click(Button::Left, bar + 40, 28 + kSideMenuItemPitch * 14);
    test::ClickWorld(20, 20);  // the whole contour
    test::ClickWorld(20, 20);
    script::TypeChar('m');  // the editor's "Punkte vermehren": 654
    script::Check([] { g_smoothed = CurrentMenuBlock == 24; });
    // "Kurve schreiben", 658: a click on line 16 of the editor's side menu.
    const int x = SideMenuArea.X1 + 40;
    const int y = SideMenuArea.Y1 + kSideMenuItemPitch * 17 + 8;
    script::MoveMouse(x, y);
    script::Click(Button::Left, x, y);
}

TEST_F(SplineEditorIconStyleSessionTest, TheEditorsSideMenuTakesItsHotKeyAndClicksInTheIconStyle) {
    g_folder = Folder();
    g_smoothed = false;
    test::WriteStoredMenuStyle(2);
    const std::vector<TVectorRecord> zigzag = ZigZagContour();
    test::RunScriptedSession(Folder(), PlayIconStyleSession);
    EXPECT_TRUE(g_smoothed) << "the curve editor did not show its menu";
    const std::vector<TVectorRecord> layer = LayerRecords();
    ASSERT_FALSE(layer.empty());
    EXPECT_GT(layer.size(), zigzag.size()) << "the nodes were not multiplied, or the curve not written";
    EXPECT_EQ(+layer.front().X, +zigzag.front().X);
    EXPECT_EQ(+layer.back().X, +zigzag.back().X);
    for (size_t k = 1; k + 1 < layer.size(); ++k) EXPECT_LT(+layer[k].Y, +zigzag[1].Y - 1e-3f) << k;
}

}  // namespace
}  // namespace zevo
