/*
 * Checks the B-spline evaluation and the smoothing of point sequences against curves computed in a
 * different way. DeBoor gives the reference point and ExpectCurve compares a run of output points
 * with it. The first tests write the control window directly and evaluate it, the next feed points
 * one by one through AddBSplinePoint, and the last collect control points in a buffer that
 * SmoothPointStream turns into a curve ending at a given point. The number of buffered points
 * decides which kind of curve results.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/SplinePoints.h"

namespace zevo {
namespace {

TVectorRecord P(float x, float y, float z = 0.0f, uint8_t opCode = op::Point) { return TVectorRecord{opCode, x, y, z}; }

// Double precision keeps the rounding of the reference far below the 1e-4 allowed in the
// comparison.
struct V2 {
    double x, y;
};

// The point at t of the clamped uniform B-spline of order k over the control points
// (k + 2 of them, knots k x 0, 1, 2, k x 3), by de Boor's algorithm: an evaluation
// independent of the basis-function sums under test.
V2 DeBoor(const std::vector<TVectorRecord>& ctrl, int k, double t) {
    const int n = static_cast<int>(ctrl.size());
    // At the last knot no span begins, so the search below would run past the inner knots. The
    // clamped curve ends on the last control point.
    if (t >= 3.0) return {ctrl[n - 1].X, ctrl[n - 1].Y};
    std::vector<double> u(k, 0.0);
    u.push_back(1.0);
    u.push_back(2.0);
    u.insert(u.end(), k, 3.0);
    const int p = k - 1;
    // For k = 3 the knots are 0 0 0 1 2 3 3 3; t = 1.5 gives s = 3, between u[3] = 1 and u[4] = 2.
    // Only the k control points s - p to s affect this span, here 1 to 3.
    const int s = p + static_cast<int>(t);  // u[s] <= t < u[s + 1]
    std::vector<V2> d(p + 1);
    for (int j = 0; j <= p; ++j) d[j] = {ctrl[j + s - p].X, ctrl[j + s - p].Y};
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            // The divisor cannot be 0, because the two knots enclose the span around t, which has
            // length 1. For k = 3, t = 1.5, r = 1, j = 1 this is (1.5 - 0) / (2 - 0) = 0.75. The
            // loop runs j downwards since d[j] still needs the old d[j - 1].
            const double a = (t - u[j + s - p]) / (u[j + 1 + s - r] - u[j + s - p]);
            d[j] = {(1 - a) * d[j - 1].x + a * d[j].x, (1 - a) * d[j - 1].y + a * d[j].y};
        }
    return d[p];
}

// k + 2 control points of an irregular polygon.
std::vector<TVectorRecord> Polygon(int k) {
    // Twelve points are enough for orders up to 10; a higher maximum order needs more entries
    // here.
    static const float xs[] = {0.0f, 1.5f, 4.0f, 3.0f, 7.5f, 9.0f, 8.0f, 12.0f, 13.5f, 11.0f, 16.0f, 18.0f};
    static const float ys[] = {0.0f, 3.0f, 2.5f, -1.0f, 0.5f, 4.0f, 6.5f, 5.0f, -2.0f, 1.0f, 3.5f, 0.0f};
    std::vector<TVectorRecord> c;
    for (int i = 0; i < k + 2; ++i) c.push_back(P(xs[i], ys[i]));
    return c;
}

// Fills the window directly and leaves the Filled state alone, so the evaluation is tested apart
// from AddBSplinePoint.
void SetWindow(TBSplineState& s, const std::vector<TVectorRecord>& ctrl) {
    for (size_t i = 0; i < ctrl.size(); ++i) s.Ctrl[i] = ctrl[i];
}

// Every output point is an op-10 record with Z 0 on the reference curve at
// t = t0 + j / steps, j = 1 .. count.
void ExpectCurve(const TVectorRecord* out, int count, const std::vector<TVectorRecord>& ctrl, int k, double t0,
                 int steps) {
    // Counting from 1 reflects that a walk leaves out its start point, which a caller already has,
    // and includes its end point.
    for (int j = 1; j <= count; ++j) {
        const V2 v = DeBoor(ctrl, k, t0 + static_cast<double>(j) / steps);
        SCOPED_TRACE(j);
        // The unary plus passes a value instead of a reference to the record's field, and makes
        // the op code print as a number.
        EXPECT_EQ(+out[j - 1].Op, op::Point);
        EXPECT_EQ(+out[j - 1].Z, 0.0f);
        EXPECT_NEAR(out[j - 1].X, v.x, 1e-4);
        EXPECT_NEAR(out[j - 1].Y, v.y, 1e-4);
    }
}

// ---- EvaluateBSpline -----------------------------------------------------------------------

TEST(EvaluateBSpline, QuadraticOverFivePointsPassesLegMidpointsAndEndsOnLastPoint) {
    auto s = std::make_unique<TBSplineState>();
    // Four steps for each of three spans give 12 points. Out[3] is t = 1, half-way between (1, 2)
    // and (3, 3), and Out[7] is t = 2, half-way between (3, 3) and (5, 2).
    InitBSpline(*s, 3, 4);
    SetWindow(*s, {P(0, 0), P(1, 2), P(3, 3), P(5, 2), P(6, 0)});
    s->Mode = kBSplineWhole;
    EvaluateBSpline(*s);
    ASSERT_EQ(s->OutCount, 12);
    EXPECT_FLOAT_EQ(+s->Out[3].X, 2.0f);
    EXPECT_FLOAT_EQ(+s->Out[3].Y, 2.5f);
    EXPECT_FLOAT_EQ(+s->Out[7].X, 4.0f);
    EXPECT_FLOAT_EQ(+s->Out[7].Y, 2.5f);
    EXPECT_EQ(+s->Out[11].X, 6.0f);
    EXPECT_EQ(+s->Out[11].Y, 0.0f);
    // The start tangent lies along the first leg (0,0)-(1,2): near t = 0 the curve is on it.
    EXPECT_NEAR(s->Out[0].Y / s->Out[0].X, 2.0, 0.3);
}

TEST(EvaluateBSpline, EachModeWalksItsSpansForEveryOrder) {
    struct ModeCase {
        int16_t mode;
        double t0;
        int spans;
    };
    // Each mode walks a part of the range 0 to 3: mode 2 goes from 1 to 3, mode 6 from 0 to 2. The
    // values 0 and 7 behave like mode 1.
    const ModeCase modes[] = {{1, 0, 1}, {2, 1, 2}, {3, 2, 1}, {4, 0, 3}, {5, 1, 1}, {6, 0, 2}, {0, 0, 1}, {7, 0, 1}};
    for (int16_t k = 1; k <= kBSplineMaxOrder; ++k)
        for (const ModeCase& c : modes)
            for (int16_t steps : {int16_t(1), int16_t(7), int16_t(10)}) {
                SCOPED_TRACE(testing::Message() << "order " << k << " mode " << c.mode << " steps " << steps);
                auto s = std::make_unique<TBSplineState>();
                InitBSpline(*s, k, steps);
                const auto ctrl = Polygon(k);
                SetWindow(*s, ctrl);
                s->Mode = c.mode;
                EvaluateBSpline(*s);
                ASSERT_EQ(s->OutCount, c.spans * steps);
                ExpectCurve(s->Out, s->OutCount, ctrl, k, c.t0, steps);
                // Exact equality is asked for because 1/7 and 1/10 have no exact binary form, so a
                // sum taken slightly off t = 3 would miss the point by a rounding error.
                if (c.t0 + c.spans == 3) {  // a walk to the end lands exactly on the last point
                    EXPECT_EQ(+s->Out[s->OutCount - 1].X, +ctrl.back().X);
                    EXPECT_EQ(+s->Out[s->OutCount - 1].Y, +ctrl.back().Y);
                }
            }
}

TEST(EvaluateBSpline, StepCountsOutsideTheAreaAndUnusableOrdersAreBounded) {
    struct Case {
        int16_t order, steps;
        int expected;
    };
    const Case cases[] = {
        {3, 0, 0},                              // no steps: nothing, no division by zero
        {3, -5, 0},
        {3, 80, 240},                           // the highest curve resolution in use fits whole
        {3, 255, 765},
        {3, 300, kBSplineOutCapacity},          // longer walks stop at the area's end
        {0, 10, 0},                             // orders whose window does not fit: nothing
        {11, 10, 0},
        {-3, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << c.order << " steps " << c.steps);
        auto s = std::make_unique<TBSplineState>();
        InitBSpline(*s, c.order, c.steps);
        // A leftover count shows that the evaluation sets OutCount even when it produces nothing.
        s->OutCount = 99;
        s->Mode = kBSplineWhole;
        EvaluateBSpline(*s);
        EXPECT_EQ(s->OutCount, c.expected);
    }
}

TEST(InitBSpline, ResetsModeCountsAndWindow) {
    auto s = std::make_unique<TBSplineState>();
    // Filling the state with a non-zero pattern makes each field checked below fail unless
    // InitBSpline writes it.
    std::memset(s.get(), 0x5A, sizeof(TBSplineState));
    InitBSpline(*s, 4, 8);
    EXPECT_EQ(s->Mode, 1);
    EXPECT_EQ(s->Order, 4);
    EXPECT_EQ(s->Filled, 0);
    EXPECT_EQ(s->OutCount, 0);
    EXPECT_EQ(s->Steps, 8);
    EXPECT_EQ(+s->StepT, 0.125f);
    const TVectorRecord zero{};
    for (const TVectorRecord& c : s->Ctrl) EXPECT_EQ(std::memcmp(&c, &zero, sizeof zero), 0);
}

// ---- AddBSplinePoint -----------------------------------------------------------------------

TEST(AddBSplinePoint, FillsTheWindowThenEvaluatesEachFurtherPoint) {
    for (int16_t k : {int16_t(3), int16_t(4), int16_t(6)}) {
        SCOPED_TRACE(k);
        auto s = std::make_unique<TBSplineState>();
        InitBSpline(*s, k, 5);
        s->Mode = kBSplineMiddleSpan;
        std::vector<TVectorRecord> pts;
        for (int i = 0; i < k + 3; ++i) pts.push_back(P(float(i * i), float(3 * i - (i % 2) * 4)));
        // The first k points only collect. Filled counts 1, 2 and so on, and jumps to kBSplineFull
        // with the k-th point.
        for (int i = 0; i < k; ++i) {
            AddBSplinePoint(pts[i], *s);
            EXPECT_EQ(s->OutCount, 0);
            EXPECT_EQ(s->Filled, i + 1 == k ? kBSplineFull : i + 1);
        }
        // Point k + 1: the window is p1, p1, p2 .. pk+1 (the first point twice).
        for (int i = k; i < k + 3; ++i) {
            AddBSplinePoint(pts[i], *s);
            std::vector<TVectorRecord> window;
            if (i == k) window.push_back(pts[0]);
            // With k = 3, the fourth point gives the window p0 p0 p1 p2 p3, the fifth p0 to p4 and
            // the sixth p1 to p5. The doubled first point fills the slot for which no point exists
            // yet.
            for (int j = i - k - (i == k ? 0 : 1); j <= i; ++j) window.push_back(pts[j]);
            ASSERT_EQ(window.size(), size_t(k + 2));
            for (int j = 0; j < k + 2; ++j) {
                EXPECT_EQ(+s->Ctrl[j].X, +window[j].X) << "point " << i << " slot " << j;
                EXPECT_EQ(+s->Ctrl[j].Y, +window[j].Y) << "point " << i << " slot " << j;
            }
            EXPECT_EQ(s->Filled, kBSplineStreaming);
            ASSERT_EQ(s->OutCount, 5);
            // In this mode only the span from 1 to 2 is put out, so each further point yields 5
            // output points.
            ExpectCurve(s->Out, s->OutCount, window, k, 1.0, 5);
        }
    }
}

// ---- Smooth-curve sequences ----------------------------------------------------------------

class SmoothPointStreamTest : public testing::Test {
protected:
    // CurveResolution is a global, so its value is kept for TearDown. BufferCount is the one-based
    // position of the next free slot, which makes 1 the empty buffer.
    void SetUp() override {
        saved_ = CurveResolution;
        CurveResolution = 6;
        s_ = std::make_unique<TPointStreamState>();
        std::memset(s_.get(), 0, sizeof(TPointStreamState));
        s_->BufferCount = 1;
    }
    void TearDown() override { CurveResolution = saved_; }
    uint8_t saved_ = 0;
    std::unique_ptr<TPointStreamState> s_;
};

TEST_F(SmoothPointStreamTest, BufferKeepsNineAndAlternatelyDropsAndOverwritesTheTenth) {
    // Points carry foreign ops and Z: the buffer stores op-10 points with Z 0.
    for (int i = 1; i <= 13; ++i) AddSplineBufferPoint(*s_, P(float(i), float(-i), 7.0f, op::SmoothControl));
    for (int p = 1; p <= 9; ++p) {
        EXPECT_EQ(+s_->Buffer[p - 1].X, float(p));
        EXPECT_EQ(+s_->Buffer[p - 1].Op, op::Point);
        EXPECT_EQ(+s_->Buffer[p - 1].Z, 0.0f);
    }
    // Points 11 and 13 were dropped, 12 overwrote 10.
    EXPECT_EQ(+s_->Buffer[9].X, 12.0f);
    // The count alternates at the end: the tenth point makes it 11, the eleventh is dropped and
    // sets it back to 10, the twelfth overwrites slot 10 and makes it 11 again, and the thirteenth
    // returns it to 10.
    EXPECT_EQ(+s_->BufferCount, 10);
    AddSplineBufferPoint(*s_, P(14, 0));
    EXPECT_EQ(+s_->Buffer[9].X, 14.0f);
    EXPECT_EQ(+s_->BufferCount, 11);
    EXPECT_EQ(+s_->Buffer[10].X, 0.0f);  // position 11 is only for the end point
}

TEST_F(SmoothPointStreamTest, ZeroedStateStartsAtPositionOne) {
    s_->BufferCount = 0;
    AddSplineBufferPoint(*s_, P(2, 3));
    EXPECT_EQ(+s_->BufferCount, 2);
    EXPECT_EQ(+s_->Buffer[0].X, 2.0f);
    // A negative position is also taken as an empty buffer, so only the end point comes out.
    s_->BufferCount = -4;
    SmoothPointStream(*s_, P(0, 0), P(5, 5));
    ASSERT_EQ(+s_->OutputCount, 1);
    EXPECT_EQ(+s_->Output[0].X, 5.0f);
}

TEST_F(SmoothPointStreamTest, EndPointAloneGivesOnlyTheEndPoint) {
    SmoothPointStream(*s_, P(1, 1), P(4, 5, 2.0f, op::SmoothEnd));
    ASSERT_EQ(+s_->OutputCount, 1);
    EXPECT_EQ(+s_->Output[0].Op, op::Point);
    EXPECT_EQ(+s_->Output[0].X, 4.0f);
    EXPECT_EQ(+s_->Output[0].Y, 5.0f);
    EXPECT_EQ(+s_->Output[0].Z, 0.0f);
    // Finishing a sequence empties the buffer, so the next one can begin without a reset by the
    // caller.
    EXPECT_EQ(+s_->BufferCount, 1);
}

TEST_F(SmoothPointStreamTest, OneControlPointGivesAQuadraticBezier) {
    const TVectorRecord a = P(0, 0), c = P(4, 6), e = P(8, 0);
    AddSplineBufferPoint(*s_, c);
    SmoothPointStream(*s_, a, e);
    ASSERT_EQ(+s_->OutputCount, 6);
    for (int j = 1; j <= 6; ++j) {
        // The reference is the Bezier formula with weights u*u, 2tu and t*t; the start point at t
        // = 0 is not part of the output.
        const double t = j / 6.0, u = 1 - t;
        EXPECT_NEAR(s_->Output[j - 1].X, u * u * a.X + 2 * t * u * c.X + t * t * e.X, 1e-4);
        EXPECT_NEAR(s_->Output[j - 1].Y, u * u * a.Y + 2 * t * u * c.Y + t * t * e.Y, 1e-4);
        EXPECT_EQ(+s_->Output[j - 1].Op, op::Point);
    }
    EXPECT_NEAR(s_->Output[2].Y, 3.0, 1e-5);  // pulled half-way to the control point at t = 1/2
    EXPECT_EQ(+s_->BufferCount, 1);
}

TEST_F(SmoothPointStreamTest, TwoControlPointsGiveTwoQuadraticPiecesJoinedAtTheirMidpoint) {
    const TVectorRecord a = P(0, 0), b1 = P(2, 4), b2 = P(6, 4), e = P(8, 0);
    AddSplineBufferPoint(*s_, b1);
    AddSplineBufferPoint(*s_, b2);
    SmoothPointStream(*s_, a, e);
    ASSERT_EQ(+s_->OutputCount, 12);
    // At order 3 the first span uses only the first three control points and the last span only
    // the last three, so the repeated e and a have no influence. Both pieces meet at (4, 4),
    // half-way between b1 and b2.
    ExpectCurve(s_->Output, 6, {a, b1, b2, e, e}, 3, 0.0, 6);
    ExpectCurve(s_->Output + 6, 6, {a, a, b1, b2, e}, 3, 2.0, 6);
    EXPECT_FLOAT_EQ(+s_->Output[5].X, 4.0f);
    EXPECT_FLOAT_EQ(+s_->Output[5].Y, 4.0f);
    EXPECT_EQ(+s_->Output[11].X, 8.0f);
    EXPECT_EQ(+s_->Output[11].Y, 0.0f);
}

TEST_F(SmoothPointStreamTest, ThreeToSixControlPointsGiveOneBSplineOfOrderOneLess) {
    for (uint8_t resolution : {uint8_t(6), uint8_t(80)}) {
        CurveResolution = resolution;
        for (int controls = 3; controls <= 6; ++controls) {
            SCOPED_TRACE(testing::Message() << controls << " control points, resolution " << int(resolution));
            const TVectorRecord start = P(-1, 2);
            std::vector<TVectorRecord> ctrl{start};
            for (int i = 1; i <= controls; ++i) {
                const TVectorRecord b = P(float(2 * i), float((i % 2) ? 5 : -1));
                ctrl.push_back(b);
                AddSplineBufferPoint(*s_, b);
            }
            const TVectorRecord end = P(20, 0.5f, 3.0f, op::SmoothEnd);
            // The reference drops the end point's Z of 3 and its op code, as the output does.
            ctrl.push_back(P(end.X, end.Y));
            SmoothPointStream(*s_, start, end);
            // Start, controls and end make controls + 2 points, which is the window size k + 2 for
            // an order equal to the number of controls.
            const int k = controls;  // m - 1 with m = controls + 1
            ASSERT_EQ(+s_->OutputCount, 3 * resolution);
            ExpectCurve(s_->Output, s_->OutputCount, ctrl, k, 0.0, resolution);
            EXPECT_EQ(+s_->Output[s_->OutputCount - 1].X, +end.X);
            EXPECT_EQ(+s_->Output[s_->OutputCount - 1].Y, +end.Y);
            EXPECT_EQ(s_->Spline.Order, k);
            // The same state serves all rounds of the loop, so the next round relies on the buffer
            // being empty here.
            EXPECT_EQ(+s_->BufferCount, 1);
        }
    }
}

TEST_F(SmoothPointStreamTest, SevenOrMoreControlPointsGiveNoCurveAndNoStalePoints) {
    // The counts go beyond what the buffer holds: with 10 and 12 points its last slot is in use,
    // and some of the 12 have been overwritten or dropped.
    for (int controls : {7, 9, 10, 12}) {
        SCOPED_TRACE(controls);
        AddSplineBufferPoint(*s_, P(3, 3));
        // Leaves 6 points in the output first, so that a count of 0 afterwards proves the old
        // curve is not handed out again.
        SmoothPointStream(*s_, P(0, 0), P(6, 0));  // a curve before
        ASSERT_EQ(+s_->OutputCount, 6);
        for (int i = 0; i < controls; ++i) AddSplineBufferPoint(*s_, P(float(i), 1));
        SmoothPointStream(*s_, P(0, 0), P(20, 0));
        EXPECT_EQ(+s_->OutputCount, 0);
        EXPECT_EQ(+s_->BufferCount, 1);
    }
}

}  // namespace
}  // namespace zevo
