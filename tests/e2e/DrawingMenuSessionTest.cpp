// A whole-program session of the drawing menu ("Zeichnen", commands chosen by their hot
// keys): in one program start the user draws a line (106), a three-point arc on from its
// end (98), a circle of typed radius 5 (100), a hexagon through the shape menu (132), a
// star (122), the default straight slot (136) and a spline (95). After each command the
// records it added to the layer file are looked at. The program runs in a fresh program
// folder; a scripted user acts whenever it waits.
#include <gtest/gtest.h>

#include "e2e/MenuSession.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/GeneralSettings.h"
#include "core/ScreenPixels.h"
#include "core/VectorRecords.h"
#include "drawing/Slots.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/VectorFiles.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

struct Point {
    double x, y;
};

class DrawingMenuSessionTest : public test::MenuSessionTest {};

std::string g_folder;
size_t g_seen = 0;  // records of the layer before the command looked at
std::vector<std::string> g_looked;

std::vector<TVectorRecord> LayerRecords() { return test::ReadRecordFile(g_folder + "Layer0.TMP"); }

// The records the last command added; the next command's are counted from their end.
std::vector<TVectorRecord> NewRecords() {
    const std::vector<TVectorRecord> all = LayerRecords();
    std::vector<TVectorRecord> added;
    if (all.size() > g_seen) added.assign(all.begin() + static_cast<std::ptrdiff_t>(g_seen), all.end());
    g_seen = all.size();
    return added;
}

double Pixel() { return 1.0 / ViewScaleX; }

Point At(const TVectorRecord& r) { return Point{r.X, r.Y}; }
double Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The world point the program reads for a pointer at the screen point.
Point WorldOfScreen(int sx, int sy) {
    return Point{static_cast<float>((sx - GraphicArea.X1) / static_cast<double>(ViewScaleX) + ViewMinX),
                 static_cast<float>((GraphicArea.Y2 - sy) / static_cast<double>(ViewScaleY) + ViewMinY)};
}

// A click at the world point; the answer is the point the program reads there.
Point ClickWorld(double x, double y, uint32_t modifiers = 0) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(static_cast<float>(x), static_cast<float>(y), sx, sy);
    script::MoveMouse(sx, sy, modifiers);
    script::Click(Button::Left, sx, sy, modifiers);
    return WorldOfScreen(sx, sy);
}

// A command that a click repeats starts again at once (the button is still held when the
// command ends). A right click ends the drawing: the last contour becomes the active
// objects; Esc puts them back at the end of the layer.
void EndDrawing() {
    int16_t sx = 0, sy = 0;
    WorldToScreen(5, 95, sx, sy);
    script::MoveMouse(sx, sy);
    script::Click(Button::Right, sx, sy);
    script::TypeChar(27);
}

// Typed on the status line and ended with Enter.
void TypeValue(const std::string& text) {
    script::TypeText(text);
    script::TypeChar('\r');
}

// Item i of a choice menu that opened at the pointer: its panel's left edge lies at the
// pointer and its top 32 pixels above; the items follow the caption strip (24 pixels) 4
// pixels down, 21 apart, at the right of the side picture (62 pixels wide where there is
// one). Found while the menu waits, from the pointer it was opened at.
void ChooseMenuItem(int item) {
    test::ClickWhere([item] {
        return std::pair<int, int>{CursorX + 80, CursorY - 32 + 24 + 4 + 21 * (item - 1) + 10};
    })();
}

// The pointer where a menu opened by the next command has room below and right of it.
void PointerForMenu() { script::MoveMouse(GraphicArea.X1 + 60, GraphicArea.Y1 + 60); }

// Looks at the command's records when the program waits for the next command; the
// drawing lies wholly in the layer then.
void Look(const std::string& what, std::function<void(const std::vector<TVectorRecord>&)> check) {
    script::Check([what, check] {
        g_looked.push_back(what);
        SCOPED_TRACE(what);
        EXPECT_EQ(ActiveBufferInUse, 0);
        check(NewRecords());
    });
}

// A shape closed on its own start flashes once, with one beep, between the two checks.
size_t g_beeps = 0;
void CountBeepsFromHere() {
    script::Check([] { g_beeps = script::BeepsHeard().size(); });
}
void ExpectOneClosingFlash(const std::string& what) {
    script::Check([what] { EXPECT_EQ(script::BeepsHeard().size() - g_beeps, 1u) << what << ": one closing flash"; });
}

void ExpectNear(Point got, Point want, double tolerance, const char* what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
}

// An op-11 start, op-10 points, z 0, and the last point exactly on the start.
void ExpectClosedContour(const std::vector<TVectorRecord>& records, size_t count) {
    ASSERT_EQ(records.size(), count);
    EXPECT_EQ(+records.front().Op, op::ContourStart);
    for (size_t i = 1; i < records.size(); ++i) EXPECT_EQ(+records[i].Op, op::Point) << i;
    for (const TVectorRecord& r : records) EXPECT_EQ(+r.Z, 0.0f);
    EXPECT_EQ(+records.back().X, +records.front().X);
    EXPECT_EQ(+records.back().Y, +records.front().Y);
}

// The circle through three points (not on one line): centre and radius.
std::pair<Point, double> Circumcircle(Point a, Point b, Point c) {
    const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
    const Point m{(a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
                  (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d};
    return {m, Distance(m, a)};
}

// ---- The commands ------------------------------------------------------------------------

void DrawLine() {
    script::TypeChar('l');  // "Linie": 106
    const Point start = ClickWorld(20, 20), end = ClickWorld(80, 30);
    EndDrawing();
    Look("line", [=](const std::vector<TVectorRecord>& r) {
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(+r[0].Op, op::ContourStart);
        EXPECT_EQ(+r[1].Op, op::Point);
        ExpectNear(At(r[0]), {20, 20}, Pixel(), "start");
        ExpectNear(At(r[1]), {80, 30}, Pixel(), "end");
        ExpectNear(At(r[0]), start, 1e-5, "start as clicked");
        ExpectNear(At(r[1]), end, 1e-5, "end as clicked");
    });
}

// On from the line's end through a second point to a third: points on the circle through
// the three, counter-clockwise past the second point, the last one on the third.
void DrawArc() {
    script::TypeChar('3');  // "Bogen 3 Punkte": 98
    const Point second = ClickWorld(90, 45), third = ClickWorld(80, 60);
    EndDrawing();
    Look("three-point arc", [=](const std::vector<TVectorRecord>& r) {
        ASSERT_GE(r.size(), 10u);
        const std::vector<TVectorRecord> all = LayerRecords();
        const Point start = At(all[all.size() - r.size() - 1]);  // the line's end
        const auto [centre, radius] = Circumcircle(start, second, third);
        EXPECT_NEAR(radius, 16.25, 2 * Pixel());
        for (size_t i = 0; i < r.size(); ++i) {
            EXPECT_EQ(+r[i].Op, op::Point) << i;
            EXPECT_NEAR(Distance(At(r[i]), centre), radius, 1e-3) << i;
        }
        ExpectNear(At(r.back()), third, 1e-3, "the arc ends on the third point");
        // The second point is the rightmost of the circle: the arc reaches it.
        double maxX = 0;
        for (const TVectorRecord& p : r) maxX = std::max(maxX, double{p.X});
        EXPECT_NEAR(maxX, centre.x + radius, 0.01);
    });
}

void DrawCircle() {
    script::TypeChar('k');  // "Kreis Mittelpunkt": 100
    const Point centre = ClickWorld(20, 80);
    TypeValue("5");
    EndDrawing();
    Look("circle of radius 5", [=](const std::vector<TVectorRecord>& r) {
        ASSERT_GE(r.size(), 10u);
        ExpectClosedContour(r, r.size());
        ExpectNear(At(r[0]), {centre.x + 5, centre.y}, 1e-4, "start at angle 0");
        for (size_t i = 0; i < r.size(); ++i) EXPECT_NEAR(Distance(At(r[i]), centre), 5.0, 1e-3) << i;
    });
}

void DrawHexagon() {
    CountBeepsFromHere();
    PointerForMenu();
    script::TypeChar('r');  // "Rechteck, Vieleck": 132, the shape menu
    ChooseMenuItem(1);      // the polygon about its outer circle
    const Point centre = ClickWorld(50, 80);
    TypeValue("6");         // corners, start angle 0
    const Point corner = ClickWorld(62, 80);
    Look("hexagon", [=](const std::vector<TVectorRecord>& r) {
        ExpectClosedContour(r, 7);
        const double radius = Distance(corner, centre);
        EXPECT_NEAR(radius, 12, Pixel());
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_NEAR(Distance(At(r[i]), centre), radius, 1e-4) << i;
            EXPECT_NEAR(Distance(At(r[i]), At(r[i + 1])), radius, 1e-4) << "side " << i;
        }
        ExpectNear(At(r[0]), {centre.x + radius, centre.y}, 1e-4, "a corner at angle 0");
    });
    ExpectOneClosingFlash("hexagon");
}

void DrawStar() {
    CountBeepsFromHere();
    script::TypeChar('t');  // "Stern": 122
    const Point centre = ClickWorld(82, 80);
    TypeValue("5");   // points
    TypeValue("6");   // first radius
    TypeValue("12");  // second radius
    Look("star", [=](const std::vector<TVectorRecord>& r) {
        ExpectClosedContour(r, 11);
        for (size_t k = 0; k < 10; ++k) {
            EXPECT_NEAR(Distance(At(r[k]), centre), k % 2 == 0 ? 12.0 : 6.0, 1e-4) << k;
            const double angle = std::atan2(r[k].Y - centre.y, r[k].X - centre.x);
            EXPECT_NEAR(std::remainder(angle - k * std::numbers::pi / 5, 2 * std::numbers::pi), 0.0, 1e-5) << k;
        }
    });
    ExpectOneClosingFlash("star");
}

// The straight slot of the dialog's defaults, confirmed with F1: 50 x 10 about (0, 0).
void DrawSlot() {
    CountBeepsFromHere();
    PointerForMenu();
    script::TypeChar('a');  // "Langloch": 136
    ChooseMenuItem(1);      // the straight slot
    script::PressKey(platform::VK_F1);
    Look("default straight slot", [](const std::vector<TVectorRecord>& r) {
        std::vector<TVectorRecord> slot;
        AppendStraightSlot(slot, 0, 0, 50, 10, 0);
        EXPECT_EQ(test::RecordBytes(r), test::RecordBytes(slot));
        ASSERT_GE(r.size(), 10u);
        ExpectClosedContour(r, r.size());
        ExpectNear(At(r[0]), {-20, 5}, 1e-6, "start on the upper edge");
        ExpectNear(At(r[1]), {20, 5}, 1e-6, "upper edge");
        for (const TVectorRecord& p : r) {
            const double along = std::clamp(double{p.X}, -20.0, 20.0);
            EXPECT_NEAR(std::hypot(p.X - along, double{p.Y}), 5.0, 1e-3) << p.X << " " << p.Y;
        }
    });
    ExpectOneClosingFlash("slot");
}

// After the closed slot the first run of 95 places the start of a new contour; the run
// that the held button repeats at once draws the curve through the clicked points, and
// Control on the last click ends it.
void DrawSpline() {
    const Point wanted[] = {{30, 10}, {45, 16}, {60, 8}, {75, 15}, {90, 10}};
    constexpr size_t kPoints = std::size(wanted);
    script::TypeChar('s');  // "Spline": 95
    std::vector<Point> clicked;
    for (size_t i = 0; i < kPoints; ++i)
        clicked.push_back(ClickWorld(wanted[i].x, wanted[i].y, i + 1 == kPoints ? platform::MK_CONTROL : 0));
    EndDrawing();
    Look("spline", [=](const std::vector<TVectorRecord>& r) {
        const size_t spans = kPoints - 1;
        ASSERT_EQ(r.size(), 1 + spans * CurveResolution);
        EXPECT_EQ(+r[0].Op, op::ContourStart);
        ExpectNear(At(r[0]), clicked[0], 1e-5, "start as clicked");
        for (size_t i = 1; i < r.size(); ++i) EXPECT_EQ(+r[i].Op, op::Point) << i;
        for (size_t k = 1; k <= spans; ++k) {
            SCOPED_TRACE(k);
            ExpectNear(At(r[k * CurveResolution]), clicked[k], 1e-3, "a span ends on its clicked point");
            ExpectNear(clicked[k], wanted[k], Pixel(), "clicked point");
        }
        EXPECT_EQ(+r.back().X, static_cast<float>(clicked.back().x));
        EXPECT_EQ(+r.back().Y, static_cast<float>(clicked.back().y));
        // Between its points the curve runs on to the right and stays near the chords.
        for (size_t i = 1; i < r.size(); ++i) {
            EXPECT_GT(+r[i].X, +r[i - 1].X) << i;
            EXPECT_LT(+r[i].Y, 20.0f) << i;
            EXPECT_GT(+r[i].Y, 4.0f) << i;
        }
    });
}

void PlayDrawingSession() {
    script::TypeAltChar('z');  // the menu bar's "Zeichnen": the drawing block as side menu
    DrawLine();
    DrawArc();
    DrawCircle();
    DrawHexagon();
    DrawStar();
    DrawSlot();
    DrawSpline();
}

TEST_F(DrawingMenuSessionTest, LineArcCircleHexagonStarSlotAndSplineFromTheDrawingMenu) {
    g_folder = Folder();
    g_seen = 0;
    g_looked.clear();
    RunSession(PlayDrawingSession);
    const std::vector<std::string> looked = {"line", "three-point arc", "circle of radius 5", "hexagon", "star",
                                             "default straight slot", "spline"};
    EXPECT_EQ(g_looked, looked);
    EXPECT_EQ(LayerRecords().size(), g_seen) << "nothing written after the last look";
}

}  // namespace
}  // namespace zevo
