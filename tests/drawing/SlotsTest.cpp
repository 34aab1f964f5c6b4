/*
 * Checks the outlines of straight and circular slots against exact geometry, then drives the slot
 * dialogs with scripted keys and clicks. The geometry tests measure how far each outline point
 * lies from the slot's centre line, which must be half the width. The dialog tests queue the
 * user's stages, run the slot command, and compare its records byte for byte with those the
 * geometry functions append for the expected values. Parameter section 57 is the state shared
 * between runs: a confirmed dialog stores its values there and a cancelled one must leave it
 * unchanged.
 */
#include "drawing/Slots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "ShapeDialogTesting.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "platform/Script.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ClickAt;
using test::Then;
using test::Type;
using test::Typed;
using test::UserStage;

// Degrees times this give radians, and radians divided by it give degrees; the tests use it both
// ways.
constexpr double kDegree = std::numbers::pi / 180;

// Distance of (x, y) from the segment (ax, ay)-(bx, by).
double DistanceToSegment(double x, double y, double ax, double ay, double bx, double by) {
    // The squared length is enough for the projection below and saves a square root.
    const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
    // The foot of the perpendicular as a fraction of the segment, clamped so that points beyond an
    // end are measured to that end. A segment of no length would divide by zero, so it counts as
    // its first point.
    const double t = length2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(x - ax - t * dx, y - ay - t * dy);
}

// Distance of (x, y) from the arc of the circle (cx, cy, r) from angle `from` counter-
// clockwise over `sweep` (radians, sweep >= 0).
double DistanceToArc(double x, double y, double cx, double cy, double r, double from, double sweep) {
    const double turn = 2 * std::numbers::pi;
    // The angle past the arc's start, brought into one turn from 0. The inner fmod can leave a
    // negative value, hence the added turn and the second fmod: a point at 10 degrees on an arc
    // from 350 gives -340, then 20.
    const double phi = std::fmod(std::fmod(std::atan2(y - cy, x - cx) - from, turn) + turn, turn);
    // Within the sweep the nearest arc point lies on the same ray from the centre, so the
    // difference of the radii is the distance.
    if (phi <= sweep) return std::abs(std::hypot(x - cx, y - cy) - r);
    const auto end = [&](double a) { return std::hypot(x - cx - r * std::cos(a), y - cy - r * std::sin(a)); };
    // Outside the sweep the nearest point is one of the two ends, which is what makes the round
    // caps measure as half the width.
    return std::min(end(from), end(from + sweep));
}

// The chord of an arc point sequence never strays further than this from the arc here.
constexpr double kOnOutline = 1e-3;

// Adds to the dialog fixture a fixed cursor position, access to the stored slot settings, and one
// call that runs a whole scripted dialog.
class SlotsTest : public test::ShapeDialogTest {
protected:
    void SetUp() override {
        ShapeDialogTest::SetUp();
        CursorX = 500;
        CursorY = 300;
    }

    // Reads the store afresh on each call, so a test sees what a dialog really saved.
    static TSlotSettings Section57() {
        TSlotSettings s{};
        ReadParamSection(kSlotSection, &s, sizeof s);
        return s;
    }
    static void SetSection57(const TSlotSettings& s) { WriteParamSection(kSlotSection, &s, sizeof s); }

    // ChooseSlotKind with the user's stages; the outline it leaves.
    static std::vector<TVectorRecord> RunSlotCommand(const std::vector<UserStage>& stages) {
        // The stages must be queued before the call, because the dialogs take their input while
        // ChooseSlotKind runs. The check for no stages left catches a dialog that ends before it
        // has used all of its input.
        test::QueueStages(stages);
        std::vector<TVectorRecord> records = {TVectorRecord{11, 1, 2, 3}};  // anything from before goes
        ChooseSlotKind(records);
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
        return records;
    }
};

// ---- Geometry -------------------------------------------------------------------------------

TEST_F(SlotsTest, StraightSlotsLieOnTheirBandAndStartOnTheUpperEdge) {
    // The expected start is the left end of the upper edge, (-(length - width) / 2, width / 2),
    // turned and then moved. For 50 x 10 that is (-20, 5); turned by 90 degrees it becomes (-5,
    // -20), and about (3, 4) it lands on (-2, -16).
    const struct {
        const char* name;
        float x, y, length, width, angle;
        float startX, startY;
    } cases[] = {
        {"the defaults: 50 x 10 about the origin", 0, 0, 50, 10, 0, -20, 5},
        {"turned by 90 degrees about (3, 4)", 3, 4, 50, 10, 90, -2, -16},
        {"short and turned back", -7, 2, 12, 10, -30, -7 - std::cos(30 * kDegree) + 5 * std::sin(30 * kDegree),
         2 + std::sin(30 * kDegree) + 5 * std::cos(30 * kDegree)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TVectorRecord> records;
        AppendStraightSlot(records, c.x, c.y, c.length, c.width, c.angle);
        test::ExpectClosedOutline(records);
        EXPECT_NEAR(records[0].X, c.startX, 1e-4);
        EXPECT_NEAR(records[0].Y, c.startY, 1e-4);
        // Every point is half the width away from the centre segment between the caps.
        const double e = (c.length - c.width) / 2.0, a = c.angle * kDegree;
        // The two cap centres, each e from the slot's middle along its axis: 20 for a slot of 50 x
        // 10.
        const double ax = c.x - e * std::cos(a), ay = c.y - e * std::sin(a);
        const double bx = c.x + e * std::cos(a), by = c.y + e * std::sin(a);
        for (const TVectorRecord& r : records)
            EXPECT_NEAR(DistanceToSegment(r.X, r.Y, ax, ay, bx, by), c.width / 2.0, kOnOutline) << r.X << " " << r.Y;
        EXPECT_LT(test::SignedArea(records), 0) << "clockwise";
        // The straight part plus the two half circles: 40 * 10 + 25 pi, about 478.5, for the
        // defaults. The caps are drawn with chords, which cut off a little area, so one percent is
        // allowed.
        const double exact = (c.length - c.width) * c.width + std::numbers::pi * c.width * c.width / 4;
        EXPECT_NEAR(-test::SignedArea(records), exact, exact * 0.01);
    }
    // Tests the limit itself: with length equal to width the centre segment has no length, and
    // nothing may be appended.
    std::vector<TVectorRecord> records;
    AppendStraightSlot(records, 0, 0, 10, 10, 0);
    EXPECT_TRUE(records.empty()) << "a slot no longer than wide has no straight part";
}

TEST_F(SlotsTest, TheDefaultStraightSlotHasItsRightCapAboutTwentyZero) {
    std::vector<TVectorRecord> records;
    AppendStraightSlot(records, 0, 0, 50, 10, 0);
    // The first two records are the upper edge; the cap follows down to (20, -5).
    EXPECT_EQ(+records[1].X, 20.0f);
    EXPECT_EQ(+records[1].Y, 5.0f);
    // Walks the cap points, which all have x of at least 20, and stops at the first record back on
    // the left. The small margin keeps a cap end that is rounded to just under 20 inside the loop.
    size_t i = 2;
    for (; i < records.size() && records[i].X > 20.0f - 1e-5f; ++i)
        EXPECT_NEAR(std::hypot(records[i].X - 20.0, records[i].Y), 5.0, 1e-4);
    // At least two cap points must have been passed, so that the record before i really is the
    // lower end of the cap.
    ASSERT_GT(i, 3u);
    EXPECT_NEAR(records[i - 1].X, 20, 1e-4);
    EXPECT_NEAR(records[i - 1].Y, -5, 1e-4);
}

TEST_F(SlotsTest, CircularSlotsSpanTheirArcToTheOuterEndsOfTheCaps) {
    // In the last case the sweep is just what the two caps need, so the centre line's arc shrinks
    // to a point and the outline is a circle.
    const struct {
        const char* name;
        double cx, cy, radius, width, middle, sweep;
        double endTolerance;  // degrees: the outermost point of a cap lies between two chord points
    } cases[] = {
        {"the defaults: 75 to 105 degrees", 0, 0, 100, 10, 90, 30, 0.01},
        {"about 0 degrees, across the start of the turn", 0, 0, 100, 10, 0, 20, 0.01},
        {"a wide band off the origin", 10, -5, 20, 6, -30, 120, 0.1},
        {"caps that just meet", 0, 0, 50, 20, 45, 2 * std::asin(10.0 / 50) / kDegree, 0.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TVectorRecord> records;
        AppendCircularSlot(records, c.cx, c.cy, c.radius, c.width, c.middle, c.sweep);
        test::ExpectClosedOutline(records);
        // Half the width seen from the circle's centre: k is the angle one cap takes up beyond its
        // own centre. For radius 100 and width 10 it is about 2.87 degrees.
        const double h = c.width / 2, k = std::asin(h / c.radius);
        // The given sweep reaches to the outer ends of the caps, so the arc between the cap
        // centres is shorter by k at each end: 75 to 105 degrees becomes about 77.87 to 102.13.
        const double from = (c.middle - c.sweep / 2) * kDegree + k, sweep = c.sweep * kDegree - 2 * k;
        // The start lies on the outer circle at the end of the centre line's arc.
        EXPECT_NEAR(records[0].X, c.cx + (c.radius + h) * std::cos(from + sweep), 1e-4);
        EXPECT_NEAR(records[0].Y, c.cy + (c.radius + h) * std::sin(from + sweep), 1e-4);
        // Every point is half the width from the centre line's arc between the cap centres,
        // and the polar angles of the points reach the slot's two ends and no further.
        double lowest = 1e9, highest = -1e9;
        for (const TVectorRecord& r : records) {
            EXPECT_NEAR(DistanceToArc(r.X, r.Y, c.cx, c.cy, c.radius, from, sweep), h, kOnOutline)
                << r.X << " " << r.Y;
            // atan2 jumps at 180 degrees, so the angle is moved to within half a turn of the
            // slot's middle before the extremes are taken. With the middle at 90, a reading of
            // -170 counts as 190.
            double phi = std::atan2(r.Y - c.cy, r.X - c.cx) / kDegree;
            while (phi < c.middle - 180) phi += 360;
            while (phi > c.middle + 180) phi -= 360;
            lowest = std::min(lowest, phi);
            highest = std::max(highest, phi);
        }
        EXPECT_NEAR(lowest, c.middle - c.sweep / 2, c.endTolerance);
        EXPECT_NEAR(highest, c.middle + c.sweep / 2, c.endTolerance);
        EXPECT_LT(test::SignedArea(records), 0) << "clockwise";
    }
}

TEST_F(SlotsTest, AngleAndCentreModesGiveTheArc) {
    // The values describe one arc in two ways: position 90 with sweep 30, and start 105 with end
    // 75. A mode that read the wrong pair would show up only where a case changes one of them, as
    // the next settings do.
    const auto settings = [](uint8_t centreMode, uint8_t angleMode, float x, float y) {
        TSlotSettings s{};
        s.CentreMode = centreMode;
        s.AngleMode = angleMode;
        s.X = x;
        s.Y = y;
        s.Radius = 100;
        s.Width = 10;
        s.Length = 20;
        s.Position = 90;
        s.Sweep = 30;
        s.StartAngle = 105;
        s.EndAngle = 75;
        return s;
    };
    // Start to end runs clockwise, so 10 to 350 is the short way of 20 degrees through 0, not 340
    // degrees. Likewise a start of 40 with a sweep of 50 has its middle at 40 - 25 = 15.
    TSlotSettings startTenEndThreeFifty = settings(1, kSlotStartAndEnd, 0, 0);
    startTenEndThreeFifty.StartAngle = 10;
    startTenEndThreeFifty.EndAngle = 350;
    TSlotSettings startAndSweep = settings(1, kSlotStartAndSweep, 0, 0);
    startAndSweep.StartAngle = 40;
    startAndSweep.Sweep = 50;
    // A length of 20 and a width of 10 put the cap centres 10 apart in a straight line. Half of
    // that on radius 100 is asin(5 / 100), and each cap adds asin(5 / 100) again, about 11.46
    // degrees in all.
    const double byLength = 2 * (std::asin(5.0 / 100) + std::asin(5.0 / 100)) / kDegree;
    const struct {
        const char* name;
        TSlotSettings settings;
        double middle, sweep, cx, cy;
    } cases[] = {
        {"position and sweep", settings(1, kSlotPositionAndSweep, 3, 4), 90, 30, 3, 4},
        {"position and length", settings(1, kSlotPositionAndLength, 0, 0), 90, byLength, 0, 0},
        {"start and sweep", startAndSweep, 15, 50, 0, 0},
        {"start 105 and end 75", settings(1, kSlotStartAndEnd, 0, 0), 90, 30, 0, 0},
        {"start 10 and end 350: 20 about 0", startTenEndThreeFifty, 0, 20, 0, 0},
        {"the point is the slot's middle", settings(2, kSlotPositionAndSweep, 0, 100), 90, 30, 0, 0},
        {"the middle of a slot about 0", [&] {
             // Here (0, 0) is the slot's middle, which lies at angle 0 on radius 100, so the
             // circle's centre must come out at (-100, 0).
             TSlotSettings s = startTenEndThreeFifty;
             s.CentreMode = kSlotCentreIsSlotMiddle;
             return s;
         }(), 0, 20, -100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TSlotArc arc = CircularSlotArc(c.settings);
        EXPECT_NEAR(arc.Middle, c.middle, 1e-5);
        EXPECT_NEAR(arc.Sweep, c.sweep, 1e-5);
        EXPECT_NEAR(arc.CentreX, c.cx, 1e-4);
        EXPECT_NEAR(arc.CentreY, c.cy, 1e-4);
    }
}

TEST_F(SlotsTest, ASlotWithoutRoomForItsCapsCannotBeMade) {
    // Half the width must stay below the radius, and the sweep must be at least 2 asin(h / R),
    // about 5.73 degrees for the defaults. The NaN stands for a length whose arcsine does not
    // exist.
    const struct {
        const char* name;
        double radius, width, sweep;
        bool possible;
    } cases[] = {
        {"the defaults", 100, 10, 30, true},
        {"half the width equal to the radius", 100, 200, 30, false},
        {"half the width beyond the radius", 10, 30, 30, false},
        {"a sweep shorter than the caps", 100, 10, 2 * std::asin(0.05) / kDegree - 0.01, false},
        {"a sweep of exactly the caps: a circle", 100, 10, 2 * std::asin(0.05) / kDegree, true},
        {"a length beyond the circle", 100, 10, std::nan(""), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CircularSlotPossible(c.radius, c.width, c.sweep), c.possible);
        std::vector<TVectorRecord> records;
        // Called for the impossible cases too: the append has to refuse them by itself and leave
        // the list empty.
        AppendCircularSlot(records, 0, 0, c.radius, c.width, 90, c.sweep);
        EXPECT_EQ(records.empty(), !c.possible);
        for (const TVectorRecord& r : records) EXPECT_TRUE(std::isfinite(r.X) && std::isfinite(r.Y));
    }
}

// ---- The dialogs ---------------------------------------------------------------------------------

// Item i of the slot menu, found on the screen while the menu runs: the items lie at the
// panel's right, 24 + 4 pixels below its top and 21 apart.
UserStage MenuItem(int i) {
    return test::ClickWhere([i] {
        const test::TChangedArea area = test::ChangedArea();
        // The 10 aims near the middle of a row 21 pixels high; item 2, for example, is clicked 59
        // pixels below the panel's top.
        return std::pair<int, int>{area.x2 - 24, area.y1 + 24 + 4 + 21 * (i - 1) + 10};
    });
}

// The circular slot panel on the 1024 x 768 test screen (centre cell (504, 368)):
// (344, 236)-(664, 471); OK strictly inside x 616 ... 638 and Abbruch 638 ... 660, y 240
// ... 262; row r in text row 20 + r, its value field from column 74.
constexpr int kOkX = 627, kCancelX = 649, kButtonY = 251;
// Text rows are 16 pixels high and the 10 puts the click inside the row: row 6 gives 16 * 26 + 10
// = 426.
int RowY(int row) { return 16 * (20 + row) + 10; }
constexpr int kValueX = 610;

UserStage F(int n) { return test::FunctionKey(n); }
UserStage Enter() { return test::EnterKey(); }
UserStage Tab() { return test::TabKey(); }
UserStage Esc() { return test::EscKey(); }

TEST_F(SlotsTest, TheStraightSlotFormMakesTheSlotAndKeepsItsValues) {
    // Enter takes a field and goes to the next: the first one stores 5 as X, the second passes Y
    // unchanged, and 30 then lands in the length. F1 confirms the form.
    const std::vector<TVectorRecord> records = RunSlotCommand(Then(
        Then({MenuItem(1)}, Typed("5")),
        Then({Enter(), Enter()}, Then(Typed("30"), {Enter(), Enter(), F(1)}))));
    std::vector<TVectorRecord> expected;
    AppendStraightSlot(expected, 5, 0, 30, 10, 0);
    EXPECT_EQ(test::RecordBytes(records), test::RecordBytes(expected));
    const TSlotSettings s = Section57();
    EXPECT_EQ(+s.X, 5.0f);
    EXPECT_EQ(+s.Length, 30.0f);
    EXPECT_EQ(+s.Width, 10.0f);
    EXPECT_EQ(+s.Radius, 100.0f) << "the circular slot's values stay";
}

TEST_F(SlotsTest, AStraightSlotNoLongerThanWideIsRefusedAndTheFormComesAgain) {
    // The answer has to wait in the queue before the run, since the message box opens in the
    // middle of it.
    platform::script::PushBoxAnswer(platform::IDOK);
    const TSlotSettings before = Section57();
    // The closing Esc is used up only if the form is open again after the refusal, so the check
    // for leftover stages proves that it came back.
    const std::vector<TVectorRecord> records = RunSlotCommand(Then(
        {MenuItem(1), Enter(), Enter()}, Then(Typed("10"), {Enter(), F(1), Esc()})));
    EXPECT_TRUE(records.empty());
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    // A search from position 0 that returns 0 means the box text begins with the message; the line
    // break tested next shows that more text follows.
    EXPECT_EQ(script::BoxesShown()[0].text.rfind(GetMessageText(58, -39), 0), 0u);
    EXPECT_NE(script::BoxesShown()[0].text.find("\r\n"), std::string::npos);
    const TSlotSettings after = Section57();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "a cancelled form leaves section 57";
}

TEST_F(SlotsTest, TheCircularSlotPanelFollowsItsModes) {
    const auto slot = [](double cx, double cy, double r, double w, double middle, double sweep) {
        std::vector<TVectorRecord> records;
        AppendCircularSlot(records, cx, cy, r, w, middle, sweep);
        return records;
    };
    // The panel's rows are centre mode, X, Y, R, W, angle mode, then the values of that mode, and
    // Tab or Enter moves down one row. In the second case 100 therefore goes to Y, and the middle
    // (0, 100) at angle 0 gives the centre (-100, 100).
    const struct {
        const char* name;
        std::vector<UserStage> stages;
        std::vector<TVectorRecord> expected;
        uint8_t centreMode, angleMode;
        float length;
    } cases[] = {
        {"the defaults confirmed", {MenuItem(2), ClickAt(kOkX, kButtonY)}, slot(0, 0, 100, 10, 90, 30), 1, 1, 50},
        {"start 10 and end 350 about the slot's middle",
         Then(Then({MenuItem(2), Type('m'), Enter(), Enter()}, Typed("100")),
              Then({Enter(), Enter(), Enter(), Type('e'), Enter()},
                   Then(Typed("10"), Then({Enter()}, Then(Typed("350"), {F(1)}))))),
         slot(-100, 100, 100, 10, 0, 20), 2, 4, 50},
        {"a length below twice the width is raised to it",
         Then({MenuItem(2), Tab(), Enter(), Enter(), Enter(), Enter(), Type('B'), Enter(), Enter()},
              Then(Typed("15"), {Enter(), ClickAt(kOkX, kButtonY)})),
         slot(0, 0, 100, 10, 90, 2 * (std::asin(5.0 / 100) + std::asin(5.0 / 100)) / kDegree), 1, 2, 20},
        {"the angle mode from its menu",
         {MenuItem(2), ClickAt(kValueX, RowY(6)), F(2), MenuItem(3), ClickAt(kOkX, kButtonY)},
         slot(0, 0, 100, 10, 90, 30), 1, 3, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A confirmed case saves its values, so each one starts from the defaults again. The
        // pattern is drawn before the run because the changed area, used to find the menu and to
        // check the restored screen, is measured against it.
        SetAllParamDefaults();
        test::FillPattern();
        const std::vector<TVectorRecord> records = RunSlotCommand(c.stages);
        EXPECT_EQ(test::RecordBytes(records), test::RecordBytes(c.expected));
        const TSlotSettings s = Section57();
        EXPECT_EQ(+s.CentreMode, c.centreMode);
        EXPECT_EQ(+s.AngleMode, c.angleMode);
        EXPECT_EQ(+s.Length, c.length);
        EXPECT_FALSE(test::ChangedArea().any) << "the screen under the panel is put back";
    }
}

TEST_F(SlotsTest, ACircularSlotWiderThanItsCircleIsRefusedUntilItFits) {
    platform::script::PushBoxAnswer(platform::IDOK);
    // Row 5 (W) gets 200 with R 100: refused; then 20 fits.
    const std::vector<TVectorRecord> records = RunSlotCommand(
        Then(Then({MenuItem(2), Tab(), Enter(), Enter(), Enter()}, Typed("200")),
             Then({ClickAt(kOkX, kButtonY), ClickAt(kValueX, RowY(5))}, Then(Typed("20"), {F(1)}))));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text.rfind(GetMessageText(58, -39), 0), 0u);
    std::vector<TVectorRecord> expected;
    AppendCircularSlot(expected, 0, 0, 100, 20, 90, 30);
    EXPECT_EQ(test::RecordBytes(records), test::RecordBytes(expected));
    EXPECT_EQ(+Section57().Width, 20.0f);
}

TEST_F(SlotsTest, CancelledDialogsMakeNothingAndKeepTheSettings) {
    // Read once for all cases: none of them may save, so no reset is needed between them, and a
    // case that did save would fail here. The right click at (100, 600) lies outside the panel and
    // still cancels it.
    const TSlotSettings before = Section57();
    const struct {
        const char* name;
        std::vector<UserStage> stages;
    } cases[] = {
        {"the menu closed", {Esc()}},
        {"the straight form cancelled after an edit", Then({MenuItem(1)}, Then(Typed("7"), {Esc()}))},
        {"the circular panel's Abbruch after an edit",
         Then({MenuItem(2), Tab()}, Then(Typed("7"), {Enter(), ClickAt(kCancelX, kButtonY)}))},
        {"the circular panel's right button", {MenuItem(2), ClickAt(100, 600, script::Button::Right)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(RunSlotCommand(c.stages).empty());
        const TSlotSettings after = Section57();
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    }
}

}  // namespace
}  // namespace zevo
