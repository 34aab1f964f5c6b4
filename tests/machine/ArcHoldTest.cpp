// Arc recognition of streamed moves: which held runs go out as arcs and which straight.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "machine/ArcHold.h"
#include "machine/MachineDispatcher.h"

namespace zevo {
namespace {

constexpr double kPi = 3.14159265358979323846;

// One list for both callbacks keeps the order in which moves went out. For an arc, point repeats
// the span's end, so the last entry's point is the position reached either way.
struct Sent {
    bool arc;
    TVectorRecord point;  // straight: the target; arc: the end
    TArcSpan span;
};

class ArcHoldTest : public ::testing::Test {
protected:
    void SetUp() override {
        // MachineError is global and stops the sending, so it is cleared before each test and
        // again afterwards, because one test sets it.
        MachineError = 0;
        hold_.Tolerance = 0.01f;
        hold_.Straight = [this](const TVectorRecord& p) { sent_.push_back({false, p, {}}); };
        hold_.Arc = [this](const TArcSpan& s) { sent_.push_back({true, s.End, s}); };
    }
    void TearDown() override { MachineError = 0; }
    // Op 12 marks a move that may be held; a record with op 11 ends the run and goes out itself.
    void Feed(double x, double y, double z) {
        ArcHoldAddPoint(hold_, TVectorRecord{12, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
    }
    // count points of a circle about (cx, cy), from angle a0 in steps of da (radians).
    void CirclePoints(double cx, double cy, double r, double a0, double da, int count, double z) {
        // The last point lies at a0 + da * (count - 1), so a full span of n steps needs n + 1
        // points.
        for (int i = 0; i < count; ++i) Feed(cx + r * std::cos(a0 + da * i), cy + r * std::sin(a0 + da * i), z);
    }
    TArcHold hold_;
    std::vector<Sent> sent_;
};

TEST_F(ArcHoldTest, AQuarterCircleGoesOutAsOneArcAtTheFlush) {
    // 50 steps of 1.8 degrees clockwise from (50, 70) to (70, 50); clockwise shows as a negative
    // sweep and Direction 0.
    CirclePoints(50, 50, 20, kPi / 2, -kPi / 2 / 50, 51, 1.0);
    ASSERT_EQ(sent_.size(), 1u) << "only the first point goes out before the flush";
    EXPECT_FALSE(sent_[0].arc);
    EXPECT_FLOAT_EQ(sent_[0].point.X, 50.0f);
    EXPECT_FLOAT_EQ(sent_[0].point.Y, 70.0f);
    ArcHoldFlush(hold_);
    ASSERT_EQ(sent_.size(), 2u);
    ASSERT_TRUE(sent_[1].arc);
    const TArcSpan& s = sent_[1].span;
    EXPECT_NEAR(s.CentreX, 50.0, 0.001);
    EXPECT_NEAR(s.CentreY, 50.0, 0.001);
    EXPECT_NEAR(s.Radius, 20.0, 0.001);
    EXPECT_NEAR(s.Sweep * 180 / kPi, -90.0, 0.001);
    EXPECT_EQ(s.Direction, 0.0f);
    EXPECT_NEAR(s.End.X, 70.0, 1e-4);
    EXPECT_NEAR(s.End.Y, 50.0, 1e-4);
    EXPECT_EQ(hold_.HeldCount, 0);
}

TEST_F(ArcHoldTest, AFullCircleIsCutWhereTheChordStopsGrowing) {
    // The chord from the start of the run grows up to half a circle and then shrinks, which ends
    // the run. Points are 0.063 radians apart, so the limits of +0.1 and -0.2 allow for a cut a
    // step or so off the half.
    CirclePoints(0, 0, 10, 0, 2 * kPi / 100, 101, 2.0);
    ArcHoldFlush(hold_);
    ASSERT_GE(sent_.size(), 3u);
    EXPECT_FALSE(sent_[0].arc);
    ASSERT_TRUE(sent_[1].arc);
    EXPECT_GT(sent_[1].span.Sweep, 0.0f) << "counter-clockwise";
    EXPECT_LE(sent_[1].span.Sweep, kPi + 0.1) << "never past half a circle";
    EXPECT_GT(sent_[1].span.Sweep, kPi - 0.2);
    int arcs = 0;
    double swept = 0;
    for (const Sent& s : sent_)
        if (s.arc) {
            ++arcs;
            swept += s.span.Sweep;
            EXPECT_NEAR(s.span.Radius, 10.0, 0.01);
        }
    EXPECT_GE(arcs, 2);
    // The tail may go out as an arc or straight, so the end is checked through point, which both
    // kinds fill.
    EXPECT_NEAR(sent_.back().point.X, 10.0, 1e-4) << "the last point is reached";
    EXPECT_NEAR(sent_.back().point.Y, 0.0, 1e-3);
    EXPECT_GT(swept, 2 * kPi - 0.2) << "the arcs cover the circle";
}

TEST_F(ArcHoldTest, StraightRunsCornersAndFlatArcsGoOutStraight) {
    struct Case {
        const char* name;
        std::vector<TVectorRecord> points;
        // Includes the first point, which goes out at once: 2 means that point and a single move
        // to the end.
        size_t sent;  // after the flush, all straight
        float lastX, lastY;
    };
    const std::vector<Case> cases = {
        // Three collinear points: a degenerate circle, one move to the end.
        {"collinear", {{12, 0, 0, 1}, {12, 5, 0, 1}, {12, 10, 0, 1}}, 2, 10, 0},
        // A square: every corner ends the run.
        {"square", {{12, 0, 0, 1}, {12, 10, 0, 1}, {12, 10, 10, 1}, {12, 0, 10, 1}, {12, 0, 0, 1}}, 5, 0, 0},
        // A sweep below one degree: one straight move to its end.
        {"flat arc",
         {{12, 0, 1000, 1},
          {12, static_cast<float>(1000 * std::sin(0.002)), static_cast<float>(1000 * std::cos(0.002)), 1},
          {12, static_cast<float>(1000 * std::sin(0.004)), static_cast<float>(1000 * std::cos(0.004)), 1},
          {12, static_cast<float>(1000 * std::sin(0.006)), static_cast<float>(1000 * std::cos(0.006)), 1}},
         2, static_cast<float>(1000 * std::sin(0.006)), static_cast<float>(1000 * std::cos(0.006))},
    };
    for (const Case& c : cases) {
        sent_.clear();
        // Puts the hold back to no run by hand, so that a case, whose points have the same Z as
        // the last one's, starts afresh. Tolerance and callbacks stay.
        hold_.HeldCount = 0;
        hold_.HeldRunZ = kArcNoRun;
        hold_.LastChord = 0;
        for (const TVectorRecord& p : c.points) ArcHoldAddPoint(hold_, p);
        ArcHoldFlush(hold_);
        ASSERT_EQ(sent_.size(), c.sent) << c.name;
        for (const Sent& s : sent_) EXPECT_FALSE(s.arc) << c.name;
        EXPECT_FLOAT_EQ(sent_.back().point.X, c.lastX) << c.name;
        EXPECT_FLOAT_EQ(sent_.back().point.Y, c.lastY) << c.name;
    }
}

TEST_F(ArcHoldTest, AZChangeOrARapidSendsTheHeldRunFirst) {
    CirclePoints(0, 0, 10, 0, kPi / 40, 11, 1.0);
    ASSERT_EQ(sent_.size(), 1u);
    Feed(5, 5, 2.0);  // a new Z
    // The new Z sends the held 45 degrees as an arc, and the point itself then goes out straight
    // as the start of the next run.
    ASSERT_EQ(sent_.size(), 3u);
    EXPECT_TRUE(sent_[1].arc);
    EXPECT_FALSE(sent_[2].arc);
    EXPECT_FLOAT_EQ(sent_[2].point.Z, 2.0f);
    Feed(6, 5, 2.0);
    ArcHoldAddPoint(hold_, TVectorRecord{11, 0, 0, -5});
    // The held point (6, 5) is sent before the rapid, so the order of the moves is kept.
    ASSERT_EQ(sent_.size(), 5u);
    EXPECT_FLOAT_EQ(sent_[3].point.X, 6.0f);
    EXPECT_EQ(sent_[4].point.Op, 11);
}

TEST_F(ArcHoldTest, AFullBufferSendsASpanOf999PointsAndKeepsTheLastTwo) {
    // 1,001 points on less than half a circle: the chord keeps growing.
    const double da = kPi / 1300;
    // 1,000 steps of pi / 1300 sweep 138 degrees, so only the full buffer can end the run.
    CirclePoints(0, 0, 100, 0, da, 1001, 1.0);
    ASSERT_EQ(sent_.size(), 2u);
    ASSERT_TRUE(sent_[1].arc);
    // Index 998 is the 999th point. It is also kept as the start of the next span, so the arcs
    // join; with the 1,000th and 1,001st points that makes the 3 held.
    EXPECT_NEAR(sent_[1].span.End.X, 100 * std::cos(998 * da), 1e-3);
    EXPECT_NEAR(sent_[1].span.End.Y, 100 * std::sin(998 * da), 1e-3);
    EXPECT_EQ(hold_.HeldCount, 3);
}

TEST_F(ArcHoldTest, NothingIsSentAfterAMachineError) {
    CirclePoints(50, 50, 20, 0, kPi / 100, 20, 1.0);
    ASSERT_EQ(sent_.size(), 1u);
    // Set while 19 points are still held, so the flush has something to send and must keep it
    // back.
    MachineError = 3;
    ArcHoldFlush(hold_);
    EXPECT_EQ(sent_.size(), 1u);
}

}  // namespace
}  // namespace zevo
