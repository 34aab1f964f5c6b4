#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "core/ArcPoints.h"
#include "core/GeneralSettings.h"

namespace zevo {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr float kTwoPiF = 6.2831855f;
constexpr float kHalfPiF = 1.5707964f;
constexpr float kMinRate = 3.8197186f;  // 24 steps per full circle
constexpr float kMaxRate = 80.0f;

// The arc settings of the worked examples: ArcPrecision 8 and the start limits.
class ArcPointsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ArcPrecision = 8;
        ArcStepsPerRadianMin = kMinRate;
        ArcStepsPerRadianMax = kMaxRate;
        ResetArcPoints();
    }
    void TearDown() override {
        ResetGeneralSettings();
        ResetArcPoints();
    }
};

struct Arc {
    float startX, startY, z, rx, ry, start, sweep;
};

std::vector<TVectorRecord> Points(const Arc& a) {
    std::vector<TVectorRecord> out(kArcPointCapacity + 1);
    int16_t count = -1;
    ArcToPoints(out.data(), count, a.startX, a.startY, a.z, a.rx, a.ry, a.start, a.sweep);
    out.resize(count);
    return out;
}

std::vector<TVectorRecord> DistinctPoints(const Arc& a) {
    std::vector<TVectorRecord> out(kArcPointCapacity + 1);
    int16_t count = -1;
    ArcToPointsDistinct(out.data(), count, a.startX, a.startY, a.z, a.rx, a.ry, a.start, a.sweep);
    out.resize(count);
    return out;
}

// The point of the arc at the angle, in double precision.
void ExactPoint(const Arc& a, double angle, double& x, double& y) {
    const double cx = a.startX - std::cos(double(a.start)) * a.rx;
    const double cy = a.startY - std::sin(double(a.start)) * a.ry;
    x = cx + std::cos(angle) * a.rx;
    y = cy + std::sin(angle) * a.ry;
}

// The angles the arc's points must lie at: inner points every 1 / rate radians from the
// start (the count given), then the end.
std::vector<double> SteppedAngles(const Arc& a, double rate, int inner) {
    std::vector<double> angles;
    const double step = a.sweep < 0 ? -1 / rate : 1 / rate;
    for (int k = 1; k <= inner; ++k) angles.push_back(a.start + k * step);
    angles.push_back(double(a.start) + a.sweep);
    return angles;
}

void ExpectAt(const std::vector<TVectorRecord>& pts, const Arc& a, const std::vector<double>& angles, double tol) {
    ASSERT_EQ(pts.size(), angles.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        double x = 0, y = 0;
        ExactPoint(a, angles[i], x, y);
        EXPECT_NEAR(pts[i].X, x, tol) << "point " << i;
        EXPECT_NEAR(pts[i].Y, y, tol) << "point " << i;
        EXPECT_EQ(pts[i].Op, op::Point) << "point " << i;
        EXPECT_EQ(float(pts[i].Z), a.z) << "point " << i;
    }
}

// ---- Step rate and point positions ------------------------------------------------

// Positions against the arc computed in double precision. The running angle is summed
// in single precision, so a point may drift from its exact angle by about 1e-6 radian
// per step; the tolerance allows for that.
TEST_F(ArcPointsTest, PointCountsAndPositions) {
    struct Case {
        const char* name;
        int16_t precision;
        Arc arc;
        double rate;  // expected steps per radian
        int inner;    // expected inner points
        double tol;
    } cases[] = {
        {"full circle r 10: rate s / 8 * 8 = 20", 8, {10, 0, 0, 10, 10, 0, kTwoPiF}, 20, 125, 2e-4},
        {"quarter r 0.5: raised to the lower limit", 8, {0.5f, 0, 0, 0.5f, 0.5f, 0, kHalfPiF}, kMinRate, 5, 1e-5},
        {"quarter r 0.5 clockwise", 8, {0.5f, 0, 0, 0.5f, 0.5f, 0, -kHalfPiF}, kMinRate, 5, 1e-5},
        {"precision 16 doubles the rate", 16, {10, 0, 0, 10, 10, 0, kTwoPiF}, 40, 250, 4e-4},
        {"precision 0 gives the lower limit", 0, {10, 0, 0, 10, 10, 0, kTwoPiF}, kMinRate, 23, 1e-4},
        {"s 200 above the limit: the upper limit", 8, {100, 0, 0, 100, 100, 0, kHalfPiF}, kMaxRate, 125, 2e-3},
        {"s 600 above the limit: 159 per radian", 8, {300, 0, 0, 300, 300, 0, kTwoPiF}, 159, 998, 0.05},
        {"tiny circle", 8, {1e-4f, 0, 0, 1e-4f, 1e-4f, 0, kTwoPiF}, kMinRate, 23, 1e-8},
        {"ellipse 20 x 5 half turn, rate 25", 8, {20, 0, 2.5f, 20, 5, 0, 3.1415927f}, 25, 78, 4e-4},
        {"start angle and centre away from the origin", 8, {-3, 7, -1, 4, 4, 1.2f, 2.0f}, 8, 15, 2e-5},
        {"n just above 2: one step then the end", 8, {0.5f, 0, 0, 0.5f, 0.5f, 0, 0.6f}, kMinRate, 1, 1e-6},
        {"negative radii count by size", 8, {-10, 0, 0, -10, -10, 0, 1.0f}, 20, 19, 2e-5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArcPrecision = c.precision;
        const auto pts = Points(c.arc);
        ExpectAt(pts, c.arc, SteppedAngles(c.arc, c.rate, c.inner), c.tol);
    }
}

TEST_F(ArcPointsTest, ShortArcsGetAMidpointOrOnlyTheirEnd) {
    struct Case {
        const char* name;
        float sweep;  // on r 0.5 the rate is the lower limit 3.8197
        std::vector<double> angles;
    } cases[] = {
        {"n 1.15: end only", 0.3f, {0.3}},
        {"n 1.91: midpoint and end", 0.5f, {0.25, 0.5}},
        {"n -1.91: clockwise midpoint and end", -0.5f, {-0.25, -0.5}},
        {"zero sweep: the start again as end", 0.0f, {0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Arc a{0.5f, 0, 0, 0.5f, 0.5f, 0, c.sweep};
        ExpectAt(Points(a), a, c.angles, 1e-6);
    }
}

// Whatever the sweep, the inner points are evenly spaced and the last step to the end
// is between half and one and a half of that spacing.
TEST_F(ArcPointsTest, LastStepIsBetweenHalfAndOneAndAHalfSteps) {
    for (float sweep = 0.55f; sweep < 7.0f; sweep += 0.0731f) {
        const Arc a{20, 0, 0, 20, 20, 0, sweep};  // rate 40
        const auto pts = Points(a);
        ASSERT_GE(pts.size(), 3u) << sweep;
        auto chordAngle = [&](size_t i, size_t j) {
            return std::atan2(double(pts[j].Y), double(pts[j].X)) - std::atan2(double(pts[i].Y), double(pts[i].X));
        };
        const double spacing = 1.0 / 40;
        double last = std::remainder(chordAngle(pts.size() - 2, pts.size() - 1), 2 * kPi);
        EXPECT_GE(last, 0.5 * spacing - 1e-5) << sweep;
        EXPECT_LE(last, 1.5 * spacing + 1e-5) << sweep;
        EXPECT_NEAR(std::atan2(double(pts.back().Y), double(pts.back().X)), std::remainder(double(sweep), 2 * kPi),
                    1e-5)
            << sweep;
    }
}

// Clockwise arcs are the mirror image of the counter-clockwise ones, point by point.
TEST_F(ArcPointsTest, NegativeSweepMirrorsThePositiveOne) {
    for (float sweep : {0.5f, 1.0f, 3.0f, 6.2831855f}) {
        const auto ccw = Points({7, 0, 0, 7, 7, 0, sweep});
        const auto cw = Points({7, 0, 0, 7, 7, 0, -sweep});
        ASSERT_EQ(ccw.size(), cw.size()) << sweep;
        for (size_t i = 0; i < ccw.size(); ++i) {
            EXPECT_EQ(float(cw[i].X), float(ccw[i].X)) << sweep << " point " << i;
            EXPECT_EQ(float(cw[i].Y), -float(ccw[i].Y)) << sweep << " point " << i;
        }
    }
}

TEST_F(ArcPointsTest, LongArcIsCutAfterTheThousandthPoint) {
    // Two turns at 159 steps per radian want 1997 inner points.
    const Arc a{300, 0, 5, 300, 300, 0, static_cast<float>(4 * kPi)};
    std::vector<TVectorRecord> out(kArcPointCapacity + 10);
    const TVectorRecord guard{99, 1, 2, 3};
    for (auto& r : out) r = guard;
    int16_t count = 0;
    ArcToPoints(out.data(), count, a.startX, a.startY, a.z, a.rx, a.ry, a.start, a.sweep);
    ASSERT_EQ(count, 1000);
    EXPECT_EQ(std::memcmp(&out[1000], &guard, sizeof guard), 0) << "nothing beyond the capacity";
    // The 1000th point is the 1000th inner step, not the end point (which is (300, 0)).
    double x = 0, y = 0;
    ExactPoint(a, 1000.0 / 159, x, y);
    EXPECT_NEAR(out[999].X, x, 0.1);
    EXPECT_NEAR(out[999].Y, y, 0.1);
    EXPECT_GT(std::hypot(out[999].X - 300.0, double(out[999].Y)), 1.0);
}

// A sweep no arc has must not make the routine walk for ever or write past the array.
TEST_F(ArcPointsTest, AbsurdSweepsStayWithinTheArray) {
    for (float sweep : {1e30f, -1e30f, std::numeric_limits<float>::infinity()}) {
        std::vector<TVectorRecord> out(kArcPointCapacity);
        int16_t count = 0;
        ArcToPoints(out.data(), count, 1, 0, 0, 1, 1, 0, sweep);
        EXPECT_EQ(count, 1000) << sweep;
        ArcToPointsDistinct(out.data(), count, 1e-5f, 0, 0, 1e-5f, 1e-5f, 0, sweep);
        EXPECT_LE(count, 1000) << sweep;
        EXPECT_GE(count, 1) << sweep;
    }
}

TEST_F(ArcPointsTest, FixedRateIsReadFromItsCellAndReset) {
    const Arc a{300, 0, 0, 300, 300, 0, static_cast<float>(2 * kPi)};
    EXPECT_EQ(ArcStepsFixed, 159);
    ArcStepsFixed = 100;
    EXPECT_EQ(Points(a).size(), 628u);  // n = 628.3
    ResetArcPoints();
    EXPECT_EQ(ArcStepsFixed, 159);
    EXPECT_EQ(Points(a).size(), 999u);  // n = 999.03
}

TEST_F(ArcPointsTest, LimitsComeFromTheCurveResolution) {
    const Arc small{0.5f, 0, 0, 0.5f, 0.5f, 0, kTwoPiF};  // h = 1: the lower limit
    const Arc large{60, 0, 0, 60, 60, 0, 3.1415927f};     // h = 120, s = 120: the upper limit
    SetArcResolution(3);  // 8 .. 36 steps per circle
    EXPECT_EQ(Points(small).size(), 8u);
    EXPECT_EQ(Points(large).size(), 18u);
}

TEST_F(ArcPointsTest, SecondEntryGivesTheSameRecords) {
    for (const Arc& a : {Arc{10, 0, 1, 10, 10, 0, 6.2831855f}, Arc{0.3f, 2, 0, 0.3f, 0.1f, 2, -1}}) {
        TVectorRecord first[kArcPointCapacity], second[kArcPointCapacity];
        int16_t n1 = 0, n2 = 0;
        ArcToPoints(first, n1, a.startX, a.startY, a.z, a.rx, a.ry, a.start, a.sweep);
        ArcToPoints2(second, n2, a.startX, a.startY, a.z, a.rx, a.ry, a.start, a.sweep);
        ASSERT_EQ(n1, n2);
        EXPECT_EQ(std::memcmp(first, second, sizeof(TVectorRecord) * n1), 0);
    }
}

// ---- Double precision ----------------------------------------------------------------

// With the angle summed in double precision the points lie on the exact arc to the
// precision of a float, where the single-precision form drifts.
TEST_F(ArcPointsTest, DoubleFormKeepsItsAnglesExact) {
    struct Case {
        const char* name;
        double rx, ry, start, sweep;
        int inner;
        double rate;
    } cases[] = {
        {"large circle", 300, 300, 0, 2 * kPi, 998, 159},
        {"clockwise ellipse", 30, 10, 0.5, -3.0, 119, 40},
        {"small quarter", 0.5, 0.5, 0, kPi / 2, 5, kMinRate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float startX = static_cast<float>(c.rx * std::cos(c.start));
        const float startY = static_cast<float>(c.ry * std::sin(c.start));
        std::vector<TVectorRecord> out(kArcPointCapacity);
        int32_t count = 0;
        ArcToPointsDouble(out.data(), count, startX, startY, 4, c.rx, c.ry, c.start, c.sweep);
        ASSERT_EQ(count, c.inner + 1);
        const double cx = startX - std::cos(c.start) * c.rx, cy = startY - std::sin(c.start) * c.ry;
        const double step = (c.sweep < 0 ? -1 : 1) / c.rate;
        const double tol = 4 * std::numeric_limits<float>::epsilon() * (std::fabs(c.rx) + std::fabs(c.ry));
        for (int32_t i = 0; i < count; ++i) {
            const double angle = i < c.inner ? c.start + (i + 1) * step : c.start + c.sweep;
            EXPECT_NEAR(out[i].X, cx + std::cos(angle) * c.rx, tol) << i;
            EXPECT_NEAR(out[i].Y, cy + std::sin(angle) * c.ry, tol) << i;
            EXPECT_EQ(out[i].Op, op::Point);
            EXPECT_EQ(float(out[i].Z), 4.0f);
        }
    }
}

// ---- Distinct points -------------------------------------------------------------------

TEST_F(ArcPointsTest, DistinctGivesShortArcsTenSteps) {
    struct Case {
        const char* name;
        Arc arc;
        std::vector<double> angles;
    } cases[] = {
        // |0.3 * 3.82| < 10: the rate becomes 10 / 0.3, nine inner points 0.03 apart.
        {"short arc on the size rule", {0.5f, 0, 1, 0.5f, 0.5f, 0, 0.3f},
         {0.03, 0.06, 0.09, 0.12, 0.15, 0.18, 0.21, 0.24, 0.27, 0.3}},
        {"clockwise", {0.5f, 0, 1, 0.5f, 0.5f, 0, -0.3f},
         {-0.03, -0.06, -0.09, -0.12, -0.15, -0.18, -0.21, -0.24, -0.27, -0.3}},
        // Rate from the upper limit (h = 200 > 80): not raised, n = 4.
        {"upper-limit arc keeps its rate", {100, 0, 0, 100, 100, 0, 0.05f}, {1.0 / 80, 2.0 / 80, 3.0 / 80, 0.05}},
        // Three steps of 0.0005 make the first chord above 0.001 (two make 0.000998).
        {"points within 0.001 are left out", {0.005f, 0, 0, 0.005f, 0.005f, 0, 1.0f}, {0.3, 0.6, 0.9, 1.0}},
        {"arc on a circle of radius 0.001: end only", {0.001f, 0, 0, 0.001f, 0.001f, 0, 0.1f}, {0.1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectAt(DistinctPoints(c.arc), c.arc, c.angles, 1e-5);
    }
}

TEST_F(ArcPointsTest, DistinctAgreesWithThePlainFormOnOrdinaryArcs) {
    const Arc a{10, 0, 0, 10, 10, 0, 2.5f};
    const auto plain = Points(a);
    const auto distinct = DistinctPoints(a);
    ASSERT_EQ(plain.size(), distinct.size());
    EXPECT_EQ(std::memcmp(plain.data(), distinct.data(), sizeof(TVectorRecord) * plain.size()), 0);
}

// ---- Ellipses -------------------------------------------------------------------------

TEST_F(ArcPointsTest, EllipseIsAClosedContourFromTheRightVertex) {
    TExtentsPair2D e{};
    e.Min.X = 0;
    e.Min.Y = 0;
    e.Max.X = 40;
    e.Max.Y = 10;
    std::vector<TVectorRecord> out(kArcPointCapacity + 1);
    int16_t count = 0;
    EllipseToPoints(e, out.data(), count);
    // rx 20, ry 5: rate 25, n = 157.08 gives 156 inner points, the end and the closing copy.
    ASSERT_EQ(count, 158);
    EXPECT_EQ(out[0].Op, op::ContourStart);
    for (int i = 1; i < count; ++i) EXPECT_EQ(out[i].Op, op::Point) << i;
    for (int i = 0; i < count; ++i) EXPECT_EQ(float(out[i].Z), 0.0f) << i;
    EXPECT_NEAR(out[0].X, 20 + 20 * std::cos(0.04), 1e-5);
    EXPECT_NEAR(out[0].Y, 5 + 5 * std::sin(0.04), 1e-5);
    EXPECT_NEAR(out[156].X, 40, 1e-5);  // the arc ends on the vertex
    EXPECT_NEAR(out[156].Y, 5, 1e-5);
    EXPECT_EQ(float(out[157].X), float(out[0].X));
    EXPECT_EQ(float(out[157].Y), float(out[0].Y));
    for (int i = 0; i < count; ++i) {
        const double u = (out[i].X - 20.0) / 20, v = (out[i].Y - 5.0) / 5;
        EXPECT_NEAR(u * u + v * v, 1.0, 1e-5) << i;
    }
}

TEST_F(ArcPointsTest, EllipseOfZeroWidthLiesOnAVerticalLine) {
    TExtentsPair2D e{};
    e.Min.X = 5;
    e.Min.Y = -2;
    e.Max.X = 5;
    e.Max.Y = 8;
    std::vector<TVectorRecord> out(kArcPointCapacity + 1);
    int16_t count = 0;
    EllipseToPoints(e, out.data(), count);
    ASSERT_EQ(count, 32);  // s = 5: rate 5, n = 31.4: 30 inner points, the end and the copy
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(float(out[i].X), 5.0f) << i;
        EXPECT_GE(float(out[i].Y), -2.0f - 1e-5f) << i;
        EXPECT_LE(float(out[i].Y), 8.0f + 1e-5f) << i;
    }
}

// An arc cut at 1000 points still gets its closing copy: the 1001st record.
TEST_F(ArcPointsTest, EllipseCutAtTheCapacityStillCloses) {
    ArcStepsFixed = 200;
    TExtentsPair2D e{};
    e.Max.X = 600;
    e.Max.Y = 600;
    std::vector<TVectorRecord> out(kArcPointCapacity + 1);
    int16_t count = 0;
    EllipseToPoints(e, out.data(), count);
    ASSERT_EQ(count, 1001);
    EXPECT_EQ(out[1000].Op, op::Point);
    EXPECT_EQ(float(out[1000].X), float(out[0].X));
    EXPECT_EQ(float(out[1000].Y), float(out[0].Y));
}

}  // namespace
}  // namespace zevo
