#include "drawing/Arcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CurveTesting.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Rec;
using test::ScreenXOf;
using test::ScreenYOf;

constexpr float kPi = 3.14159265358979f;

class ArcsTest : public test::CurveConstructionTest {};

// The pointer where a pop-up menu of the run opens.
void PointerAt(int x, int y) {
    CursorX = static_cast<int16_t>(x);
    CursorY = static_cast<int16_t>(y);
}

// The record variant of an arc: op 13 (radius, start angle, sweep) and op 0 at its end.
void ExpectArcRecords(const std::vector<TVectorRecord>& layer, size_t at, float radius, float start, float sweep,
                      float endX, float endY) {
    ASSERT_EQ(layer.size(), at + 2);
    EXPECT_EQ(layer[at].Op, op::Arc);
    EXPECT_NEAR(layer[at].X, radius, 0.001f);
    EXPECT_NEAR(layer[at].Y, start, 0.001f);
    EXPECT_NEAR(layer[at].Z, sweep, 0.001f);
    EXPECT_EQ(layer[at + 1].Op, op::Empty);
    EXPECT_NEAR(layer[at + 1].X, endX, 0.001f);
    EXPECT_NEAR(layer[at + 1].Y, endY, 0.001f);
    EXPECT_EQ(float{layer[at + 1].Z}, 0.0f);
}

// ---- Through three points -----------------------------------------------------------------------

// A third point on the second, or three points on one line, give straight lines (never a
// degenerate arc); a right click on the second point still writes the line to it.
TEST_F(ArcsTest, ThreePointsOnOneLineWriteStraightLines) {
    struct {
        const char* name;
        uint16_t code;
        const char* second;
        const char* third;
        bool rightClick;
        std::vector<TVectorRecord> written;
    } cases[] = {
        {"third on second", 98, "20 10", "20 10", false, {Rec(10, 20, 10)}},
        {"third on second, record variant", 219, "20 10", "20 10", false, {Rec(10, 20, 10)}},
        {"third on second, right click", 98, "20 10", nullptr, true, {Rec(10, 20, 10)}},
        {"second between", 98, "20 0", "30 0", false, {Rec(10, 30, 0)}},
        {"second beyond the third", 219, "30 0", "20 0", false, {Rec(10, 30, 0), Rec(10, 20, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TVectorRecord> start = {Rec(11, 0, 0), Rec(10, 10, 0)};
        SetLayer(start);
        Type(c.second);
        if (c.rightClick) {
            script::Click(script::Button::Right, ScreenXOf(20), ScreenYOf(10));
        } else {
            Type(c.third);
        }
        Run(c.code);
        std::vector<TVectorRecord> expected = start;
        expected.insert(expected.end(), c.written.begin(), c.written.end());
        if (c.rightClick) {
            // The right click hands the contour over: the layer is left without it.
            EXPECT_TRUE(Layer().empty());
            EXPECT_EQ(test::RecordBytes(test::ReadRecordFile(Path(kActiveObjectsFile))), test::RecordBytes(expected));
        } else {
            EXPECT_EQ(test::RecordBytes(Layer()), test::RecordBytes(expected));
        }
    }
}

TEST_F(ArcsTest, AnArcThroughThreePointsInBothVariants) {
    const std::vector<TVectorRecord> start = {Rec(11, 0, 0), Rec(10, 10, 0)};
    SetLayer(start);
    Type("20 10");
    Type("30 0");
    Run(219);
    ExpectArcRecords(Layer(), 2, 10.0f, kPi, -kPi, 30.0f, 0.0f);

    SetLayer(start);
    Type("20 10");
    Type("30 0");
    Run(98);
    const std::vector<TVectorRecord> layer = Layer();
    ASSERT_GT(layer.size(), 10u);
    test::ExpectPointsOnCircle(layer, 2, 20.0f, 0.0f, 10.0f, 0.01f);
    for (size_t i = 2; i < layer.size(); ++i) EXPECT_GE(float{layer[i].Y}, -0.01f) << "over the top, through (20, 10)";
    EXPECT_NEAR(layer.back().X, 30.0f, 0.001f);
    EXPECT_NEAR(layer.back().Y, 0.0f, 0.001f);
}

// ---- Tangent arcs -------------------------------------------------------------------------------

// After an arc record (or its end record) there is no tangent to follow: message 18 and
// nothing written.
TEST_F(ArcsTest, ATangentArcAfterAnArcRecordShowsMessage18) {
    const std::vector<std::vector<TVectorRecord>> layers = {
        {Rec(11, 0, 0), Rec(10, 10, 0), Rec(13, 5, 0, 1), Rec(0, 20, 0)},
        {Rec(11, 0, 0), Rec(10, 10, 0), Rec(13, 5, 0, 1)},
    };
    for (const auto& layer : layers) {
        SCOPED_TRACE(layer.size());
        SetLayer(layer);
        script::PushBoxAnswer(platform::IDOK);
        Run(99);
        EXPECT_EQ(BoxesDuringRun(), 1u);
        EXPECT_TRUE(ShowedMessage(kMsgNoTangentSegment));
        EXPECT_EQ(test::RecordBytes(Layer()), test::RecordBytes(layer));
    }
}

// The arc leaves the last point along the direction of the segment before it; a
// contour start as last point takes the record before it as the direction's origin.
TEST_F(ArcsTest, ATangentArcFollowsTheLastSegment) {
    const std::vector<std::vector<TVectorRecord>> layers = {
        {Rec(11, 0, 0), Rec(10, 10, 0)},
        {Rec(11, 0, 0), Rec(10, 5, 0), Rec(11, 10, 0)},
    };
    for (const auto& layer : layers) {
        SCOPED_TRACE(layer.size());
        SetLayer(layer);
        Type("20 10");
        Run(220);
        ExpectArcRecords(Layer(), layer.size(), 10.0f, 1.5f * kPi, kPi / 2, 20.0f, 10.0f);
    }
    // Turning right of the direction gives a clockwise arc.
    SetLayer(layers[0]);
    Type("20 -10");
    Run(99);
    const std::vector<TVectorRecord> layer = Layer();
    test::ExpectPointsOnCircle(layer, 2, 10.0f, -10.0f, 10.0f, 0.01f);
    EXPECT_NEAR(layer.back().X, 20.0f, 0.001f);
    EXPECT_NEAR(layer.back().Y, -10.0f, 0.001f);
}

TEST_F(ArcsTest, TangentArcGeometry) {
    struct {
        const char* name;
        TVectorRecord2D p0, p1, p2;
        float cx, cy, radius, start, sweep;
    } cases[] = {
        {"left turn", {10, 0, 0}, {10, 10, 0}, {10, 20, 10}, 10, 10, 10, 1.5f * kPi, kPi / 2},
        {"right turn", {10, 0, 0}, {10, 10, 0}, {10, 20, -10}, 10, -10, 10, kPi / 2, -kPi / 2},
        {"back over the start", {10, 0, 0}, {10, 10, 0}, {10, 10, 20}, 10, 10, 10, 1.5f * kPi, kPi},
        {"steep direction", {10, 0, 0}, {10, 0, 10}, {10, -10, 20}, -10, 10, 10, 0.0f, kPi / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TArcGeometry arc = TangentArcThrough(c.p0, c.p1, c.p2);
        EXPECT_NEAR(arc.CentreX, c.cx, 0.01f);
        EXPECT_NEAR(arc.CentreY, c.cy, 0.01f);
        EXPECT_NEAR(arc.Radius, c.radius, 0.01f);
        EXPECT_NEAR(arc.StartAngle, c.start, 0.002f);
        EXPECT_NEAR(arc.Sweep, c.sweep, 0.002f);
    }
}

// ---- Typed values --------------------------------------------------------------------------------

TEST_F(ArcsTest, ArcsByTypedValuesInTheRecordVariant) {
    const float alpha = std::asin(0.6f);
    struct {
        const char* name;
        uint16_t code;
        const char* typed;
        float radius, start, sweep, endX, endY;
    } cases[] = {
        // Start (10, 0), centre (0, 0): a quarter turn ends at (0, 10) in exactly two records.
        {"radius, start, sweep", 221, "10 0 90", 10, 0, kPi / 2, 0, 10},
        {"radius, start, end", 222, "10 0 90", 10, 0, kPi / 2, 0, 10},
        {"clockwise by end angle", 222, "10 90 0", 10, kPi / 2, -kPi / 2, 20, -10},
        // Half chord 6 under a radius of 10: sweep 2 asin(0.6), hanging below the chord.
        {"segment below", 223, "10 2", 10, 1.5f * kPi - alpha, 2 * alpha, 22, 0},
        {"segment above", 223, "10 -2", 10, kPi / 2 + alpha, -2 * alpha, 22, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer({Rec(11, 0, 0), Rec(10, 10, 0)});
        Type(c.typed);
        Run(c.code);
        ExpectArcRecords(Layer(), 2, c.radius, c.start, c.sweep, c.endX, c.endY);
    }
}

TEST_F(ArcsTest, ASegmentArcInPointsHangsBelowItsChord) {
    SetLayer({Rec(11, 0, 0), Rec(10, 10, 0)});
    Type("10 2");
    Run(127);
    const std::vector<TVectorRecord> layer = Layer();
    ASSERT_GT(layer.size(), 4u);
    test::ExpectPointsOnCircle(layer, 2, 16.0f, 8.0f, 10.0f);
    for (size_t i = 2; i < layer.size(); ++i) EXPECT_LE(float{layer[i].Y}, 0.001f) << i;
    EXPECT_NEAR(layer.back().X, 22.0f, 0.001f);
    EXPECT_NEAR(layer.back().Y, 0.0f, 0.001f);
}

// Input that makes no arc writes nothing: a height too close to the radius (message 58),
// the wrong count of numbers, the kinds that only wait, a right click.
TEST_F(ArcsTest, TypedValuesThatMakeNoArcWriteNothing) {
    struct {
        const char* name;
        uint16_t code;
        const char* typed;
        bool message58;
    } cases[] = {
        {"height near the radius", 127, "10 9.995", true},
        {"height near the radius, record", 223, "10 9.995", true},
        {"two numbers for three", 125, "10 90", false},
        {"kind 4", 128, "10 0 90", false},
        {"kind 6", 226, "10 0 90", false},
        {"zero radius", 125, "0 0 90", false},
    };
    const std::vector<TVectorRecord> start = {Rec(11, 0, 0), Rec(10, 10, 0)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer(start);
        if (c.message58) script::PushBoxAnswer(platform::IDOK);
        Type(c.typed);
        Run(c.code);
        EXPECT_EQ(ShowedMessage(kMsgArcTooSmall), c.message58);
        EXPECT_EQ(test::RecordBytes(Layer()), test::RecordBytes(start));
    }
}

// A full turn in points ends exactly on its start point, which closes the contour.
TEST_F(ArcsTest, AFullSweepInPointsEndsExactlyOnItsStart) {
    for (const char* typed : {"10 0 360", "7.3 33 -360"}) {
        SCOPED_TRACE(typed);
        SetLayer({Rec(11, 0, 0), Rec(10, 10.3f, 0.7f)});
        Type(typed);
        Run(125);
        const std::vector<TVectorRecord> layer = Layer();
        ASSERT_GT(layer.size(), 20u);
        EXPECT_EQ(float{layer.back().X}, 10.3f);
        EXPECT_EQ(float{layer.back().Y}, 0.7f);
    }
}

// A sweep typed beyond a full turn is still written to its end.
TEST_F(ArcsTest, ASweepBeyondAFullTurnEndsAtItsEnd) {
    SetLayer({Rec(11, 0, 0), Rec(10, 10, 0)});
    Type("10 0 450");
    Run(125);
    const std::vector<TVectorRecord> layer = Layer();
    test::ExpectPointsOnCircle(layer, 2, 0.0f, 0.0f, 10.0f);
    EXPECT_NEAR(layer.back().X, 0.0f, 0.001f);
    EXPECT_NEAR(layer.back().Y, 10.0f, 0.001f);
}

// ---- Two points and a radius, half circles ---------------------------------------------------------

class TwoPointArcTest : public ArcsTest {
protected:
    // Picks item n of the menu of 134, which opens at the pointer; the pointer stands
    // at the right edge so that the menu's right edge is the screen's.
    static void ChooseItem(int item) {
        PointerAt(1000, 300);
        const int top = 300 - 32 + 24 + 4 + 21 * (item - 1);
        script::Click(script::Button::Left, ScreenWidth - 1 - 15, top + 10);
    }
};

TEST_F(TwoPointArcTest, ARadiusUnderHalfTheDistanceGivesMessage58OnceAndAHalfCircle) {
    SetLayer({Rec(11, -10, 0), Rec(10, 0, 0)});
    ChooseItem(1);
    Type("5");
    for (float x : {30.0f, 35.0f, 40.0f}) script::MoveMouse(ScreenXOf(x), ScreenYOf(0));
    Type("20 0");
    Run(134);
    EXPECT_EQ(Beeps(), 1u);
    const std::vector<TVectorRecord> layer = Layer();
    // Kind 1 turns clockwise: from (0, 0) over the top to (10, 0).
    test::ExpectPointsOnCircle(layer, 2, 5.0f, 0.0f, 5.0f);
    for (size_t i = 2; i < layer.size(); ++i) EXPECT_GE(float{layer[i].Y}, -0.001f) << i;
    EXPECT_NEAR(layer.back().X, 10.0f, 0.001f);
    EXPECT_NEAR(layer.back().Y, 0.0f, 0.001f);

    TArcGeometry tooFar = ArcThroughTwoPointsWithRadius({10, 0, 0}, {10, 20, 0}, 1, 5.0f);
    EXPECT_TRUE(tooFar.TooFar);
    EXPECT_EQ(tooFar.CentreX, 10.0f);
    EXPECT_NE(TwoPointArcReadout(tooFar).find(GetMessageText(kMsgArcTooSmall, -39)), std::string::npos);
}

TEST_F(TwoPointArcTest, TheFourKindsPutTheCentreAndTheTurnAsChosen) {
    // From (0, 0) to (20, 0), radius 12.5: the centre 7.5 above or below the middle.
    struct {
        uint8_t kind;
        float cy;
        bool clockwise;
    } cases[] = {{1, 7.5f, true}, {2, -7.5f, true}, {3, 7.5f, false}, {4, -7.5f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const TArcGeometry arc = ArcThroughTwoPointsWithRadius({10, 0, 0}, {10, 20, 0}, c.kind, 12.5f);
        EXPECT_FALSE(arc.TooFar);
        EXPECT_NEAR(arc.CentreX, 10.0f, 0.001f);
        EXPECT_NEAR(arc.CentreY, c.cy, 0.001f);
        EXPECT_EQ(arc.Sweep < 0.0f, c.clockwise);
        EXPECT_NE(TwoPointArcReadout(arc).find("mx=10 my="), std::string::npos) << TwoPointArcReadout(arc);
    }
    SetLayer({Rec(11, -10, 0), Rec(10, 0, 0)});
    ChooseItem(3);
    Type("12.5");
    Type("20 0");
    Run(134);
    EXPECT_EQ(Beeps(), 0u);
    const std::vector<TVectorRecord> layer = Layer();
    test::ExpectPointsOnCircle(layer, 2, 10.0f, 7.5f, 12.5f);
    EXPECT_NEAR(layer.back().X, 20.0f, 0.001f);
}

// The radius typed and confirmed by a click, as a person clicks (the press and the
// release at two waits): the end point is the next click, not the press still held.
TEST_F(TwoPointArcTest, TheClickThatConfirmsTheRadiusIsNotTheEndPoint) {
    SetLayer({Rec(11, -10, 0), Rec(10, 0, 0)});
    script::SetDeliverOnWait(true);
    ChooseItem(3);
    script::TypeText("12.5");
    script::Click(script::Button::Left, ScreenXOf(5), ScreenYOf(30));
    script::Click(script::Button::Left, ScreenXOf(20), ScreenYOf(0));
    Run(134);
    script::SetDeliverOnWait(false);
    const std::vector<TVectorRecord> layer = Layer();
    test::ExpectPointsOnCircle(layer, 2, 10.0f, 7.5f, 12.5f);
    EXPECT_NEAR(layer.back().X, 20.0f, 0.001f);
    EXPECT_NEAR(layer.back().Y, 0.0f, 0.001f);
}

// A radius needs exactly one number: message 633.
TEST_F(TwoPointArcTest, TwoNumbersForTheRadiusShowMessage633) {
    const std::vector<TVectorRecord> start = {Rec(11, -10, 0), Rec(10, 0, 0)};
    SetLayer(start);
    ChooseItem(2);
    script::PushBoxAnswer(platform::IDOK);
    Type("5 6");
    Run(134);
    EXPECT_TRUE(ShowedMessage(kMsgOneNumberExpected));
    EXPECT_EQ(test::RecordBytes(Layer()), test::RecordBytes(start));
}

// Half circles start at 0, 90, 180 or 270 degrees; the cursor's offset gives the signed
// radius and the point is taken on any button.
TEST_F(TwoPointArcTest, HalfCirclesFromTheLastPoint) {
    struct {
        int item;
        const char* typed;
        float endX, endY;
    } cases[] = {
        {5, "0 6", -12, 0},    // start angle 0, radius +6: counter-clockwise, centre (-6, 0)
        {6, "6 0", 0, -12},    // start angle 90, radius -6: clockwise
        {7, "0 -6", 12, 0},    // start angle 180, radius +6
        {8, "-6 0", 0, 12},    // start angle 270, radius -6
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        SetLayer({Rec(11, -10, 0), Rec(10, 0, 0)});
        ChooseItem(c.item);
        Type(c.typed);
        Run(134);
        const std::vector<TVectorRecord> layer = Layer();
        ASSERT_GT(layer.size(), 3u);
        test::ExpectPointsOnCircle(layer, 2, c.endX / 2, c.endY / 2, 6.0f);
        EXPECT_NEAR(layer.back().X, c.endX, 0.001f);
        EXPECT_NEAR(layer.back().Y, c.endY, 0.001f);
    }
}

// ---- Shared pieces ------------------------------------------------------------------------------

TEST(ArcGeometryTest, SegmentHeightLimits) {
    struct {
        float radius, height, limit;
        bool ok;
    } cases[] = {{10, 2, 0.01f, true}, {10, 9.99f, 0.01f, false}, {10, 9.995f, 0.0001f, true}, {10, -10, 0.0001f, false}};
    for (const auto& c : cases) {
        float sweep = 0.0f, start = 0.0f;
        EXPECT_EQ(ArcBySegmentHeight(c.radius, c.height, c.limit, sweep, start), c.ok) << c.height;
    }
}

// The arc menu's third item: the segment form's answer becomes a points arc; cancelling
// it ends the run as a right click.
TEST_F(ArcsTest, TheSegmentFormOfTheArcMenu) {
    static float formHeight = 0.0f;
    static bool formAccepts = true;
    EditCircularSegmentHook = [](float& radius, float& height, float& extra) {
        EXPECT_EQ(radius, 1.0f);
        EXPECT_EQ(height, 0.5f);
        EXPECT_EQ(extra, -1.0f);
        radius = 10.0f;
        height = formHeight;
        return formAccepts;
    };
    const std::vector<TVectorRecord> start = {Rec(11, 0, 0), Rec(10, 10, 0)};
    // Item 3 of the arc menu, opened at the pointer at the right edge.
    auto chooseItem3 = [] {
        PointerAt(1000, 300);
        script::Click(script::Button::Left, ScreenWidth - 1 - 15, 300 - 32 + 24 + 4 + 42 + 10);
    };
    formHeight = -2.0f;
    SetLayer(start);
    chooseItem3();
    Run(133);
    std::vector<TVectorRecord> layer = Layer();
    test::ExpectPointsOnCircle(layer, 2, 16.0f, -8.0f, 10.0f);
    EXPECT_NEAR(layer.back().X, 22.0f, 0.001f);

    formAccepts = false;
    SetLayer(start);
    chooseItem3();
    Run(133);
    EXPECT_TRUE(Layer().empty()) << "handed over as after a right click";
    EditCircularSegmentHook = nullptr;
}

// The arc menu's items are their messages whole, in either language.
TEST_F(ArcsTest, TheArcMenuShowsItsItemsWhole) {
    const struct {
        const char* language;
        const char* formItem;  // item 3
    } cases[] = {{"DE", "Radius/H\x94he (Form)"}, {"EN", "Radius/height (form)"}};
    static std::string offeredItem;
    ChoicesOfferedTestSeam = [](const TChoicesOffered& offered) {
        if (offered.Menu && !offered.Items.empty()) offeredItem = offered.Menu->Items[2].str();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        test::UseMessagesOf(c.language);
        offeredItem.clear();
        SetLayer({Rec(11, 0, 0), Rec(10, 10, 0)});
        PointerAt(400, 300);
        script::TypeChar(27);
        Run(133);
        EXPECT_EQ(offeredItem, c.formItem);
    }
    ChoicesOfferedTestSeam = nullptr;
    test::UseMessagesOf("DE");
}

}  // namespace
}  // namespace zevo
