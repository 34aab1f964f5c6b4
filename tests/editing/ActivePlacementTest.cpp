#include "editing/ActivePlacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "drawing/ScriptedView.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/VectorFiles.h"
#include "ui/VectorDrawing.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::ScreenXOf;
using test::ScreenYOf;
using test::ScriptClick;
using test::ScriptMove;

constexpr double kPi = std::numbers::pi;

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }
using Records = std::vector<TVectorRecord>;

// Each record with the op and Z it has, its X and Y from the point function: applied to
// the point records, the others kept.
Records MapPoints(const Records& in, const std::function<void(float&, float&)>& f, bool splinesToo = true) {
    Records out = in;
    for (TVectorRecord& r : out) {
        const bool point = r.Op == 10 || r.Op == 11 || r.Op == 12;
        const bool spline = r.Op == 17 || r.Op == 18;
        if (point || (spline && splinesToo)) {
            float x = r.X, y = r.Y;
            f(x, y);
            r.X = x;
            r.Y = y;
        }
    }
    return out;
}

void ExpectRecordsNear(const Records& got, const Records& want) { test::ExpectRecordsNear(got, want, 1e-5); }

// A pen, an open contour from (10, 10), a spline point, an arc of radius 5 after its start
// and a circle of radius 5 whose start lies at (60, 10): box (10, 10) ... (60, 25).
const Records kShapes = {R(128, 2, 0),         R(11, 10, 10), R(10, 30, 10),        R(10, 30, 20),
                         R(17, 20, 25),        R(11, 40, 10), R(13, 5, 0.5f, 1.0f), R(11, 60, 10),
                         R(20, 5, 5, -1)};
// The same without arc and circle, for the maps that turn those into points.
const Records kLines = {R(128, 2, 0), R(11, 10, 10), R(10, 30, 10), R(10, 30, 20), R(17, 20, 25)};
// kLines behind a reference record at (5, 7).
const Records kWithReference = {R(11, 5, 7, -3), R(128, 2, 0), R(11, 10, 10), R(10, 30, 10), R(17, 20, 25)};

class ActivePlacementTest : public test::ScriptedViewTest {
protected:
    void SetActive(const Records& records) {
        test::WriteRecordFile(Path(kActiveObjectsFile), records);
        ActiveBufferInUse = 1;
    }
    Records Active() { return test::ReadRecordFile(Path(kActiveObjectsFile)); }
    Records Layer() { return test::ReadRecordFile(Path("Layer0.TMP")); }
    void Type(const std::string& text) {
        script::TypeText(text);
        script::TypeChar('\r');
    }
};

// Numbers typed on the status line: a percentage scales about the box's lower-left corner,
// an angle shears (a right angle, which has no tangent, by nothing) or turns, a pair moves (absolute with 16 added, from the reference
// point). Moves leave spline points, radii and pens alone; scaling and turning carry arcs
// and circles with their radii and angles; a pen stays byte-identical throughout.
TEST_F(ActivePlacementTest, TypedValuesApplyTheTransformOfTheMode) {
    const double t30 = std::tan(kPi / 6);
    struct Case {
        const char* what;
        uint8_t mode;
        bool pickBase;  // a base point is clicked at (10, 10) first
        const char* typed;
        Records active, want;
    };
    Records scaled15 = MapPoints(kShapes, [](float& x, float& y) {
        x = 10 + (x - 10) * 1.5f;
        y = 10 + (y - 10) * 1.5f;
    });
    scaled15[6] = R(13, 7.5f, 0.5f, 1.0f);
    scaled15[8] = R(20, 7.5f, 7.5f, -1);
    Records scaled2 = MapPoints(kShapes, [](float& x, float& y) {
        x = 10 + (x - 10) * 2;
        y = 10 + (y - 10) * 2;
    });
    scaled2[6] = R(13, 10, 0.5f, 1.0f);
    scaled2[8] = R(20, 10, 10, -1);
    Records turned = MapPoints(kShapes, [](float& x, float& y) {
        const float x0 = x;
        x = 10 - (y - 10);
        y = 10 + (x0 - 10);
    });
    turned[6] = R(13, 5, static_cast<float>(0.5 + kPi / 2), 1.0f);
    turned[7] = R(11, 15, 55);  // the circle's start back at its angle 0 about the centre (10, 55)
    const Case cases[] = {
        {"mode 2, 150 %", 2, false, "150", kShapes, scaled15},
        {"mode 2, 200 % doubles the radii", 2, false, "200", kShapes, scaled2},
        {"mode 3, 50 % in X", 3, false, "50", kLines,
         MapPoints(kLines, [](float& x, float&) { x = 10 + (x - 10) * 0.5f; })},
        {"mode 4, 300 % in Y", 4, false, "300", kLines,
         MapPoints(kLines, [](float&, float& y) { y = 10 + (y - 10) * 3; })},
        {"mode 5, shear by 30 degrees", 5, false, "30", kLines,
         MapPoints(kLines, [&](float& x, float& y) { x = static_cast<float>(x + (y - 10) * t30); })},
        {"mode 5, a right angle shears by nothing", 5, false, "90", kLines, kLines},
        {"mode 6, a quarter turn", 6, true, "90", kShapes, turned},
        {"mode 1, moved by 10 5", 1, true, "10 5", kShapes,
         MapPoints(kShapes, [](float& x, float& y) { x += 10, y += 5; }, false)},
        {"mode 1 takes an arc's end record along, not an empty record", 1, true, "10 5",
         {R(11, 10, 10), R(13, 5, 0, 1), R(0, 12, 14), R(0, 3, 3)},
         {R(11, 20, 15), R(13, 5, 0, 1), R(0, 22, 19), R(0, 3, 3)}},
        {"mode 7, moved by 4 in X", 7, true, "4", kLines, MapPoints(kLines, [](float& x, float&) { x += 4; }, false)},
        {"mode 8, moved by -3 in Y", 8, true, "-3", kLines,
         MapPoints(kLines, [](float&, float& y) { y -= 3; }, false)},
        {"mode 17, reference onto the origin", 17, false, "0 0", kWithReference,
         MapPoints(kWithReference, [](float& x, float& y) { x -= 5, y -= 7; }, false)},
        {"mode 23, reference X onto 1", 23, false, "1", kWithReference,
         MapPoints(kWithReference, [](float& x, float&) { x -= 4; }, false)},
        {"mode 24, reference Y onto 1", 24, false, "1", kWithReference,
         MapPoints(kWithReference, [](float&, float& y) { y -= 6; }, false)},
        {"mode 2 with a reference scales about it", 2, false, "200", kWithReference,
         MapPoints(kWithReference, [](float& x, float& y) { x = 5 + (x - 5) * 2, y = 7 + (y - 7) * 2; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetActive(c.active);
        ScriptMove(200, 200);
        if (c.pickBase) ScriptClick(10, 10);
        Type(c.typed);
        PlaceActiveObjects(c.mode, kPlaceOnce);
        const Records got = Active();
        ExpectRecordsNear(got, c.want);
        ASSERT_FALSE(got.empty());
        if (c.mode == kPlaceRotate) {
            EXPECT_NEAR(got[6].Y, 0.5 + kPi / 2, 1e-6) << "the arc's start angle";
        }
        for (size_t i = 0; i < std::min(got.size(), c.active.size()); ++i) {
            if (c.active[i].Op == 128) {
                EXPECT_EQ(test::RecordBytes({got[i]}), test::RecordBytes({c.active[i]})) << "the pen stays as it was";
            }
        }
        EXPECT_TRUE(Layer().empty());
        test::DrainScript();
    }
}

// Clicks: the pointer's offset from the reference point over the box's width and height
// gives the factors (uniform scaling keeps the smaller, each with its own sign), over the
// box's height the shear; its direction the angle; its offset the move.
TEST_F(ActivePlacementTest, ThePointerGivesTheFactorAngleOrOffset) {
    // A 20 x 10 box from (100, 100).
    const Records box = {R(11, 100, 100), R(10, 120, 100), R(10, 120, 110), R(17, 110, 110)};
    auto scale = [&](float fx, float fy) {
        return MapPoints(box, [=](float& x, float& y) { x = 100 + (x - 100) * fx, y = 100 + (y - 100) * fy; });
    };
    auto turn = [&](double a) {
        return MapPoints(box, [=](float& x, float& y) {
            const double dx = x - 100.0, dy = y - 100.0;
            x = static_cast<float>(100 + dx * std::cos(a) - dy * std::sin(a));
            y = static_cast<float>(100 + dx * std::sin(a) + dy * std::cos(a));
        });
    };
    struct Case {
        const char* what;
        uint8_t mode;
        Records active;
        float baseX, baseY;  // a base point to click first; NaN: none
        float x, y;          // the click
        Records want;
    };
    const float none = std::nanf("");
    const Case cases[] = {
        {"uniform at (+2 W, +0.5 H)", 2, box, none, none, 140, 105, scale(0.5f, 0.5f)},
        {"uniform at (-2 W, +0.5 H) mirrors", 2, box, none, none, 60, 105, scale(-0.5f, 0.5f)},
        {"in X at +1.5 W", 3, box, none, none, 130, 150, scale(1.5f, 1)},
        {"in Y at +2 H", 4, box, none, none, 10, 120, scale(1, 2)},
        {"shear by half the box height", 5, box, none, none, 105, 150,
         MapPoints(box, [](float& x, float& y) { x += (y - 100) * 0.5f; })},
        {"turn to 45 degrees", 6, box, 100, 100, 110, 110, turn(kPi / 4)},
        {"turn to 135 degrees", 6, box, 100, 100, 90, 110, turn(3 * kPi / 4)},
        {"move", 1, box, 100, 100, 130, 140,
         MapPoints(box, [](float& x, float& y) { x += 30, y += 40; }, false)},
        {"move in X", 7, box, 100, 100, 130, 140, MapPoints(box, [](float& x, float&) { x += 30; }, false)},
        {"move in Y", 8, box, 100, 100, 130, 140, MapPoints(box, [](float&, float& y) { y += 40; }, false)},
        {"a box of no width scales against 0.001", 3, {R(11, 10, 10), R(10, 10, 30)}, none, none, 12, 20,
         {R(11, 10, 10), R(10, 10, 30)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetActive(c.active);
        ScriptMove(200, 300);
        if (!std::isnan(c.baseX)) ScriptClick(c.baseX, c.baseY);
        ScriptMove(c.x + 3, c.y + 3);
        ScriptClick(c.x, c.y);
        PlaceActiveObjects(c.mode, kPlaceOnce);
        ExpectRecordsNear(Active(), c.want);
        test::DrainScript();
    }
}

// Copying: every click with Ctrl leaves the objects where they were in the current layer
// and places them again; a click without Ctrl or a right click ends. Repeat 2 first only
// moves; a right click before any placement drops the objects.
TEST_F(ActivePlacementTest, CopyModesLeaveACopyAtEveryClick) {
    const Records square = test::SquareContour(20, 20, 10);
    Records withReference = {R(11, 20, 20, -3)};
    withReference.insert(withReference.end(), square.begin(), square.end());
    auto at = [&](float dx) {
        return MapPoints(withReference, [=](float& x, float&) { x += dx; }, false);
    };
    auto copies = [&](std::initializer_list<float> offsets) {
        Records all;
        for (float dx : offsets) {
            const Records one = at(dx);
            all.insert(all.end(), one.begin(), one.end());
        }
        return all;
    };
    const uint32_t ctrl = platform::MK_CONTROL;
    struct Run {
        const char* what;
        uint8_t repeat;
        std::vector<std::pair<float, uint32_t>> clicks;  // x of each left click and its modifiers
        bool endsRight;
        Records wantLayer, wantActive;
        uint8_t wantInUse;
    };
    const Run runs[] = {
        {"copies: Ctrl, Ctrl, plain", kPlaceCopies, {{50, ctrl}, {80, ctrl}, {110, 0}}, false, copies({0, 30, 60}),
         at(90), 1},
        {"copies: Ctrl, then right", kPlaceCopies, {{50, ctrl}}, true, copies({0}), at(30), 1},
        {"copies: one plain click", kPlaceCopies, {{50, 0}}, false, copies({0}), at(30), 1},
        {"once: Ctrl does not repeat", kPlaceOnce, {{50, ctrl}}, false, {}, at(30), 1},
        {"move then copies: Ctrl, plain", kPlaceMoveThenCopies, {{50, ctrl}, {80, 0}}, false, copies({30}), at(60),
         1},
        {"move then copies: right at once drops them", kPlaceMoveThenCopies, {}, true, {}, {}, 0},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.what);
        CreateEmptyFile(Path("Layer0.TMP"));
        SetActive(withReference);
        ScriptMove(200, 300);
        for (const auto& [x, modifiers] : r.clicks) {
            script::MoveMouse(ScreenXOf(x), ScreenYOf(20), modifiers);
            script::Click(Button::Left, ScreenXOf(x), ScreenYOf(20), modifiers);
        }
        if (r.endsRight) ScriptClick(200, 300, Button::Right);
        PlaceActiveObjects(kPlaceMove | kPlaceAbsolute, r.repeat);
        ExpectRecordsNear(Layer(), r.wantLayer);
        ExpectRecordsNear(Active(), r.wantActive);
        EXPECT_EQ(ActiveBufferInUse, r.wantInUse);
        test::DrainScript();
    }
}

// A cancelled base-point pick (right button or Esc) ends the placement: nothing moves
// and no further input is waited for (a wait would find the script empty and fail).
TEST_F(ActivePlacementTest, ACancelledBasePointPickEndsThePlacement) {
    for (uint8_t mode : {kPlaceMove, kPlaceRotate, kPlaceMoveX, kPlaceMoveY}) {
        for (bool escape : {false, true}) {
            SCOPED_TRACE(std::to_string(mode) + (escape ? " Esc" : " right button"));
            SetActive(kShapes);
            if (escape)
                script::TypeChar(27);
            else
                ScriptClick(40, 40, Button::Right);
            PlaceActiveObjects(mode, kPlaceCopies);
            EXPECT_EQ(test::RecordBytes(Active()), test::RecordBytes(kShapes)) << "nothing moved";
            EXPECT_TRUE(Layer().empty()) << "no copy left";
            test::DrainScript();
        }
    }
}

// The XOR preview follows the pointer and is taken off again: after a right click the
// view is as it was (with more than 6000 records only the box outline was shown), and
// nothing changed. Applied, the transform covers every record of a large set.
TEST_F(ActivePlacementTest, ThePreviewLeavesTheViewAsItWasAndALargeSetIsMappedWhole) {
    Records large = {R(11, 10, 10)};
    for (int i = 0; i < kPlacementPreviewLimit; ++i) large.push_back(R(10, 10.0f + (i % 80), 10.0f + (i / 80)));
    struct Case {
        const char* what;
        uint8_t mode;
        Records active;
        bool outlineOnly;
    };
    const Case cases[] = {{"records", kPlaceScale, kShapes, false},
                          {"box outline", kPlaceScale, large, true},
                          {"turning records", kPlaceRotate, Records{R(11, 5, 5, -3), R(11, 20, 20), R(10, 50, 40)}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetActive(c.active);
        DrawVectorFile(Path(kActiveObjectsFile), 13, kColourActiveObjects, kDrawIgnoreColours);
        const std::vector<uint32_t> before = test::GrabGraphicArea();
        ScriptMove(150, 150);
        ScriptMove(170, 120);
        script::Check([&] {
            const std::vector<uint32_t> shown = test::GrabGraphicArea();
            size_t changed = 0;
            for (size_t i = 0; i < shown.size(); ++i) changed += shown[i] != before[i];
            EXPECT_GT(changed, 0u) << "a preview is shown";
            // The records of the large set fill their box with lines (some 20,000 pixels
            // at this scale); its outline is some 1,100.
            if (c.outlineOnly) {
                EXPECT_LT(changed, 2000u) << "only the box outline";
            }
        });
        ScriptMove(90, 200);
        ScriptClick(90, 200, Button::Right);
        PlaceActiveObjects(c.mode, kPlaceOnce);
        EXPECT_EQ(test::GrabGraphicArea(), before);
        EXPECT_EQ(test::RecordBytes(Active()), test::RecordBytes(c.active));
        test::DrainScript();
    }

    SetActive(large);
    Type("200");
    PlaceActiveObjects(kPlaceScale, kPlaceOnce);
    ExpectRecordsNear(Active(), MapPoints(large, [](float& x, float& y) { x = 10 + (x - 10) * 2, y = 10 + (y - 10) * 2; }));
}

// The snap-point menu during a pass (middle button) snaps to the current layer with point
// snapping off; the radius comes back afterwards and the active objects are back in their
// file. The menu opens 32 pixels above the pointer; item i lies 21 pixels apart below
// its caption.
TEST_F(ActivePlacementTest, TheSnapMenuOfAPassPutsTheSnapRadiusBack) {
    test::WriteRecordFile(Path("Layer0.TMP"), {R(11, 150, 150), R(10, 150, 200)});
    const Records box = {R(11, 100, 100, -3), R(11, 100, 100), R(10, 120, 100)};
    struct Case {
        const char* what;
        int item;           // of the menu: 1 plain input, 2 end point
        float x, y;         // the click after the menu
        float dx, dy;       // the move applied
    };
    const Case cases[] = {{"plain input, then a click", 1, 130, 140, 30, 40},
                          {"end point of the layer", 2, 151, 151, 50, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetActive(box);
        SnapRadiusPixels = 8;
        const int sx = ScreenXOf(180), sy = ScreenYOf(120);
        script::MoveMouse(sx, sy);
        script::Click(Button::Middle, sx, sy);
        script::Click(Button::Left, sx + 12, sy - 32 + 28 + 21 * (c.item - 1) + 10);
        ScriptClick(c.x, c.y);
        PlaceActiveObjects(kPlaceMove, kPlaceOnce);
        ExpectRecordsNear(Active(), MapPoints(box, [&](float& x, float& y) { x += c.dx, y += c.dy; }));
        EXPECT_EQ(SnapRadiusPixels, 8);
        EXPECT_EQ(test::RecordBytes(Layer()), test::RecordBytes({R(11, 150, 150), R(10, 150, 200)}));
        EXPECT_FALSE(FileOrMatchExists(Path("VekAR1.BAK")));
        test::DrainScript();
    }
}

// The base point may come from the snap-point menu (middle button at the pick), which
// snaps to the active objects; when the menu finds nothing the placement ends.
TEST_F(ActivePlacementTest, TheBasePointMayComeFromTheSnapMenu) {
    const Records box = {R(11, 100, 100), R(10, 120, 100), R(10, 120, 110)};
    struct Case {
        const char* what;
        float pickX, pickY;  // the click of the menu's end-point mode
        Records want;
    };
    const Case cases[] = {
        {"the end point (100, 100), then moved to (130, 140)", 101, 101,
         MapPoints(box, [](float& x, float& y) { x += 30, y += 40; })},
        {"nothing within reach ends the placement", 200, 250, box},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetActive(box);
        const int sx = ScreenXOf(180), sy = ScreenYOf(120);
        script::MoveMouse(sx, sy);
        script::Click(Button::Middle, sx, sy);
        script::Click(Button::Left, sx + 12, sy - 32 + 28 + 21 + 10);  // item 2: end point
        ScriptClick(c.pickX, c.pickY);
        const bool found = c.pickX < 150;
        if (found) ScriptClick(130, 140);
        PlaceActiveObjects(kPlaceMove, kPlaceOnce);
        ExpectRecordsNear(Active(), c.want);
        EXPECT_TRUE(Layer().empty());
        test::DrainScript();
    }
}

}  // namespace
}  // namespace zevo
