/*
 * Drives the interactive point entry with scripted keys and clicks and checks the records it fills
 * in. The script calls queue their input first; the function under test then runs and takes that
 * input as a user's. Typed numbers, a plain click, a snap to a layer point and a cancel are told
 * apart by the op code and coordinates left in the record. The arc test also compares the drawing
 * area before and after, so leftover previews show up as changed pixels.
 */
#include "drawing/PointInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/VectorFiles.h"
#include "ScriptedView.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::ScriptClick;
using test::ScriptMove;

class PointInputTest : public test::ScriptedViewTest {
protected:
    void SetUp() override {
        ScriptedViewTest::SetUp();
        // Set after the base SetUp, which loads the settings. A radius of 0 keeps clicks where
        // they fall, so a case that wants snapping has to raise it itself.
        SnapRadiusPixels = 0;
        SnapMode = -1;
        GuideLineSnapOn = 0;
        CurveResolution = 16;
        ScriptMove(90, 300);
    }
};

// Character 8 is the backspace; it shortens the suggested entry line from its end.
void Backspaces(int n) {
    for (int i = 0; i < n; ++i) script::TypeChar(8);
}

// The entry line starts as "x y z" with 3 decimals; what is confirmed decides the point.
TEST_F(PointInputTest, EditPointXYZTakesTwoOrThreeNumbers) {
    // For the point (5, 6, 7) the line reads "5 6 7". Two backspaces leave "5 6", which is
    // accepted with Z 0; one backspace and "-1.5" give "5 6 -1.5"; four leave "5", too few
    // numbers, so the record stays as it was although the call still returns true. An accepted
    // entry turns op 10 into 12, even with two numbers.
    struct {
        const char* name;
        TVectorRecord start;
        std::function<void()> keys;
        bool result;
        TVectorRecord expected;
    } cases[] = {
        {"two numbers", {10, 5, 6, 7}, [] { Backspaces(2); script::TypeChar('\r'); }, true, {12, 5, 6, 0}},
        {"three numbers",
         {10, 5, 6, 7},
         [] {
             Backspaces(1);
             script::TypeText("-1.5\r");
         },
         true,
         {12, 5, 6, -1.5f}},
        {"confirmed as shown, 3 decimals", {10, 1.23456f, -2, 0.5f}, [] { script::TypeChar('\r'); }, true,
         {12, 1.235f, -2, 0.5f}},
        {"longer than the field", {10, 1e12f, -1e12f, 1e12f}, [] { script::TypeChar('\r'); }, true,
         {12, 1e12f, -1e12f, 1e12f}},
        {"F1 confirms too", {10, 5, 6, 7}, [] { script::PressKey(platform::VK_F1); }, true, {12, 5, 6, 7}},
        {"one number leaves the point", {10, 5, 6, 7}, [] { Backspaces(4); script::TypeChar('\r'); }, true,
         {10, 5, 6, 7}},
        {"Esc cancels", {10, 5, 6, 7}, [] { script::TypeText("9 9 9\x1b"); }, false, {10, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TVectorRecord p = c.start;
        // The keys must be queued before the call, because EditPointXYZ only returns once it has
        // been confirmed or cancelled.
        c.keys();
        EXPECT_EQ(EditPointXYZ(p), c.result);
        // Compared without a tolerance, so the op and the rounding of 1.23456 to 1.235 have to
        // match exactly.
        EXPECT_EQ(test::RecordBytes({p}), test::RecordBytes({c.expected}));
    }
}

TEST_F(PointInputTest, InputSnappedPointByTypingClickingAndSnapping) {
    // The click at (33, 44) lies 5 mm from the point (30, 40), by 3 across and 4 up. It stays
    // where it is with radius 0 and jumps to the point with a radius of 15 pixels.
    test::WriteRecordFile(Path("Layer0.TMP"), {{11, 30, 40, 0}, {10, 60, 40, 0}});
    struct {
        const char* name;
        uint8_t snapPixels;
        std::function<void()> input;
        uint8_t buttons;
        TVectorRecord expected;
    } cases[] = {
        {"typed", 0, [] { script::TypeText("12.5 -3\r"); }, kMouseLeft, {10, 12.5f, -3, 7}},
        {"clicked, nothing near", 0, [] { ScriptClick(33, 44); }, kMouseLeft, {0, 33, 44, 7}},
        {"clicked beside a point", 15, [] { ScriptClick(33, 44); }, kMouseLeft, {10, 30, 40, 7}},
        {"right button", 0, [] { ScriptClick(50, 50, Button::Right); }, kMouseRight, {0, 50, 50, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SnapRadiusPixels = c.snapPixels;
        // Op 99 and the position (1, 1) occur in no expected result, so a field that was not
        // written is noticed. Z 7 must survive in every case; a typed or snapped point gets op 10,
        // a free click op 0.
        TVectorRecord p{99, 1, 1, 7};
        c.input();
        InputSnappedPoint("Punkt", p);
        EXPECT_EQ(MouseButtons, c.buttons);
        EXPECT_EQ(test::RecordBytes({p}), test::RecordBytes({c.expected}));
        // A button release may still be queued here; left in place it would reach the next case as
        // input.
        test::DrainScript();
    }
}

// Start, two control points and end of one curve. The zero defaults let a case write {} for a
// point that was never reached.
struct TSegment {
    TVectorRecord s{}, b2{}, b3{}, e{};
};

// Start (10, 10) and end (40, 10) clicked, then the two control points as the steps say;
// every preview, marker and rubber line is gone afterwards.
TEST_F(PointInputTest, PickThreePointArcPlacesAndDragsTheControlPoints) {
    const auto startAndEnd = [] {
        ScriptClick(10, 10);
        ScriptClick(40, 10);
    };
    // The start gets op 16 only when the whole segment is finished; after a cancel it is 0. The
    // point at which the right button was pressed still keeps that position, as (35, 25) shows.
    // Without movement the control points divide the chord from 10 to 40 into thirds, at 20 and
    // 30.
    struct {
        const char* name;
        std::function<void()> steps;
        TSegment expected;
    } cases[] = {
        {"not moved: thirds of the chord",
         [&] {
             startAndEnd();
             ScriptClick(40, 10);
             ScriptClick(40, 10);
         },
         {{16, 10, 10, 0}, {10, 20, 10, 0}, {10, 30, 10, 0}, {10, 40, 10, 0}}},
        {"dragged",
         [&] {
             startAndEnd();
             ScriptClick(20, 30);
             ScriptClick(35, 25);
         },
         {{16, 10, 10, 0}, {10, 20, 30, 0}, {10, 35, 25, 0}, {10, 40, 10, 0}}},
        {"typed second point",
         [&] {
             startAndEnd();
             ScriptClick(20, 30);
             script::TypeText("25 -5\r");
         },
         {{16, 10, 10, 0}, {10, 20, 30, 0}, {10, 25, -5, 0}, {10, 40, 10, 0}}},
        {"cancelled at the second control point",
         [&] {
             startAndEnd();
             ScriptClick(20, 30);
             ScriptClick(35, 25, Button::Right);
         },
         {{0, 10, 10, 0}, {10, 20, 30, 0}, {10, 35, 25, 0}, {10, 40, 10, 0}}},
        {"cancelled at the end point",
         [&] {
             ScriptClick(10, 10);
             ScriptClick(40, 10, Button::Right);
         },
         {{0, 10, 10, 0}, {}, {}, {10, 40, 10, 0}}},
        {"cancelled at the start", [] { ScriptClick(10, 10, Button::Right); }, {{0, 10, 10, 0}, {}, {}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before any step is queued, so it shows the area without a preview.
        const std::vector<uint32_t> before = test::GrabGraphicArea();
        TSegment got;
        c.steps();
        PickThreePointArc(got.s, got.b2, got.b3, got.e);
        EXPECT_EQ(test::RecordBytes({got.s, got.b2, got.b3, got.e}),
                  test::RecordBytes({c.expected.s, c.expected.b2, c.expected.b3, c.expected.e}));
        // Has to come before the second grab, so that input still waiting is handled before the
        // screens are compared.
        test::DrainScript();
        EXPECT_TRUE(test::GrabGraphicArea() == before) << "the screen is left as it was";
    }
}

}  // namespace
}  // namespace zevo
