// The overview window and panning by dragging the plate outline: the frame's key steps
// over the plate, the start frame, a too small graphics area, a right click and a pick in
// the overview, and a drag of the plate outline.
#include "drawing/ViewNavigation.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ScreenLayout.h"
#include "drawing/ScriptedView.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/ViewScreen.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

TWorldRect Rect(float x1, float y1, float x2, float y2) { return TWorldRect{10, x1, y1, 10, x2, y2}; }

// A plate of 100 x 60 mm and a frame of 20 x 20 mm in its top-left corner.
const TWorldRect kPlate = Rect(0, 0, 100, 60);

TEST(OverviewFrame, SpaceWalksTheFrameRowByRowAndWrapsToTheTop) {
    TOverviewFrame f{10, 50, 10, 10};
    const struct {
        double cx, cy;
    } expected[] = {{30, 50}, {50, 50}, {70, 50}, {90, 50}, {10, 30}, {30, 30}, {50, 30}, {70, 30},
                    {90, 30}, {10, 10}, {30, 10}, {50, 10}, {70, 10}, {90, 10}, {10, 50}};
    for (const auto& e : expected) {
        StepOverviewFrame(f, kPlate, ' ');
        EXPECT_DOUBLE_EQ(f.cx, e.cx);
        EXPECT_DOUBLE_EQ(f.cy, e.cy);
    }
    // Back steps walk the other way and wrap to the bottom.
    TOverviewFrame g{10, 50, 10, 10};
    StepOverviewFrame(g, kPlate, 75);
    EXPECT_DOUBLE_EQ(g.cx, 90);
    EXPECT_DOUBLE_EQ(g.cy, 10);
    for (const uint8_t key : {uint8_t{9}, uint8_t{77}, uint8_t{80}, uint8_t{81}}) {
        TOverviewFrame h{10, 50, 10, 10};
        StepOverviewFrame(h, kPlate, key);
        EXPECT_DOUBLE_EQ(h.cx, 30) << int{key};
    }
}

TEST(OverviewFrame, PlusAndMinusStopAtTwiceAndATwentiethOfThePlate) {
    TOverviewFrame f{50, 30, 10, 10};
    for (int i = 0; i < 100; ++i) StepOverviewFrame(f, kPlate, '+');
    EXPECT_DOUBLE_EQ(f.hw, 100);  // twice the plate's half width: a frame twice as wide
    EXPECT_DOUBLE_EQ(f.hh, 60);
    for (int i = 0; i < 200; ++i) StepOverviewFrame(f, kPlate, '-');
    EXPECT_DOUBLE_EQ(f.hw, 2.5);
    EXPECT_DOUBLE_EQ(f.hh, 1.5);
    StepOverviewFrame(f, kPlate, 'x');
    EXPECT_DOUBLE_EQ(f.hw, 2.5);
}

TEST(OverviewFrame, AViewOfMostOfThePlateStartsAtItsTopLeftPart) {
    const TWorldRect wide = OverviewStartFrame(Rect(0, 0, 90, 10), kPlate);
    EXPECT_FLOAT_EQ(+wide.X1, 0);
    EXPECT_FLOAT_EQ(+wide.X2, 40);
    EXPECT_FLOAT_EQ(+wide.Y1, 36);
    EXPECT_FLOAT_EQ(+wide.Y2, 60);
    const TWorldRect small = OverviewStartFrame(Rect(10, 10, 30, 20), kPlate);
    EXPECT_FLOAT_EQ(+small.X1, 10);
    EXPECT_FLOAT_EQ(+small.Y2, 20);
}

using ViewNavigationTest = test::ScriptedViewTest;

TEST_F(ViewNavigationTest, AGraphicsAreaWhoseQuarterRoundsToTenPixelsOpensNothing) {
    GraphicArea = TScreenRect{1, 40, 52, 82, 767};  // 42 / 4 = 10.5, rounded to 10
    const TWorldRect before = ViewRequestRect;
    ShowOverviewWindow();
    EXPECT_EQ(script::PendingEvents(), 0u);
    EXPECT_EQ(+ViewRequestRect.X1, +before.X1);
    EXPECT_EQ(+ViewRequestRect.X2, +before.X2);
}

TEST_F(ViewNavigationTest, ARightClickKeepsTheViewAndALeftClickTakesTheFrame) {
    ViewRequestRect = Rect(10, 10, 30, 30);
    script::Click(Button::Right, 450, 400);
    ShowOverviewWindow();
    EXPECT_FLOAT_EQ(+ViewRequestRect.X1, 10);
    EXPECT_FLOAT_EQ(+ViewRequestRect.X2, 30);

    // Space moves the frame one width to the right; the pointer is asked to follow it.
    LastPointerRequestX = LastPointerRequestY = -1;
    script::TypeChar(' ');
    script::Click(Button::Left, 700, 150);  // outside the panel: no new centre
    ShowOverviewWindow();
    EXPECT_FLOAT_EQ(+ViewRequestRect.X1, 30);
    EXPECT_FLOAT_EQ(+ViewRequestRect.X2, 50);
    EXPECT_FLOAT_EQ(+ViewRequestRect.Y1, 10);
    EXPECT_GE(LastPointerRequestX, 0);
    EXPECT_GE(LastPointerRequestY, 0);
}

TEST_F(ViewNavigationTest, DraggingThePlateOutlineTenMillimetresRightMovesTheViewTenLeft) {
    const float minX = ViewMinX, maxX = ViewMaxX, minY = ViewMinY;
    const int x = test::ScreenXOf(50), y = test::ScreenYOf(50);
    script::MouseDown(Button::Left, x, y);
    script::MoveMouse(x + 20, y);  // 2 pixels per mm
    script::MouseUp(Button::Left, x + 20, y);
    PanViewWithMouse(1);
    // The view window asked for is the old one 10 mm to the left (the fit adds its margin).
    EXPECT_NEAR(+ViewRequestRect.X1, minX - 10, 1e-4);
    EXPECT_NEAR(+ViewRequestRect.X2, maxX - 10, 1e-4);
    EXPECT_NEAR(+ViewRequestRect.Y1, minY, 1e-4);
}

TEST_F(ViewNavigationTest, ARightButtonEndsThePanWithoutChange) {
    const float minX = ViewMinX;
    const int x = test::ScreenXOf(50), y = test::ScreenYOf(50);
    script::MouseDown(Button::Right, x, y);
    script::MouseUp(Button::Right, x, y);
    PanViewWithMouse(1);
    EXPECT_EQ(ViewMinX, minX);
}

}  // namespace
}  // namespace zevo
