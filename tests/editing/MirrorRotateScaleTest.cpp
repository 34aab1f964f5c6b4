/*
 * Drives the mirror, turn, align and scale commands through scripted input and compares the
 * active-object and layer files with results worked out by hand. A test writes the record files,
 * queues clicks and keys and then runs the command, which takes its input from that queue, so the
 * order of queueing must follow the order in which the command asks. Where a command must do
 * nothing, files are compared byte for byte. Tests with several cases drain the script after each
 * one, so that left-over input cannot reach the next.
 */
#include "editing/MirrorRotateScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "drawing/ScriptedView.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/Markers.h"
#include "ui/VectorDrawing.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::ScreenXOf;
using test::ScreenYOf;

constexpr float kPi = std::numbers::pi_v<float>;

// What x, y and z mean depends on the op: a start (11) or point (10) holds a position, an arc (13)
// its radius, start angle and sweep in radians, a rectangle (24) its width and height.
TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// Twice the signed area of the closed polygon of the point records of a contour:
// negative for a clockwise contour.
double SignedArea(const std::vector<TVectorRecord>& contour) {
    // Arc records are skipped, so a bulge does not count. No closing edge is added either, so the
    // contour must repeat its first point at the end.
    std::vector<TVectorRecord> points;
    for (const TVectorRecord& r : contour)
        if (r.Op == op::ContourStart || r.Op == op::Point) points.push_back(r);
    double area = 0;
    // Writing i + 1 < size() avoids size() - 1, which would wrap for an empty list. For kClockwise
    // the terms 90 - 270 - 300 + 100 give -380, twice its 190 square mm.
    for (size_t i = 0; i + 1 < points.size(); ++i)
        area += double{points[i].X} * points[i + 1].Y - double{points[i + 1].X} * points[i].Y;
    return area;
}

// Looks for a position whatever its place in the list, because a reversed contour holds the same
// points in another order. Both axes must agree within 0.0001.
bool HasPoint(const std::vector<TVectorRecord>& records, float x, float y) {
    for (const TVectorRecord& r : records)
        if ((r.Op == op::ContourStart || r.Op == op::Point) && std::fabs(r.X - x) < 1e-4f && std::fabs(r.Y - y) < 1e-4f)
            return true;
    return false;
}

// The point records mapped one by one, every other record as it was.
std::vector<TVectorRecord> MapPoints(std::vector<TVectorRecord> records,
                                     const std::function<void(float&, float&)>& map) {
    // op::Empty is included because it holds the end point of an arc in these lists. The arc
    // record itself is not mapped, so a caller has to set its radius or start angle by hand.
    for (TVectorRecord& r : records)
        if (r.Op == op::ContourStart || r.Op == op::Point || r.Op == op::Empty) {
            float x = r.X, y = r.Y;
            map(x, y);
            r.X = x;
            r.Y = y;
        }
    return records;
}

// A clockwise contour round the box from (10, 5) to (30, 15) with a point at x = 12.
const std::vector<TVectorRecord> kClockwise = {R(11, 10, 5), R(10, 12, 15), R(10, 30, 15), R(10, 30, 5),
                                               R(10, 10, 5)};

// The active objects and the layers on the picking screen (2 pixels per mm); menus open
// at the pointer, which the tests put at (kMenuX, kMenuY).
class MirrorRotateScaleTest : public test::ScriptedViewTest {
protected:
    static constexpr int kMenuX = 500;
    static constexpr int kMenuY = 300;

    void SetUp() override {
        ScriptedViewTest::SetUp();
        SnapRadiusPixels = 0;
    }
    void SetActive(const std::vector<TVectorRecord>& records) {
        test::WriteRecordFile(Path(kActiveObjectsFile), records);
        ActiveBufferInUse = 1;
    }
    std::vector<TVectorRecord> Active() { return test::ReadRecordFile(Path(kActiveObjectsFile)); }
    std::vector<uint8_t> ActiveBytes() { return test::ReadFileBytes(Path(kActiveObjectsFile)); }
    std::vector<TVectorRecord> Layer(int n = 0) { return test::ReadRecordFile(Path("Layer" + std::to_string(n) + ".TMP")); }
    void SetLayer(const std::vector<TVectorRecord>& records, int n = 0) {
        test::WriteRecordFile(Path("Layer" + std::to_string(n) + ".TMP"), records);
        LayerRecordCount[n] = static_cast<int32_t>(records.size());
    }
    // A click on item n (1 ...) of the menu that the next command opens at the pointer.
    void ChooseMenuItem(int item) {
        // The click is computed from the pointer position set here. Rows are 21 pixels apart: item
        // 1 is clicked at Y 300 - 32 + 28 + 10 = 306, item 2 at 327. A change of the menu's layout
        // needs the same change here.
        CursorX = kMenuX;
        CursorY = kMenuY;
        script::Click(Button::Left, kMenuX + 12, kMenuY - 32 + 28 + 21 * (item - 1) + 10);
    }
    void Type(const std::string& text) { script::TypeText(text); }
    void Enter() { script::TypeChar('\r'); }
    void Esc() { script::TypeChar(27); }
};

// ---- Two picked points ---------------------------------------------------------------------

// Each click is replaced by the nearest point of the source, however far; the two marks
// stay for the caller, and a cancelled second pick takes the first one away again.
TEST_F(MirrorRotateScaleTest, TwoPickedPointsSnapToTheNearestPointOfTheSource) {
    // The sources lie apart, so that the same clicks give another pair for each. In the current
    // layer the click at (61, 51) goes to (30, 20), about 44 mm away, although layer 1 has a point
    // 1.4 mm off.
    SetLayer({R(11, 20, 20), R(10, 30, 20)}, 0);
    SetLayer({R(11, 50, 50), R(10, 60, 50)}, 1);
    SetActive({R(11, 0, 40), R(10, 70, 40)});
    struct Case {
        uint8_t source;
        float x1, y1, x2, y2;
    };
    const Case cases[] = {
        {kPickCurrentLayer, 20, 20, 30, 20},
        {kPickVisibleLayers, 20, 20, 60, 50},
        {kPickActiveObjects, 0, 40, 70, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(+c.source);
        const std::vector<uint32_t> before = test::GrabGraphicArea();
        test::ScriptClick(21, 21);
        test::ScriptClick(61, 51);
        TVectorRecord2D first{}, second{};
        uint8_t code = 0;
        PickTwoPoints(first, second, c.source, code);
        EXPECT_EQ(code, kPickedBoth);
        EXPECT_EQ(float{first.X}, c.x1);
        EXPECT_EQ(float{first.Y}, c.y1);
        EXPECT_EQ(float{second.X}, c.x2);
        EXPECT_EQ(float{second.Y}, c.y2);
        EXPECT_NE(test::GrabGraphicArea(), before) << "the marks stay";
        // Drawing twice in XOR mode restores the pixels, so repeating both marks with the same
        // size, colour and position must give back the first picture. This also shows that nothing
        // else was drawn.
        SetDrawMode(platform::R2_XORPEN, 12);
        DrawBoxMarker(3, first.X, first.Y);
        DrawBoxMarker(3, second.X, second.Y);
        EXPECT_EQ(test::GrabGraphicArea(), before);
        test::DrainScript();
    }
    const std::vector<uint32_t> before = test::GrabGraphicArea();
    // A right click as the second pick cancels. Here the command itself has to remove the first
    // mark, since the caller gets no pair to work with.
    test::ScriptClick(21, 21);
    test::ScriptClick(61, 51, Button::Right);
    TVectorRecord2D first{}, second{};
    uint8_t code = 0;
    PickTwoPoints(first, second, kPickCurrentLayer, code);
    EXPECT_EQ(code, kPickCancelled);
    EXPECT_EQ(test::GrabGraphicArea(), before) << "the first mark is taken away";
}

// ---- Mirror menu --------------------------------------------------------------------------

TEST_F(MirrorRotateScaleTest, TheMirrorMenuMirrorsAboutTheBoxEdgesAndCentreLinesAndKeepsTheTurningSense) {
    struct Case {
        int item;
        std::function<void(float&, float&)> map;
    };
    // The box runs from X 10 to 30 and Y 5 to 15. A mirror about X = a maps x to 2a - x, so left
    // edge, centre line and right edge give 20, 40 and 60 - x; bottom, middle and top give 10, 20
    // and 30 - y.
    const Case cases[] = {
        {1, [](float& x, float&) { x = 20 - x; }}, {2, [](float& x, float&) { x = 40 - x; }},
        {3, [](float& x, float&) { x = 60 - x; }}, {4, [](float&, float& y) { y = 10 - y; }},
        {5, [](float&, float& y) { y = 20 - y; }}, {6, [](float&, float& y) { y = 30 - y; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        SetActive(kClockwise);
        ChooseMenuItem(c.item);
        script::TypeChar('J');
        RunMirrorMenu();
        const std::vector<TVectorRecord> got = Active();
        // A reflection alone would turn the area positive; a negative one shows that the contour
        // was also run backwards. That changes the order of the records, so the mapped points are
        // looked up by position and not compared in sequence.
        EXPECT_LT(SignedArea(got), 0) << "still clockwise";
        for (const TVectorRecord& r : MapPoints(kClockwise, c.map)) EXPECT_TRUE(HasPoint(got, r.X, r.Y)) << r.X << " " << r.Y;
        EXPECT_TRUE(Layer().empty()) << "yes: no copy left in the layer";
        test::DrainScript();
    }
}

TEST_F(MirrorRotateScaleTest, MirrorItemTwoMapsTwelveToTwentyEightAndRunsTheContourBackwards) {
    SetActive(kClockwise);
    ChooseMenuItem(2);
    script::TypeChar('J');
    RunMirrorMenu();
    // Mapped with 40 - x the points are (30, 5), (28, 15), (10, 15), (10, 5), (30, 5); read from
    // the end they give this list, again with the start op first. Whole numbers like these are
    // exact in float, so the tolerance can be 0.
    test::ExpectRecordsNear(Active(), {R(11, 30, 5), R(10, 10, 5), R(10, 10, 15), R(10, 28, 15), R(10, 30, 5)}, 0);
}

// "No" leaves the objects unchanged in the current layer; pens and tool records keep
// their bytes and places; an arc is mirrored and still runs the way its contour does.
TEST_F(MirrorRotateScaleTest, AnsweredNoTheOriginalsStayInTheLayerAndEveryOtherRecordKeepsItsBytes) {
    // An arc from (10, 5) clockwise over the top to (20, 5), back by a line: clockwise.
    const std::vector<TVectorRecord> objects = {R(150, 1, 2, 3), R(128, 3, 0), R(11, 10, 5), R(13, 5, kPi, -kPi),
                                                R(10, 20, 5), R(10, 10, 5), R(157, 4, 5, 6)};
    SetActive(objects);
    ChooseMenuItem(2);
    script::TypeChar('N');
    RunMirrorMenu();
    EXPECT_EQ(test::RecordBytes(Layer()), test::RecordBytes(objects));
    const std::vector<TVectorRecord> got = Active();
    ASSERT_EQ(got.size(), objects.size());
    for (size_t i : {0u, 1u, 6u}) EXPECT_EQ(test::RecordBytes({got[i]}), test::RecordBytes({objects[i]})) << i;
    // Mirrored about x = 15: from (20, 5) the arc now runs counter-clockwise to (10, 5);
    // reversed, the line runs from (20, 5) to (10, 5) and the arc clockwise back over the top.
    EXPECT_EQ(got[2].Op, op::ContourStart);
    EXPECT_NEAR(float{got[2].X}, 20, 1e-5);
    EXPECT_EQ(got[3].Op, op::Point);
    EXPECT_NEAR(float{got[3].X}, 10, 1e-5);
    EXPECT_EQ(got[4].Op, op::Arc);
    EXPECT_FLOAT_EQ(float{got[4].X}, 5);
    // The cosine is compared because pi and -pi name the same direction and either may be stored.
    EXPECT_NEAR(std::cos(float{got[4].Y}), -1, 1e-6) << "starts at the left end of the arc";
    EXPECT_FLOAT_EQ(float{got[4].Z}, -kPi) << "clockwise, as before";
    EXPECT_NEAR(float{got[5].X}, 20, 1e-5);
    EXPECT_NEAR(float{got[5].Y}, 5, 1e-5);
}

TEST_F(MirrorRotateScaleTest, AMirrorOfObjectsWithoutExtentChangesNothing) {
    const std::vector<TVectorRecord> point = {R(11, 10, 5), R(10, 10, 5)};
    SetActive(point);
    ChooseMenuItem(2);
    RunMirrorMenu();
    EXPECT_EQ(test::ReadFileBytes(Path(kActiveObjectsFile)), test::RecordBytes(point));
}

// ---- Mirror about a line ------------------------------------------------------------------

TEST_F(MirrorRotateScaleTest, AMirrorAboutATypedLineReflectsEveryPointAndKeepsTheTurningSense) {
    struct Case {
        const char* first;
        const char* second;
        float x, y, mx, my;  // a point and its mirror image
    };
    // The first line is the Y axis, which negates x: (3, 1) goes to (-3, 1). The second is the
    // diagonal, which swaps x and y: (5, 0) goes to (0, 5).
    const Case cases[] = {
        {"0 0", "0 10", 3, 1, -3, 1},
        {"0 0", "10 10", 5, 0, 0, 5},
    };
    // Clockwise round the box from (1, 0) to (5, 5), through (3, 1) and (5, 0).
    const std::vector<TVectorRecord> objects = {R(128, 2, 0), R(11, 1, 0), R(10, 1, 5), R(10, 3, 1), R(10, 5, 0),
                                                R(10, 1, 0)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        SetActive(objects);
        Type(c.first);
        Enter();
        Type(c.second);
        Enter();
        script::TypeChar('J');
        MirrorAboutLine();
        const std::vector<TVectorRecord> got = Active();
        EXPECT_TRUE(HasPoint(got, c.mx, c.my));
        EXPECT_LT(SignedArea(got), 0);
        EXPECT_EQ(test::RecordBytes({got[0]}), test::RecordBytes({objects[0]})) << "the pen record";
        EXPECT_EQ(got.size(), objects.size());
        test::DrainScript();
    }
}

TEST_F(MirrorRotateScaleTest, ARightClickOrTheSamePointTwiceLeavesTheObjectsAsTheyWere) {
    const std::vector<TVectorRecord> objects = {R(11, 1, 0), R(10, 1, 5), R(10, 3, 1)};
    // Each ending follows a first point already given at (0, 0): one cancels by right click, the
    // other repeats that point, and two equal points fix no direction for a mirror line.
    const std::vector<std::function<void()>> endings = {
        [] { script::Click(Button::Right, ScreenXOf(40), ScreenYOf(40)); },
        [this] {
            Type("0 0");
            Enter();
        },
    };
    for (const auto& ending : endings) {
        SetActive(objects);
        Type("0 0");
        Enter();
        ending();
        MirrorAboutLine();
        EXPECT_EQ(ActiveBytes(), test::RecordBytes(objects));
        EXPECT_TRUE(Layer().empty());
        test::DrainScript();
    }
}

// The mirrored objects and the line follow the pointer and leave nothing behind.
TEST_F(MirrorRotateScaleTest, TheRubberLinePreviewIsTakenAwayAgain) {
    const std::vector<TVectorRecord> objects = {R(11, 10, 10), R(10, 40, 10), R(10, 40, 30), R(10, 10, 10)};
    SetActive(objects);
    DrawVectorFile(WorkFilePath(kActiveObjectsFile), platform::R2_COPYPEN, 12, kDrawIgnoreColours | kDrawIgnorePens);
    const std::vector<uint32_t> before = test::GrabGraphicArea();
    Type("50 0");
    Enter();
    test::ScriptMove(60, 40);
    // Runs as a step of the script while MirrorAboutLine is still at work, since the preview can
    // be seen only then; after the call it must already be gone.
    script::Check([&] { EXPECT_NE(test::GrabGraphicArea(), before) << "the preview shows"; });
    test::ScriptMove(80, 20);
    script::Click(Button::Right, ScreenXOf(80), ScreenYOf(20));
    MirrorAboutLine();
    EXPECT_EQ(test::GrabGraphicArea(), before);
    EXPECT_EQ(ActiveBytes(), test::RecordBytes(objects));
}

// ---- Quarter turns -----------------------------------------------------------------------

TEST_F(MirrorRotateScaleTest, QuarterTurnsTurnAboutTheBoxCentreOrTheReferencePoint) {
    // The box from (10, 0) to (30, 10), centre (20, 5); an arc of radius 5 starting at angle 0.
    const std::vector<TVectorRecord> objects = {R(128, 2, 0), R(11, 10, 0), R(10, 30, 0), R(10, 30, 10),
                                                R(13, 5, 0, kPi), R(0, 20, 10)};
    // A start record with Z -3 in front of the objects serves as the reference point, so the turn
    // goes about (0, 0) and not about the box centre.
    const std::vector<TVectorRecord> withReference = test::Joined({{R(11, 0, 0, -3)}, objects});
    struct Case {
        const char* what;
        std::vector<TVectorRecord> in;
        int menuItem;  // 1: +90 degrees, 2: -90 degrees
        std::function<void(float&, float&)> map;
        float turn;
    };
    // About (a, b) a turn by +90 degrees maps x to a + b - y and y to x - a + b: 25 - y and x - 15
    // for (20, 5). The old x is kept in t because y needs it after x is overwritten. The arc
    // bulges up to Y 15, yet the centre stays at Y 5: the box follows the recorded positions and
    // not the bulge.
    const Case cases[] = {
        {"+90 about the box centre", objects, 1, [](float& x, float& y) { const float t = x; x = 25 - y; y = t - 15; },
         kPi / 2},
        {"-90 about the box centre", objects, 2, [](float& x, float& y) { const float t = x; x = y + 15; y = 25 - t; },
         -kPi / 2},
        {"+90 about the reference point", withReference, 1,
         [](float& x, float& y) { const float t = x; x = -y; y = t; }, kPi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetActive(c.in);
        ChooseMenuItem(c.menuItem);
        RunRotateMenu();
        std::vector<TVectorRecord> want = MapPoints(c.in, c.map);
        const size_t arc = c.in.size() - 2;
        // The arc is the last record but one. A turn leaves its radius and sweep alone, while its
        // start angle of 0 becomes the turn itself.
        want[arc].Y = c.turn;
        const std::vector<TVectorRecord> got = Active();
        test::ExpectRecordsNear(got, want, 1e-5f);
        EXPECT_EQ(test::RecordBytes({got[arc - 4]}), test::RecordBytes({R(128, 2, 0)})) << "the pen record";
        test::DrainScript();
    }
}

// A rectangle (op 24) and an ellipse (op 20) after their starts stay shapes: turned, the
// rectangle's start goes to its new lower-left corner with width and height swapped and
// the ellipse's start to its new angle 0; mirrored, the same, and the reversal of the
// contours leaves them as they are.
TEST_F(MirrorRotateScaleTest, RectanglesAndEllipsesKeepTheirFormWhenTurnedOrMirrored) {
    // The box of the starts runs from (10, 0) to (45, 5).
    const std::vector<TVectorRecord> shapes = {R(11, 10, 0), R(24, 20, 10, -1), R(11, 45, 5), R(20, 5, 3, -1)};
    struct Case {
        const char* what;
        std::function<void()> run;
        std::vector<TVectorRecord> want;
    };
    // The turn maps x to 30 - y and y to x - 25: the rectangle's corners (10, 0) and (30, 10) go
    // to (30, -15) and (20, 5), so the lower-left one is (20, -15). The ellipse's centre (40, 5)
    // goes to (25, 15) and its start to X 25 + 3 = 28. The mirror maps x to 55 - x: that centre
    // goes to X 15 and the start to 15 + 5 = 20.
    const Case cases[] = {
        {"+90 degrees about (27.5, 2.5)", [] { RotateActiveQuarterTurn(true); },
         {R(11, 20, -15), R(24, 10, 20, -1), R(11, 28, 15), R(20, 3, 5, -1)}},
        {"mirrored about x = 27.5",
         [this] {
             ChooseMenuItem(2);
             script::TypeChar('J');
             RunMirrorMenu();
         },
         {R(11, 25, 0), R(24, 20, 10, -1), R(11, 20, 5), R(20, 5, 3, -1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetActive(shapes);
        c.run();
        test::ExpectRecordsNear(Active(), c.want, 1e-5);
        test::DrainScript();
    }
}

// ---- Alignment ---------------------------------------------------------------------------

// Aligned through (0, 0) and (10, 10), picked near them in either order, the objects turn
// by -45 degrees about their box centre (5, 5).
TEST_F(MirrorRotateScaleTest, AligningThroughTwoPointsTurnsByMinusFortyFiveDegreesInEitherPickOrder) {
    const std::vector<TVectorRecord> objects = {R(11, 0, 0), R(10, 10, 10), R(10, 10, 0)};
    // Half the diagonal of the 10 by 10 box, about 7.07: once aligned, the two picked corners lie
    // that far left and right of the centre, and (10, 0) lies as far below it.
    const float d = 5 * std::sqrt(2.0f);
    const std::vector<TVectorRecord> want = {R(11, 5 - d, 5), R(10, 5 + d, 5), R(10, 5, 5 - d)};
    struct Case {
        const char* what;
        float x1, y1, x2, y2;
    };
    // The clicks miss the points by less than 1 mm. Taken as they are they would give a slope of
    // about 46.3 degrees, far outside the tolerance, so they have to snap. From (10, 10) to (0, 0)
    // the direction is -135 degrees, yet the turn must stay -45.
    const Case cases[] = {{"first (0, 0)", 0.6f, 0.4f, 9.5f, 9.7f}, {"first (10, 10)", 9.5f, 9.7f, 0.6f, 0.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetActive(objects);
        ChooseMenuItem(4);
        test::ScriptClick(c.x1, c.y1);
        test::ScriptClick(c.x2, c.y2);
        RunRotateMenu();
        test::ExpectRecordsNear(Active(), want, 1e-4f);
        test::DrainScript();
    }
}

TEST_F(MirrorRotateScaleTest, AligningVerticallyPointsOnAVerticalLineOrCancellingChangesNothing) {
    const std::vector<TVectorRecord> objects = {R(11, 5, 0), R(10, 5, 10), R(10, 8, 3)};
    // The first pair snaps to (5, 0) and (5, 10), already vertical, so there is nothing to turn;
    // the second breaks off at its second pick.
    const std::vector<std::function<void()>> picks = {
        [] {
            test::ScriptClick(5.4f, 0.3f);
            test::ScriptClick(5.2f, 9.6f);
        },
        [] {
            test::ScriptClick(5.4f, 0.3f);
            test::ScriptClick(5.2f, 9.6f, Button::Right);
        },
    };
    for (const auto& pick : picks) {
        SetActive(objects);
        ChooseMenuItem(5);
        pick();
        RunRotateMenu();
        EXPECT_EQ(ActiveBytes(), test::RecordBytes(objects));
        test::DrainScript();
    }
}

// A typed angle turns the current layer about the centre of the layout limits (flags 9)
// or all layers about the lower-left corner of their box (flags 17).
TEST_F(MirrorRotateScaleTest, ATypedAngleTurnsTheLayersInScope) {
    const std::vector<TVectorRecord> layer0 = {R(11, 50, 186.75f), R(10, 60, 186.75f)};
    const std::vector<TVectorRecord> layer1 = {R(11, 40, 20), R(10, 40, 30)};
    struct Case {
        uint8_t flags;
        std::vector<TVectorRecord> want0, want1;
    };
    // Flags 9 turn layer 0 about (50, 176.75): (50, 186.75) goes to (50 - 10, 176.75), and layer 1
    // stays. Flags 17 take the corner (40, 20) of the box round both layers, so (50, 186.75) goes
    // to (40 - 166.75, 20 + 10) = (-126.75, 30).
    const Case cases[] = {
        {9, {R(11, 40, 176.75f), R(10, 40, 186.75f)}, layer1},
        {17, {R(11, -126.75f, 30), R(10, -126.75f, 40)}, {R(11, 40, 20), R(10, 30, 20)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(+c.flags);
        SetLayer(layer0, 0);
        SetLayer(layer1, 1);
        Type("90");
        Enter();
        RotateLayout(c.flags);
        test::ExpectRecordsNear(Layer(0), c.want0, 2e-4f);
        test::ExpectRecordsNear(Layer(1), c.want1, 2e-4f);
        test::DrainScript();
    }
    SetLayer(layer0, 0);
    Esc();
    RotateLayout(9);
    EXPECT_EQ(test::RecordBytes(Layer(0)), test::RecordBytes(layer0)) << "cancelled";
}

// ---- Scale to a dimension ------------------------------------------------------------------

TEST_F(MirrorRotateScaleTest, ScalingToADimensionScalesBothAxesAboutTheFirstPointOrTheReference) {
    const std::vector<TVectorRecord> box = {R(11, 10, 0), R(10, 30, 0), R(10, 30, 10), R(13, 2, 0, kPi), R(0, 26, 10)};
    const std::vector<TVectorRecord> withReference = test::Joined({{R(11, 0, 0, -3)}, box});
    struct Case {
        const char* what;
        std::vector<TVectorRecord> in;
        uint8_t kind;
        std::function<void()> pick;
        const char* typed;
        float cx, cy, factor;
    };
    // The factor is the typed size over the measured one, 50 / 20 = 2.5 for the width. The height
    // counts as 10 although the arc bulges to Y 12, so a typed 5 gives 0.5. Picks snap to points:
    // from (30, 10) to (10, 0) is 20 wide, and 40 doubles it.
    const Case cases[] = {
        {"box width 20 to 50", box, kDimensionBoxWidth, [] {}, "50", 10, 0, 2.5f},
        {"box height 10 to 5", box, kDimensionBoxHeight, [] {}, "5", 10, 0, 0.5f},
        {"picked width from (30, 10) to (10, 0), about the first point", box, kDimensionPickedWidth,
         [] {
             test::ScriptClick(29.5f, 9.6f);
             test::ScriptClick(10.3f, 0.6f);
         },
         "40", 30, 10, 2},
        {"picked height with a reference record at the origin", withReference, kDimensionPickedHeight,
         [] {
             test::ScriptClick(29.5f, 0.4f);
             test::ScriptClick(29.5f, 9.6f);
         },
         "30", 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetActive(c.in);
        c.pick();
        Type(c.typed);
        Enter();
        ScaleActiveToDimension(c.kind);
        std::vector<TVectorRecord> want = MapPoints(c.in, [&](float& x, float& y) {
            x = c.cx + (x - c.cx) * c.factor;
            y = c.cy + (y - c.cy) * c.factor;
        });
        want[want.size() - 2].X = 2 * c.factor;  // the arc's radius
        test::ExpectRecordsNear(Active(), want, 1e-4f);
        // The change can be undone.
        EXPECT_TRUE(UndoRedo(0));
        EXPECT_EQ(ActiveBytes(), test::RecordBytes(c.in));
        test::DrainScript();
    }
}

TEST_F(MirrorRotateScaleTest, ScalingToADimensionCancelledOrTooSmallChangesNothing) {
    struct Case {
        const char* what;
        std::vector<TVectorRecord> in;
        uint8_t kind;
        std::function<void()> input;
        bool message58;
    };
    const std::vector<TVectorRecord> box = {R(11, 10, 0), R(10, 30, 0), R(10, 30, 10)};
    // The last two cases expect a message: a typed 0 would give a factor of 0, and two points at X
    // 10 leave a width of 0 to divide by. For the latter no size is queued.
    const Case cases[] = {
        {"form cancelled", box, kDimensionBoxWidth, [] { script::TypeChar(27); }, false},
        {"pick cancelled", box, kDimensionPickedWidth,
         [] { test::ScriptClick(10, 0, Button::Right); }, false},
        {"a typed size of 0", box, kDimensionBoxWidth,
         [] {
             script::TypeText("0");
             script::TypeChar('\r');
         },
         true},
        {"no width to measure", {R(11, 10, 0), R(10, 10, 10)}, kDimensionBoxWidth, [] {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetActive(c.in);
        // Emptied for each case, so that the check of the first store at the end sees no level
        // taken earlier.
        ResetUndoStores();
        const size_t boxes = script::BoxesShown().size();
        if (c.message58) script::PushBoxAnswer(1);
        c.input();
        ScaleActiveToDimension(c.kind);
        EXPECT_EQ(ActiveBytes(), test::RecordBytes(c.in));
        EXPECT_EQ(script::BoxesShown().size(), boxes + (c.message58 ? 1 : 0));
        EXPECT_EQ(ReadSnapshotParts(UndoStores[0]), 0) << "no undo level taken";
        test::DrainScript();
    }
}

// The scale menu's items 2 to 5 are the dimension kinds.
TEST_F(MirrorRotateScaleTest, TheScaleMenuRunsTheDimensionScale) {
    const std::vector<TVectorRecord> box = {R(11, 10, 0), R(10, 30, 0), R(10, 30, 10)};
    SetActive(box);
    // Item 4 is the width to size: 20 becomes 40, a factor of 2 about (10, 0), so (30, 10) goes to
    // (50, 20).
    ChooseMenuItem(4);
    Type("40");
    Enter();
    RunScaleMenu();
    test::ExpectRecordsNear(Active(), {R(11, 10, 0), R(10, 50, 0), R(10, 50, 20)}, 1e-4f);
}

// The scale menu's title and items are their messages whole, in either language.
TEST_F(MirrorRotateScaleTest, TheScaleMenuShowsItsTextsWhole) {
    const struct {
        const char* language;
        std::vector<std::string> texts;  // the title, then the items
    } cases[] = {
        {"EN",
         {"Scale", "Scale object", "Picked width to size", "Picked height to size", "Width to size", "Height to size",
          "Stretch in X", "Stretch in Y"}},
        {"DE",
         {"Skalieren", "Objekt skalieren", "Gepickte Breite auf Ma\xE1", "Gepickte H\x94he auf Ma\xE1",
          "Breite auf Ma\xE1", "H\x94he auf Ma\xE1", "Verzerren in X", "Verzerren in Y"}},
    };
    // Static so that the lambda reaches it without a capture; it keeps its content between cases
    // and has to be cleared before each menu.
    static std::vector<std::string> texts;
    ChoicesOfferedTestSeam = [](const TChoicesOffered& offered) {
        // Takes the first menu that has items and ignores further calls until texts is cleared, so
        // a repeated offer cannot append the same entries again.
        if (!offered.Menu || offered.Items.empty() || !texts.empty()) return;
        texts.push_back(offered.Menu->Title.str());
        for (size_t i = 0; i < offered.Items.size(); ++i) texts.push_back(offered.Menu->Items[i].str());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        test::UseMessagesOf(c.language);
        texts.clear();
        script::TypeChar(27);
        RunScaleMenu();
        EXPECT_EQ(texts, c.texts);
        test::DrainScript();
    }
    // The hook and the language outlive the test: left set, the hook would go on recording in
    // later tests, and those would run with the language of the last case.
    ChoicesOfferedTestSeam = nullptr;
    test::UseMessagesOf("DE");
}

}  // namespace
}  // namespace zevo
