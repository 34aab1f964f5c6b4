/*
 * Checks the geometry routines against worked cases: distances, sides, crossings, circles, arcs,
 * rotations, rounding, tool widths and triangle gradients. Many tests run a table whose rows carry
 * inputs and expected results, with SCOPED_TRACE naming the row that fails. Points come from P and
 * OnCircle, and a record that stands for a circle carries its radius in Z. Outputs that a routine
 * may leave alone start as kUntouched, so a missing write cannot pass for a zero. The last tests
 * draw into a real window, which GeometryWindowTest opens first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/NamedBitmaps.h"
#include "platform/Dc.h"
#include "platform/Window.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

constexpr double kPi = std::numbers::pi;
// Degrees to radians. The arc and rotation routines take radians, while ChordFactor and a tool's
// flank angle are in degrees.
constexpr double kDeg = kPi / 180;

// Starts from a zeroed record, so fields not named here are 0. With a third argument the result
// can also stand for a circle: P(0, 0, 10) has radius 10 about the origin.
TVectorRecord P(float x, float y, float z = 0.0f) {
    TVectorRecord r{};
    r.Op = op::Point;
    r.X = x;
    r.Y = y;
    r.Z = z;
    return r;
}

// Works in double and narrows at the end, so the point misses the true circle by float rounding
// alone. The tolerances of the arc tests allow for that.
TVectorRecord OnCircle(double cx, double cy, double r, double degrees) {
    return P(static_cast<float>(cx + r * std::cos(degrees * kDeg)), static_cast<float>(cy + r * std::sin(degrees * kDeg)));
}

// A float holds 123.25 exactly, so an output that was not written still compares equal to it.
constexpr float kUntouched = 123.25f;

// ---- Distances and coincidence ----------------------------------------------------

TEST(GeometryTest, Distances) {
    struct Case {
        const char* name;
        TVectorRecord a, b;
        // The plane versions ignore Z and must agree with one another. In the 2-3-6 row the plane
        // distance is the root of 4 + 9, and with 36 added the root of 49 gives 7.
        float in2D, in3D;
    } cases[] = {
        {"3-4-5 in the plane", P(1, 1, 7), P(4, 5, 7), 5.0f, 5.0f},
        {"z only counts in 3D", P(0, 0, 0), P(0, 0, 2), 0.0f, 2.0f},
        {"2-3-6 in space", P(1, 2, 3), P(3, 5, 9), std::sqrt(13.0f), 7.0f},
        {"same point", P(-2, 8), P(-2, 8), 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(PointDistance2D(c.a, c.b), c.in2D);
        EXPECT_FLOAT_EQ(PointDistance2D2(c.a, c.b), c.in2D);
        EXPECT_FLOAT_EQ(PointDistance2D3(c.a, c.b), c.in2D);
        EXPECT_FLOAT_EQ(PointDistance2D4(c.a, c.b), c.in2D);
        EXPECT_FLOAT_EQ(PointDistance3D(c.a, c.b), c.in3D);
    }
}

// The quick distance gives the float of the extended-precision one, bit for bit: on random
// points of every size, on exact ties between two floats (1 + 1.5 ulp), just beside them, on a
// distance that double precision alone rounds the wrong way, and on values outside the normal
// floats.
TEST(GeometryTest, TheQuickDistanceIsTheDistanceBitForBit) {
    // Comparing bit patterns tells 0 from -0 and would let two identical NaNs match, which == does
    // not.
    auto bits = [](float v) {
        uint32_t b = 0;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    // Reports whether the two agreed, so the random loop can count failures; EXPECT_EQ by itself
    // does not stop anything.
    auto expectSame = [&](float ax, float ay, float bx, float by) {
        const float exact = PointDistance2D(P(ax, ay), P(bx, by));
        const float quick = PointDistance2DQuick(ax, ay, bx, by);
        EXPECT_EQ(bits(quick), bits(exact)) << ax << "," << ay << " -> " << bx << "," << by;
        return bits(quick) == bits(exact);
    };
    // The spacing of floats from 1 up to 2; half of it, added to such a float, lands midway
    // between two neighbours.
    const float ulp = std::ldexp(1.0f, -23);
    const float tie = std::ldexp(1.0f, -24);
    // 1 + ulp and a point half an ulp to the other side: the distance 1 + 1.5 ulp is a tie.
    expectSame(-tie, 0, 1 + ulp, 0);
    // The same tie along y, in case the two axes are treated differently.
    expectSame(0, -tie, 0, 1 + ulp);
    // 1 + 2.5 ulp is a tie as well, but it rounds down to the even neighbour 1 + 2 ulp, where 1 +
    // 1.5 ulp rounds up to it.
    expectSame(-tie, 0, 1 + 2 * ulp, 0);
    // 1 + 2^-24 across with 2^-30 up: double precision loses the 2^-60 of the square and
    // lands on the tie (which goes down to 1), the exact distance lies just above it (1 + ulp).
    expectSame(-tie, 0, 1, std::ldexp(1.0f, -30));
    // Fixes the value itself, since two routines that were wrong in the same way would pass
    // expectSame.
    EXPECT_EQ(PointDistance2DQuick(-tie, 0, 1, std::ldexp(1.0f, -30)), 1 + ulp);
    // Steps just past the tie and just short of it, closer each time. The sum stays a distinct
    // float up to k = 47; beyond that it rounds back to the tie and repeats the exact case.
    for (int k = 30; k <= 50; ++k) {
        expectSame(-(tie + std::ldexp(1.0f, -k)), 0, 1 + ulp, 0);
        expectSame(-(tie - std::ldexp(1.0f, -k)), 0, 1 + ulp, 0);
    }
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    // Squares of numbers this small vanish in float arithmetic, so the quick form must not compute
    // them there.
    expectSame(0, 0, tiny, tiny);
    expectSame(0, 0, 1e-40f, 3e-40f);
    // The distance 6e38 is beyond the largest float, about 3.4e38, so both forms have to overflow
    // alike.
    expectSame(-3e38f, 0, 3e38f, 0);
    expectSame(0, 0, inf, 1);
    expectSame(5, 5, 5, 5);
    // A fixed seed makes a failure repeatable with the same build.
    std::mt19937 random(20261215);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-12, 20);
    int wrong = 0;
    // Gives up after five mismatches, so a broken routine does not print 200000 messages.
    for (int i = 0; i < 200000 && wrong < 5; ++i) {
        // Each point has its own scale between 2^-12 and 2^20, so pairs of very different size
        // come up as well as similar ones.
        const float sa = std::ldexp(1.0f, exponent(random)), sb = std::ldexp(1.0f, exponent(random));
        if (!expectSame(unit(random) * sa, unit(random) * sa, unit(random) * sb, unit(random) * sb)) ++wrong;
    }
}

TEST(GeometryTest, CoincidenceIsACircleOrASquare) {
    struct Case {
        const char* name;
        TVectorRecord a, b;
        // samePoint measures the distance and sameBox each axis by itself, which is why 0.0009 in
        // both axes separates them. In both, a gap of 0.001 already counts as apart.
        bool samePoint, sameBox;
    } cases[] = {
        {"identical", P(5, 5), P(5, 5), true, true},
        {"exactly 0.001 apart", P(0, 0), P(0.001f, 0), false, false},
        {"0.0009 apart in x", P(0, 0), P(0.0009f, 0), true, true},
        {"0.0009 apart in x and in y (0.00127 apart)", P(0, 0), P(0.0009f, 0.0009f), false, true},
        {"0.0011 apart in y", P(3, 3), P(3, 3.0011f), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SamePoint2D(c.a, c.b), c.samePoint);
        EXPECT_EQ(SamePoint2D2(c.a, c.b), c.samePoint);
        EXPECT_EQ(SamePoint2D3(c.a, c.b), c.samePoint);
        EXPECT_EQ(SamePointBox(c.a, c.b), c.sameBox);
    }
}

TEST(GeometryTest, DistanceFromCircleAndMidPoint) {
    TVectorRecord circle = P(1, 1, 5);
    // The circle has radius 5 about (1, 1). This point is 8 from the centre, so 3 outside; the
    // next is 1 away and gives 4, without a sign for lying inside.
    EXPECT_FLOAT_EQ(DistanceFromCircle(P(1, 9), circle), 3.0f);
    EXPECT_FLOAT_EQ(DistanceFromCircle(P(1, 2), circle), 4.0f);
    EXPECT_FLOAT_EQ(DistanceFromCircle(P(4, 5), circle), 0.0f);

    // Op and Z start with values that MidPointRecord would not produce, to show that it sets the
    // first and leaves the second.
    TVectorRecord out = P(0, 0, 42.0f);
    out.Op = 3;
    MidPointRecord(P(2, 4, 1), P(-6, 10, 9), out);
    EXPECT_EQ(out.Op, op::Point);
    // The unary plus hands EXPECT_EQ a temporary value instead of a reference to the record's
    // field.
    EXPECT_EQ(+out.X, -2.0f);
    EXPECT_EQ(+out.Y, 7.0f);
    EXPECT_EQ(+out.Z, 42.0f);  // not written
}

TEST(GeometryTest, AxisDistanceFromLine) {
    struct Case {
        const char* name;
        TVectorRecord a, p, b;
        // The gap is taken along one axis, not at right angles. At x = 4 the first line is at y =
        // 2, so the point at 7 gives 5, where the perpendicular distance would be about 4.47. A
        // line without length gives 0.
        float expected;
    } cases[] = {
        {"flat line: measured along y", P(0, 0), P(4, 7), P(10, 5), 5.0f},
        {"flat line falling to the left", P(10, 5), P(4, 7), P(0, 0), 5.0f},
        {"steep line: measured along x", P(0, 0), P(5, 5), P(2, 10), 4.0f},
        {"45 degrees counts as flat", P(0, 0), P(1, 3), P(5, 5), 2.0f},
        {"point on the line", P(0, 0), P(5, 2.5f), P(10, 5), 0.0f},
        {"no line", P(3, 3), P(8, 9), P(3, 3), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(AxisDistanceFromLine(c.a, c.p, c.b), c.expected);
    }
}

TEST(GeometryTest, IsWithinSpanIsStrictInBothAxes) {
    struct Case {
        const char* name;
        TVectorRecord a, p, b;
        // Being strict in both axes means a point on a horizontal or vertical segment does not
        // count, because the box there has no height or width.
        bool expected;
    } cases[] = {
        {"inside the box", P(0, 0), P(5, 5), P(10, 10), true},
        {"inside, box spanned backwards", P(10, 10), P(5, 6), P(0, 0), true},
        {"on the far end", P(0, 0), P(10, 10), P(10, 10), false},
        {"on an axis-parallel segment", P(0, 0), P(5, 0), P(10, 0), false},
        {"beyond in x", P(0, 0), P(11, 5), P(10, 10), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsWithinSpan(c.a, c.p, c.b), c.expected);
    }
}

TEST(GeometryTest, IsCircleInsideNeedsFiveTimesTheCentreDistance) {
    struct Case {
        const char* name;
        TVectorRecord outer, inner;
        // The radii must differ by more than five times the distance of the centres: 6 against 5
        // passes, 6 against 5 times 1.2 does not. A tiny difference fails even when concentric.
        // The row with inner radius -1 has a difference of 1.0009, so there only the size of the
        // outer circle can refuse it.
        bool expected;
    } cases[] = {
        {"radii differ by 6, centres 1 apart", P(0, 0, 10), P(1, 0, 4), true},
        {"radii differ by 6, centres 1.2 apart", P(0, 0, 10), P(1.2f, 0, 4), false},
        {"concentric", P(0, 0, 10), P(0, 0, 9.9f), true},
        {"equal radii", P(0, 0, 10), P(0, 0, 10), false},
        {"radii 0.0005 apart", P(0, 0, 10), P(0, 0, 9.9995f), false},
        {"outer radius 0.0009", P(0, 0, 0.0009f), P(0, 0, -1), false},
        {"inner larger", P(0, 0, 4), P(0, 0, 10), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsCircleInside(c.outer, c.inner), c.expected);
    }
}

// ---- Turns and sides ------------------------------------------------------------------

TEST(GeometryTest, SideTestsFollowTheSignedArea) {
    struct Case {
        const char* name;
        std::array<float, 6> p;  // x1, y1, x2, y2, x3, y3
        // A counter-clockwise triple answers right; a clockwise one answers left, and so do three
        // points on one line. Exactly one of the two is true in each row, so callers can rely on
        // zero area falling to the left.
        bool left, right;
    } cases[] = {
        {"counter-clockwise", {0, 0, 10, 0, 0, 10}, false, true},
        {"clockwise", {0, 0, 0, 10, 10, 0}, true, false},
        {"on one line", {0, 0, 5, 5, 10, 10}, true, false},
        {"p3 on the line beyond p1", {0, 0, 5, 5, -3, -3}, true, false},
        {"slightly left", {0, 0, 100, 0, 50, 0.001f}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rotating the three points cyclically keeps the area and the answer.
        for (int shift = 0; shift < 3; ++shift) {
            std::array<float, 6> q;
            // Shifts by whole points, two floats at a time: shift 1 reads point 2, point 3, point
            // 1.
            for (int i = 0; i < 6; ++i) q[i] = c.p[(i + 2 * shift) % 6];
            EXPECT_EQ(IsLeftOfLine(q[0], q[1], q[2], q[3], q[4], q[5]), c.left) << "shift " << shift;
            EXPECT_EQ(IsRightOfLine(q[0], q[1], q[2], q[3], q[4], q[5]), c.right) << "shift " << shift;
        }
    }
}

// ---- Corners ---------------------------------------------------------------------------

TEST(GeometryTest, ChordFactorIsTwoPlusTwoCos) {
    // This is the squared length of the sum of two unit vectors at that angle: 4 for 0 degrees, 2
    // for 90 and 0 for 180. Larger turns therefore give smaller factors.
    for (float angle : {0.0f, 30.0f, 50.0f, 90.0f, 135.0f, 180.0f}) {
        SCOPED_TRACE(angle);
        EXPECT_NEAR(ChordFactor(angle), 2 + 2 * std::cos(angle * kDeg), 1e-6);
    }
}

TEST(GeometryTest, IsSmoothCornerKeepsSharpTurnsAndLengthJumps) {
    // About 3.286, the factor for 50 degrees. The turns of 40 and 60 below lie on either side of
    // it.
    const float limit = ChordFactor(50);
    struct Case {
        const char* name;
        TVectorRecord prev, p, next;
        // True marks a corner that must be kept: a turn sharper than the limit, or neighbouring
        // lengths that differ strongly, whichever is longer. A ratio of 20 is enough and 10 is
        // not. A doubled point on either side gives false, since it has no direction to measure.
        bool expected;
    } cases[] = {
        {"straight, lengths 1 and 20", P(0, 0), P(1, 0), P(21, 0), true},
        {"straight, lengths 20 and 1", P(0, 0), P(20, 0), P(21, 0), true},
        {"straight, lengths 1 and 10", P(0, 0), P(1, 0), P(11, 0), false},
        {"straight, equal lengths", P(0, 0), P(1, 0), P(2, 0), false},
        {"turn of 90 degrees", P(0, 0), P(1, 0), P(1, 1), true},
        {"turn of 60 degrees", P(0, 0), P(1, 0), OnCircle(1, 0, 1, 60), true},
        {"turn of 40 degrees", P(0, 0), P(1, 0), OnCircle(1, 0, 1, 40), false},
        {"doubled point before", P(1, 0), P(1, 0), P(1, 1), false},
        {"doubled point after", P(0, 0), P(1, 0), P(1, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSmoothCorner(c.prev, c.p, c.next, limit), c.expected);
    }
}

// ---- Lines and segments -------------------------------------------------------------------

TEST(GeometryTest, SegmentAndLineIntersection) {
    struct Case {
        const char* name;
        std::array<float, 8> p;
        // Segments cross only where the lines do, so the first flag implies the second. Shared end
        // points count as a crossing. Parallel lines give neither, even when they overlap and have
        // many points in common.
        bool segments, lines;
        float x, y;  // the crossing when lines is true
    } cases[] = {
        {"crossing diagonals", {0, 0, 10, 10, 0, 10, 10, 0}, true, true, 5, 5},
        {"touching at end points", {0, 0, 1, 0, 1, 0, 1, 1}, true, true, 1, 0},
        {"T, touching in the middle", {0, 0, 10, 0, 5, 0, 5, 5}, true, true, 5, 0},
        {"lines cross beyond the first segment", {0, 0, 1, 0, 5, -1, 5, 1}, false, true, 5, 0},
        {"lines cross beyond the second segment", {0, 0, 10, 0, 5, 1, 5, 3}, false, true, 5, 0},
        {"parallel", {0, 0, 10, 0, 0, 1, 10, 1}, false, false, 0, 0},
        {"overlapping on one line", {0, 0, 10, 0, 5, 0, 15, 0}, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& q = c.p;
        float x = kUntouched, y = kUntouched;
        EXPECT_EQ(SegmentIntersection(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], x, y), c.segments);
        // The outputs are written when the answer is true and left alone otherwise, so a caller
        // may keep an earlier value in them.
        EXPECT_FLOAT_EQ(x, c.segments ? c.x : kUntouched);
        EXPECT_FLOAT_EQ(y, c.segments ? c.y : kUntouched);
        // Set back, or the crossing found by the first call could pass for a result of the second.
        x = kUntouched, y = kUntouched;
        EXPECT_EQ(LineIntersection(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], x, y), c.lines);
        EXPECT_FLOAT_EQ(x, c.lines ? c.x : kUntouched);
        EXPECT_FLOAT_EQ(y, c.lines ? c.y : kUntouched);
    }
}

TEST(GeometryTest, PerpendicularVectorPointsLeft) {
    struct Case {
        const char* name;
        std::array<float, 4> p;
        // The direction is turned a quarter to the left and scaled to the wanted length. From (3,
        // 3) to (0, 0) it is (-3, -3), turned (3, -3), and at length root 2 (1, -1). Without a
        // direction the outputs are still written, as 0.
        float length, dx, dy;
    } cases[] = {
        {"east: north", {0, 0, 10, 0}, 2, 0, 2},
        {"north: west", {1, 1, 1, 6}, 1, -1, 0},
        {"south-west: south-east", {3, 3, 0, 0}, std::sqrt(2.0f), 1, -1},
        {"no direction", {4, 4, 4, 4}, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float dx = kUntouched, dy = kUntouched;
        PerpendicularVector(dx, dy, c.p[0], c.p[1], c.p[2], c.p[3], c.length);
        EXPECT_NEAR(dx, c.dx, 1e-6);
        EXPECT_NEAR(dy, c.dy, 1e-6);
    }
}

TEST(GeometryTest, FootOfPerpendicularAndNearestPoint) {
    struct Case {
        const char* name;
        TVectorRecord a, b;
        float px, py;
        // The end points belong to the segment, so a foot exactly on (10, 0) is inside.
        bool inside;
        // The square of the distance: on the diagonal the foot of (0, 4) is (2, 2), which gives 4
        // + 4 = 8.
        float squared;  // when inside
        float nx, ny;   // nearest point
    } cases[] = {
        {"foot inside", P(0, 0), P(10, 0), 4, 3, true, 9, 4, 0},
        {"foot on the end", P(0, 0), P(10, 0), 10, 1, true, 1, 10, 0},
        {"beyond the end", P(0, 0), P(10, 0), 12, 1, false, 0, 10, 0},
        {"before the start", P(0, 0), P(10, 0), -1, -1, false, 0, 0, 0},
        {"diagonal", P(0, 0), P(4, 4), 0, 4, true, 8, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float squared = kUntouched;
        // Starts as the opposite of what is expected, so a flag that was not written fails.
        bool inside = !c.inside;
        SegmentFootDistance(c.a, c.b, c.px, c.py, squared, inside);
        EXPECT_EQ(inside, c.inside);
        // With the foot outside there is no distance, and the output keeps its old value; the
        // caller has to look at the flag first.
        EXPECT_NEAR(squared, c.inside ? c.squared : kUntouched, 1e-5);
        float x = kUntouched, y = kUntouched;
        // Where the foot falls outside, the nearest point is the end on that side: (12, 1) gives
        // (10, 0).
        EXPECT_TRUE(NearestPointOnSegment(c.a, c.b, c.px, c.py, x, y));
        EXPECT_NEAR(x, c.nx, 1e-6);
        EXPECT_NEAR(y, c.ny, 1e-6);
    }
}

TEST(GeometryTest, DegenerateSegmentLeavesTheOutputs) {
    float squared = kUntouched;
    bool inside = true;
    SegmentFootDistance(P(2, 2), P(2, 2), 5, 5, squared, inside);
    // With both ends in one place the flag is still written, but the distance is not.
    EXPECT_FALSE(inside);
    EXPECT_EQ(squared, kUntouched);
    float x = kUntouched, y = kUntouched;
    EXPECT_FALSE(NearestPointOnSegment(P(2, 2), P(2, 2), 5, 5, x, y));
    EXPECT_EQ(x, kUntouched);
    EXPECT_EQ(y, kUntouched);
}

// ---- Circles and arcs -----------------------------------------------------------------------

TEST(GeometryTest, AngleOnCircle) {
    struct Case {
        const char* name;
        float px, py, cx, cy, radius;
        // Angles run counter-clockwise from 0 to 2 pi. The values follow the arc cosine of dx over
        // the given radius, mirrored for points below the centre: (8, -6) at radius 10 gives 2 pi
        // less acos 0.8. Where the radius is too small, 5 / 3 counts as 1 and -5 / 3 as -1, so the
        // angle is 0 or pi. A zero radius gives 0.
        double expected;
    } cases[] = {
        {"right", 13, 2, 3, 2, 10, 0},
        {"top", 3, 12, 3, 2, 10, kPi / 2},
        {"left", -7, 2, 3, 2, 10, kPi},
        {"below the centre on its vertical", 3, -8, 3, 2, 10, 3 * kPi / 2},
        {"45 degrees", 5, 5, 0, 0, std::sqrt(50.0f), kPi / 4},
        {"below, right", 8, -6, 0, 0, 10, 2 * kPi - std::acos(0.8)},
        {"right, given radius smaller than the distance", 5, 0, 0, 0, 3, 0},
        {"left, given radius smaller than the distance", -5, 0, 0, 0, 3, kPi},
        {"left below, given radius smaller", -5, -1, 0, 0, 3, kPi},
        {"zero radius at the centre", 1, 1, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float angle = kUntouched;
        AngleOnCircle(angle, c.px, c.py, c.cx, c.cy, c.radius);
        EXPECT_NEAR(angle, c.expected, 2e-6);
    }
}

TEST(GeometryTest, CircleFromThreePoints) {
    struct Case {
        const char* name;
        TVectorRecord p1, p2, p3;
        // Tells whether a circle was found: Point for yes, Empty for points on one line. In that
        // case the centre is 0, 0 and the radius kCollinearRadius.
        uint8_t op;
        float cx, cy, radius;
        // The first row needs more room because p1 is moved by 0.001. Zero means the collinear
        // values must match exactly.
        double tolerance;
    } cases[] = {
        // p1 shares its y with p3: it is raised by 0.001 first.
        {"half circle", P(10, 0), P(0, 10), P(-10, 0), op::Point, 0, 0, 10, 1e-4},
        {"general position", OnCircle(3, 4, 5, 30), OnCircle(3, 4, 5, 100), OnCircle(3, 4, 5, 200), op::Point, 3, 4, 5,
         1e-5},
        {"vertical line: collinear", P(5, 0), P(5, 3), P(5, 9), op::Empty, 0, 0, kCollinearRadius, 0},
        {"sloped line: collinear", P(0, 0), P(1, 3), P(2, 6), op::Empty, 0, 0, kCollinearRadius, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVectorRecord p1 = c.p1;
        // Preset so that the collinear rows prove X, Y and Z are written there too, and not just
        // Op.
        TVectorRecord circle = P(kUntouched, kUntouched, kUntouched);
        CircleFromThreePoints(p1, c.p2, c.p3, circle);
        EXPECT_EQ(circle.Op, c.op);
        EXPECT_NEAR(circle.X, c.cx, c.tolerance);
        EXPECT_NEAR(circle.Y, c.cy, c.tolerance);
        EXPECT_NEAR(circle.Z, c.radius, c.tolerance);
        EXPECT_EQ(+p1.Y, +c.p1.Y);  // the caller's point is not raised
    }
}

TEST(GeometryTest, CircleThroughPointsOnAHorizontalLineIsHuge) {
    TVectorRecord circle{};
    // The first point is raised by 0.001, so the three are no longer on one line. They then lie on
    // a circle with a radius of about 100000.
    CircleFromThreePoints(P(0, 0), P(10, 0), P(20, 0), circle);
    EXPECT_EQ(circle.Op, op::Point);
    EXPECT_GT(+circle.Z, 10000.0f);
}

TEST(GeometryTest, CircleRaisingEndsFarFromTheOrigin) {
    // 0.001 is below the float step at y = 50000: the raise must still move the point.
    TVectorRecord circle{};
    // Here p1 shares its y with the second point, not the third. Floats near 50000 are 1/256
    // apart, about 0.0039, so a plain + 0.001 would round back to 50000.
    CircleFromThreePoints(P(0, 50000), P(10, 50000), P(20, 50001), circle);
    EXPECT_EQ(circle.Op, op::Point);
    TVectorRecord p1 = P(0, 50000);
    float radius = 0, start = 0, sweep = 0;
    ArcThroughThreePoints(p1, P(10, 50000), P(20, 50001), radius, start, sweep);
    EXPECT_GT(+p1.Y, 50000.0f);
}

TEST(GeometryTest, ArcThroughThreePoints) {
    struct Case {
        const char* name;
        TVectorRecord p1, p2, p3;
        // The sign of the sweep is the direction, positive for counter-clockwise, and the middle
        // point decides it. From 30 to 300 degrees through 200 the sweep is 270, not the shorter
        // -90.
        double radius, start, sweep, tolerance;
    } cases[] = {
        // p1 is raised by 0.001 (it shares its y with p3), which moves the angles by 1e-4.
        {"half circle counter-clockwise", P(10, 0), P(0, 10), P(-10, 0), 10, 0, kPi, 2e-4},
        {"half circle clockwise", P(-10, 0), P(0, 10), P(10, 0), 10, kPi, -kPi, 2e-4},
        {"170 degrees counter-clockwise", OnCircle(3, 4, 5, 30), OnCircle(3, 4, 5, 100), OnCircle(3, 4, 5, 200), 5,
         30 * kDeg, 170 * kDeg, 1e-5},
        {"170 degrees clockwise", OnCircle(3, 4, 5, 200), OnCircle(3, 4, 5, 100), OnCircle(3, 4, 5, 30), 5,
         200 * kDeg, -170 * kDeg, 1e-5},
        {"270 degrees counter-clockwise", OnCircle(3, 4, 5, 30), OnCircle(3, 4, 5, 200), OnCircle(3, 4, 5, 300), 5,
         30 * kDeg, 270 * kDeg, 1e-5},
        {"270 degrees clockwise", OnCircle(3, 4, 5, 300), OnCircle(3, 4, 5, 200), OnCircle(3, 4, 5, 30), 5,
         300 * kDeg, -270 * kDeg, 1e-5},
        {"collinear", P(5, 0), P(5, 3), P(5, 9), kCollinearRadius, 0, 0, 0},
        {"radius beyond 99999.999", P(0, 0), P(10, 0), P(40, 0), kHugeArcRadius, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVectorRecord p1 = c.p1;
        // The collinear and the huge radius come back with start and sweep set to 0, so these
        // presets must be gone in those rows too. Such a radius is a signal, to be tested before
        // the angles are used.
        float radius = kUntouched, start = kUntouched, sweep = kUntouched;
        ArcThroughThreePoints(p1, c.p2, c.p3, radius, start, sweep);
        // The radius gets ten times the room of the angles, except in the last two rows, where 0
        // keeps the special radii exact.
        EXPECT_NEAR(radius, c.radius, c.tolerance * 10);
        EXPECT_NEAR(start, c.start, c.tolerance);
        EXPECT_NEAR(sweep, c.sweep, c.tolerance);
    }
}

TEST(GeometryTest, ArcThroughThreePointsRaisesTheCallersFirstPoint) {
    TVectorRecord p1 = P(10, 0);
    float radius = 0, start = 0, sweep = 0;
    // Unlike CircleFromThreePoints, this changes the caller's p1 when it shares a y. A caller that
    // needs the original point has to pass a copy.
    ArcThroughThreePoints(p1, P(0, 10), P(-10, 0), radius, start, sweep);
    EXPECT_EQ(+p1.Y, 0.001f);
    EXPECT_EQ(+p1.X, 10.0f);
}

TEST(GeometryTest, ArcAboutACentre) {
    struct Case {
        const char* name;
        TVectorRecord a, b, centre;
        // The side of the chord on which the centre lies gives the direction: left means
        // counter-clockwise, right clockwise, and on the chord counts as left. From 330 to 20
        // degrees the sweep is +50, not -310. Equal end points mean a full turn, not an empty arc.
        double radius, start, sweep;
    } cases[] = {
        {"quarter counter-clockwise (centre left of the chord)", P(10, 0), P(0, 10), P(0, 0), 10, 0, kPi / 2},
        {"quarter clockwise (centre right of the chord)", P(0, 10), P(10, 0), P(0, 0), 10, kPi / 2, -kPi / 2},
        {"half turn with the centre on the chord", P(10, 0), P(-10, 0), P(0, 0), 10, 0, kPi},
        {"full turn from a point back to itself", P(2, 7), P(2, 7), P(2, 2), 5, kPi / 2, 2 * kPi},
        {"crossing angle 0 counter-clockwise", OnCircle(1, 1, 2, 330), OnCircle(1, 1, 2, 20), P(1, 1), 2,
         330 * kDeg, 50 * kDeg},
        {"crossing angle 0 clockwise", OnCircle(1, 1, 2, 20), OnCircle(1, 1, 2, 330), P(1, 1), 2, 20 * kDeg,
         -50 * kDeg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float radius = kUntouched, start = kUntouched, sweep = kUntouched;
        ArcAnglesFromPoints(c.a, c.b, c.centre, radius, start, sweep);
        EXPECT_NEAR(radius, c.radius, 1e-5);
        EXPECT_NEAR(start, c.start, 1e-5);
        EXPECT_NEAR(sweep, c.sweep, 1e-5);
    }
}

TEST(GeometryTest, ArcAboutACentreLimitsHugeRadii) {
    float radius = 0, start = kUntouched, sweep = kUntouched;
    // The true radius is 200000, beyond the limit, and is replaced by kHugeArcRadius.
    ArcAnglesFromPoints(P(0, 0), P(1, 1), P(200000, 0), radius, start, sweep);
    EXPECT_EQ(radius, kHugeArcRadius);
}

TEST(GeometryTest, ArcAnglesWithRadiusTakesTheRadiusAsGiven) {
    // With radius 20 the start point (10, 0) reads as the arc cosine of 0.5.
    float start = kUntouched, sweep = kUntouched;
    // The centre is the second argument here, where ArcAnglesFromPoints takes it last. The end
    // point lies straight above it and reads as pi / 2 for any radius, so the sweep is pi / 2 less
    // pi / 3.
    ArcAnglesWithRadius(P(10, 0), P(0, 0), P(0, 10), 20, start, sweep);
    EXPECT_NEAR(start, kPi / 3, 1e-6);
    EXPECT_NEAR(sweep, kPi / 6, 1e-6);
}

TEST(GeometryTest, ArcEndAndArcPoints) {
    float x = kUntouched, y = kUntouched;
    // The centre is not passed: it follows from the start point, the radius and the start angle.
    // The last argument is a sweep, and its sign gives the direction.
    ArcEndPointFrom(x, y, 10, 0, 10, 0, static_cast<float>(kPi / 2));
    EXPECT_NEAR(x, 0, 1e-5);
    EXPECT_NEAR(y, 10, 1e-5);
    // A clockwise half turn from the top of a circle about (5, 5).
    ArcEndPointFrom(x, y, 5, 7, 2, static_cast<float>(kPi / 2), static_cast<float>(-kPi));
    EXPECT_NEAR(x, 5, 1e-5);
    EXPECT_NEAR(y, 3, 1e-5);

    // Here the last argument is the angle of the wanted point, not a sweep. Read as a sweep, pi
    // would lead to (0, -10) instead.
    ArcPointBetweenAngles(x, y, 0, 10, 10, static_cast<float>(kPi / 2), static_cast<float>(kPi));
    EXPECT_NEAR(x, -10, 1e-5);
    EXPECT_NEAR(y, 0, 1e-5);
}

TEST(GeometryTest, ClampStepLength) {
    struct Case {
        const char* name;
        // The length is a lower limit for the larger component; longer steps pass unchanged. The
        // step (0.01, 0.005) is doubled to (0.02, 0.01), so its direction stays. A point on the
        // centre has no direction and is left where it is.
        float x, y, cx, cy, length, ex, ey;
    } cases[] = {
        {"short step scaled to the length in its larger component", 1.01f, 1.005f, 1, 1, 0.02f, 1.02f, 1.01f},
        {"negative direction", -0.005f, -0.002f, 0, 0, 0.02f, -0.02f, -0.008f},
        {"long step kept", 0.03f, 0, 0, 0, 0.02f, 0.03f, 0},
        {"point on the centre kept", 4, 4, 4, 4, 0.02f, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float x = c.x, y = c.y;
        ClampStepLength(x, y, c.cx, c.cy, c.length);
        EXPECT_NEAR(x, c.ex, 1e-6);
        EXPECT_NEAR(y, c.ey, 1e-6);
    }
}

TEST(GeometryTest, ArcFirstStepPointLiesOneDegreeOutside) {
    struct Case {
        const char* name;
        double radius;
        std::array<double, 3> degrees;
        // Chooses the end of the arc at which the point is placed; either way it lies on the far
        // side of that end, off the arc.
        bool fromStart;
        // One degree at radius 10 is a step of about 0.17, well above the 0.02 at which short
        // steps are stretched.
        double expectedDegrees;  // where the point lies on the circle when no clamp applies
    } cases[] = {
        {"before a counter-clockwise start", 10, {10, 50, 90}, true, 9},
        {"behind a counter-clockwise end", 10, {10, 50, 90}, false, 91},
        {"before a clockwise start", 10, {90, 50, 10}, true, 91},
        {"behind a clockwise end", 10, {90, 50, 10}, false, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVectorRecord out = P(0, 0, 77.0f);
        ArcFirstStepPoint(OnCircle(0, 0, c.radius, c.degrees[0]), OnCircle(0, 0, c.radius, c.degrees[1]),
                          OnCircle(0, 0, c.radius, c.degrees[2]), out, c.fromStart);
        TVectorRecord expected = OnCircle(0, 0, c.radius, c.expectedDegrees);
        EXPECT_EQ(out.Op, op::Point);
        EXPECT_NEAR(out.X, expected.X, 1e-4);
        EXPECT_NEAR(out.Y, expected.Y, 1e-4);
        EXPECT_EQ(+out.Z, 77.0f);
    }
}

TEST(GeometryTest, ArcFirstStepPointOfASmallArcIsPushedOut) {
    // On a circle of radius 0.5 one degree is 0.0087: the step grows to 0.02 along y.
    TVectorRecord p1 = OnCircle(0, 0, 0.5, 10);
    TVectorRecord out{};
    ArcFirstStepPoint(p1, OnCircle(0, 0, 0.5, 50), OnCircle(0, 0, 0.5, 90), out, true);
    // Measured from the stored float point, not from the ideal angle, so the rounding of p1 does
    // not enter the step.
    const double dx = double(out.X) - p1.X, dy = double(out.Y) - p1.Y;
    EXPECT_NEAR(dy, -0.02, 1e-6);
    EXPECT_GT(dx, 0.0);
    // Stretching keeps the direction: near 10 degrees x changes by about a sixth of y, roughly
    // 0.0033.
    EXPECT_LT(dx, 0.005);
}

// ---- Rotation and records ---------------------------------------------------------------------

TEST(GeometryTest, Rotation) {
    struct Case {
        const char* name;
        float x, y;
        TVectorRecord centre;
        // Radians, positive for counter-clockwise. The rows left of the centre and straight above
        // or below it matter because y / x alone cannot tell opposite directions and has no value
        // at x = 0. In the clockwise row the offset (1, -5) becomes (-5, -1), which about (1, 1)
        // is (-4, 0).
        double angle;
        float ex, ey;
    } cases[] = {
        {"quarter turn about the origin", 10, 0, P(0, 0), kPi / 2, 0, 10},
        {"from the left half-plane", -10, 0, P(0, 0), kPi / 2, 0, -10},
        {"from straight up", 0, 3, P(0, 0), kPi, 0, -3},
        {"from straight down", 0, -3, P(0, 0), kPi / 2, 3, 0},
        {"clockwise about another centre", 2, -4, P(1, 1), -kPi / 2, -4, 0},
        {"the centre itself", 5, 5, P(5, 5), 1.234, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float x = c.x, y = c.y;
        RotatePointAbout(x, y, c.centre, static_cast<float>(c.angle));
        EXPECT_NEAR(x, c.ex, 1e-5);
        EXPECT_NEAR(y, c.ey, 1e-5);
        // The first call turned the point in place, so the second version needs the original
        // again.
        x = c.x, y = c.y;
        RotatePointAbout2(x, y, c.centre, static_cast<float>(c.angle));
        EXPECT_NEAR(x, c.ex, 1e-5);
        EXPECT_NEAR(y, c.ey, 1e-5);
    }
    float x = 3, y = 4;
    // No centre here: the vector turns about the origin.
    RotateVector(x, y, static_cast<float>(kPi / 2));
    EXPECT_NEAR(x, -4, 2e-6);
    EXPECT_NEAR(y, 3, 2e-6);
    x = 5, y = 5;
    RotatePointAbout(x, y, P(5, 5), 0.7f);
    EXPECT_EQ(x, 5.0f);  // exactly: the radius is 0
    EXPECT_EQ(y, 5.0f);
}

TEST(GeometryTest, RecordCopiesAndSwaps) {
    TVectorRecord2D flat{};
    flat.Op = 27;
    flat.X = 1.5f;
    flat.Y = -2.5f;
    // Filled with 9 so that the expected Z of 0 proves the copy clears it; the flat record has no
    // Z to give.
    TVectorRecord full = P(9, 9, 9);
    Record2DTo3D(flat, full);
    EXPECT_EQ(full.Op, 27);
    EXPECT_EQ(+full.X, 1.5f);
    EXPECT_EQ(+full.Y, -2.5f);
    EXPECT_EQ(+full.Z, 0.0f);

    TVectorRecord2D copy{};
    CopyRecord2D(flat, copy);
    EXPECT_EQ(copy.Op, 27);
    EXPECT_EQ(+copy.X, 1.5f);
    EXPECT_EQ(+copy.Y, -2.5f);

    float a = 1, b = 2;
    SwapFloats(a, b);
    EXPECT_EQ(a, 2.0f);
    EXPECT_EQ(b, 1.0f);
    int i = 0, j = 1;
    int *pi = &i, *pj = &j;
    // The pointers change places, not the integers they point to, so the check compares addresses.
    SwapPointers(pi, pj);
    EXPECT_EQ(pi, &j);
    EXPECT_EQ(pj, &i);
}

// ---- Scalars -----------------------------------------------------------------------------------

TEST(GeometryTest, TangentAndArcSine) {
    EXPECT_EQ(Tangent(0.0f), 0.0f);
    EXPECT_EQ(Tangent2(0.0f), 0.0f);
    EXPECT_NEAR(Tangent(static_cast<float>(kPi / 4)), 1.0, 1e-6);
    EXPECT_NEAR(Tangent(-1.0f), std::tan(-1.0), 1e-6);

    EXPECT_EQ(ArcSine(1.0f), static_cast<float>(kPi / 2));
    EXPECT_EQ(ArcSine(-1.0f), static_cast<float>(-kPi / 2));
    // The curve is steepest towards the ends, so 0.999 tests the accuracy hardest, and 1 and -1
    // are the edge of the range.
    for (float x : {-0.99f, -0.5f, 0.0f, 0.25f, 0.5f, 0.999f, 1.0f, -1.0f}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(ArcSine(x), std::asin(double(x)), 1e-6);
        EXPECT_FLOAT_EQ(ArcSine2(x), ArcSine(x));
    }
    // Beyond the range both are taken as +-1 instead of giving no number.
    EXPECT_EQ(ArcSine(1.5f), static_cast<float>(kPi / 2));
    EXPECT_EQ(ArcSine2(-1.5f), static_cast<float>(-kPi / 2));
}

TEST(GeometryTest, RoundToDecimalsTakesHalvesToEven) {
    struct Case {
        float value;
        // 1 to 5 give the number of decimals. 0 rounds to a whole number, and so does 9, which is
        // not one of those counts.
        int kind;
        // 2.5, 3.5, 0.25 and 0.75 are exact in binary, so they are true halves and go to the even
        // digit: 0.25 to 0.2 and 0.75 to 0.8.
        float expected;
    } cases[] = {
        {2.5f, 0, 2.0f},     {3.5f, 0, 4.0f},          {-2.5f, 0, -2.0f},   {2.6f, 0, 3.0f},
        {7.7f, 9, 8.0f},     {0.25f, 1, 0.2f},         {0.75f, 1, 0.8f},    {1.23456f, 2, 1.23f},
        {12.34567f, 3, 12.346f}, {-1.00005f, 4, -1.0f}, {0.123456f, 5, 0.12346f}, {0.000004f, 5, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " kind " << c.kind);
        float v = c.value;
        RoundToDecimals(v, c.kind);
        EXPECT_FLOAT_EQ(v, c.expected);
    }
}

TEST(GeometryTest, IntegersAndInverseSlope) {
    EXPECT_EQ(MinInt(-3, 2), -3);
    EXPECT_EQ(MaxInt2(-3, 2), 2);
    // The change in x over the change in y: 2 over 4 gives 0.5.
    EXPECT_FLOAT_EQ(InverseSlope(P(1, 1), P(3, 5)), 0.5f);
    EXPECT_FLOAT_EQ(InverseSlope(P(1, 1), P(-3, 3)), -2.0f);
    // A rise of 0.00005 counts as level and gives 0, where dividing would give 100000.
    EXPECT_EQ(InverseSlope(P(0, 0), P(5, 0.00005f)), 0.0f);
}

TEST(GeometryTest, InterpolateAlong) {
    struct Case {
        const char* name;
        TVectorRecord a, b, c;
        // The value runs on in a straight line beyond both ends: 20 along a length of 10 is twice
        // the way, so 1 to 3 gives 5, and behind a the distance counts as negative. When a and b
        // coincide, va is returned.
        float va, vb, expected;
    } cases[] = {
        {"half way", P(0, 0), P(10, 0), P(5, 0), 1, 3, 2},
        {"beyond b", P(0, 0), P(10, 0), P(20, 0), 1, 3, 5},
        {"behind a", P(0, 0), P(10, 0), P(-5, 0), 1, 3, 0},
        {"behind a on a vertical line", P(0, 0), P(0, 10), P(0, -10), 1, 3, -1},
        {"diagonal", P(1, 1), P(4, 5), P(2.5f, 3), 10, 20, 15},
        {"at a", P(1, 1), P(4, 5), P(1, 1), 10, 20, 10},
        {"no line", P(2, 2), P(2, 2), P(5, 5), 7, 9, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(InterpolateAlong(c.a, c.b, c.c, c.va, c.vb), c.expected, 1e-5);
    }
}

// ---- Tool and triangle ---------------------------------------------------------------------------

TEST(GeometryTest, ToolCutWidth) {
    struct Case {
        const char* name;
        float tip, corner, flank, cutRadius, depth;
        // The width is measured from the axis. At depth 0.5 the ball of radius 1 gives the root of
        // 1 - 0.25. The bull nose adds tip 2 and corner 1. The V cutter gives 0.1 + tan 30 times
        // 2, about 1.25, which a cutting radius of 5 allows and one of 1 cuts to 1. At depth 0
        // only the tip is left.
        double expected;
        // Set to 1 when the cutting radius limited the width, otherwise 0.
        uint8_t clamped;
    } cases[] = {
        {"depth inside the ball", 0, 1, 0, 3, 0.5f, std::sqrt(0.75), 0},
        {"depth below the ball, no flank", 0, 1, 0, 3, 5, 1, 0},
        // The flank meets the ball at 80 degrees: sin 80 + tan 10 * (5 - (1 - cos 80)).
        {"ball and flank", 0, 1, 10, 3, 5, std::sin(80 * kDeg) + std::tan(10 * kDeg) * (5 - (1 - std::cos(80 * kDeg))), 0},
        {"bull nose below its rounding", 2, 1, 0, 4, 3, 3, 0},
        {"bull nose and flank limited by the cutting radius", 2, 1, 10, 2.5f, 3, 2.5, 1},
        {"V cutter", 0.1f, 0, 30, 5, 2, 0.1 + std::tan(30 * kDeg) * 2, 0},
        {"V cutter limited by the cutting radius", 0.1f, 0, 30, 1, 2, 1, 1},
        {"cylinder", 2, 0, 0, 3, 5, 2, 0},
        {"ball at depth 0", 0.2f, 1, 0, 3, 0, 0.2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TToolRecord tool{};
        tool.FrS = c.tip;
        tool.FrK = c.corner;
        tool.FWi = c.flank;
        tool.SnR = c.cutRadius;
        tool.FEt = c.depth;
        tool.RadiusClamped = 1 - c.clamped;  // always written
        EXPECT_NEAR(GetToolCutWidth(tool), c.expected, 1e-5);
        EXPECT_EQ(tool.RadiusClamped, c.clamped);
        EXPECT_EQ(+tool.FEt, c.depth);
    }
}

TEST(GeometryTest, ToolCutWidthTakesANegativeDepthAsZero) {
    TToolRecord tool{};
    tool.FrS = 0.3f;
    tool.FWi = 20;
    tool.SnR = 3;
    tool.FEt = -2;
    EXPECT_FLOAT_EQ(GetToolCutWidth(tool), 0.3f);
    // The depth is corrected in the caller's record, not just for the calculation, so -2 is gone
    // afterwards. At depth 0 the flank adds nothing, which leaves the tip of 0.3.
    EXPECT_EQ(+tool.FEt, 0.0f);
}

TEST(GeometryTest, TriangleRowGivesThePlaneGradientTimesTheRectangle) {
    struct Case {
        const char* name;
        std::array<TVectorRecord, 3> corners;
        double tolerance;
    } cases[] = {
        {"right angle at the origin", {P(0, 0), P(10, 0), P(0, 10)}, 1e-4},
        {"general", {P(1, 2), P(7, 3), P(4, 9)}, 1e-4},
        {"two corners level", {P(0, 0), P(6, 0), P(3, 5)}, 1e-4},
        // The left corners differ by 0.01 in y: the vertical change is taken on a line
        // through a point near the line L-Q, which costs a little accuracy.
        {"nearly level first edge", {P(0, 0), P(5, 0.01f), P(3, 6)}, 2e-2},
    };
    // The corner values are samples of the plane 10 - 1.5 x + 0.5 y. Three corners fix a plane, so
    // the result must not depend on their order or on which triangle is used.
    const double g0 = 10, gx = -1.5, gy = 0.5;
    auto value = [&](const TVectorRecord& p) { return static_cast<float>(g0 + gx * p.X + gy * p.Y); };
    TWorldRect rect{};
    // The results are changes across the whole rectangle, not per unit: -1.5 times 20 is -30 in x,
    // and 0.5 times 10 is 5 in y.
    rect.X1 = -2, rect.Y1 = 1, rect.X2 = 18, rect.Y2 = 11;  // 20 wide, 10 high
    for (const Case& c : cases) {
        // next_permutation reaches all six orders only when it starts from the sorted one.
        std::array<int, 3> order = {0, 1, 2};
        do {  // every order of the corners
            SCOPED_TRACE(::testing::Message() << c.name << " order " << order[0] << order[1] << order[2]);
            const TVectorRecord &a = c.corners[order[0]], &b = c.corners[order[1]], &d = c.corners[order[2]];
            float dx = kUntouched, dy = kUntouched;
            bool ok = false;
            InterpolateTriangleRow(a, b, d, value(a), value(b), value(d), rect, dx, dy, ok);
            ASSERT_TRUE(ok);
            // The tolerance is per unit of length, so it grows with the rectangle just as the
            // expected change does.
            EXPECT_NEAR(dx, gx * 20, c.tolerance * 20);
            EXPECT_NEAR(dy, gy * 10, c.tolerance * 10);
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST(GeometryTest, TriangleRowRefusesDegenerateTriangles) {
    TWorldRect rect{};
    // The right edge is x = 10. The last triangle has its leftmost corner exactly on it and is
    // refused, so touching that edge does not count as reaching into the rectangle.
    rect.X1 = 0, rect.Y1 = 0, rect.X2 = 10, rect.Y2 = 10;
    struct Case {
        const char* name;
        TVectorRecord p1, p2, p3;
    } cases[] = {
        {"collinear", P(0, 0), P(1, 1), P(2, 2)},
        {"two corners in one place", P(0, 0), P(0.0005f, 0.0005f), P(3, 7)},
        {"starts right of the rectangle", P(10, 0), P(12, 1), P(11, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float dx = kUntouched, dy = kUntouched;
        // Starts as true, so the refusal has to be written. dx and dy stay untouched then, and the
        // caller must check the flag before using them.
        bool ok = true;
        InterpolateTriangleRow(c.p1, c.p2, c.p3, 1, 2, 3, rect, dx, dy, ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(dx, kUntouched);
        EXPECT_EQ(dy, kUntouched);
    }
}

// ---- Window marks and caption -------------------------------------------------------------------

class GeometryWindowTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        CreateMainWindow(WS_MAXIMIZE, 1);
        OpenGraphicsContext();
        platform::ResizeClient(320, 200);
        // Lets messages left by the resize run first, so that handling them cannot paint over the
        // background cleared next.
        PumpMessages();
        platform::ClearDc(DrawDC, kBackground);
    }
    uint32_t Pixel(int x, int y) { return platform::GetPixelValue(DrawDC, x, y); }

    // Must differ from the colour of the mark, or the pixel test could not tell inside from
    // outside.
    static constexpr uint32_t kBackground = 0x123456;
};

// A 24-bit BMP of one colour (blue in the low byte, as the file stores it).
void WriteSolidBmp(const std::string& path, int width, int height, uint32_t pixel) {
    // BMP rows are padded to a multiple of 4 bytes: 8 pixels take 24 as they are, 5 pixels take 15
    // and are stored as 16.
    const int rowBytes = (width * 3 + 3) & ~3;
    const uint32_t dataSize = static_cast<uint32_t>(rowBytes * height);
    // 54 is the 14-byte file header and the 40-byte info header; the pixels follow directly.
    std::vector<uint8_t> f(54 + dataSize, 0);
    // Copies the low n bytes of the value, which relies on a little-endian machine, the byte order
    // BMP fields have.
    auto put = [&](size_t at, uint32_t v, size_t n) { std::memcpy(&f[at], &v, n); };
    f[0] = 'B', f[1] = 'M';
    put(2, 54 + dataSize, 4), put(10, 54, 4), put(14, 40, 4);
    put(18, static_cast<uint32_t>(width), 4), put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2), put(28, 24, 2), put(34, dataSize, 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) put(54 + static_cast<size_t>(y * rowBytes + 3 * x), pixel, 3);
    test::WriteFileBytes(path, f);
}

TEST_F(GeometryWindowTest, MarkF2IsFiveByFivePixelsBesideX) {
    std::filesystem::create_directory(Path("Resourc1"));
    // Has to exist before LoadResourceLibrary runs, since the drawing is expected to show this
    // bitmap.
    WriteSolidBmp(Path("Resourc1/MarkF2.BMP"), 8, 8, 0x0000FF);  // blue, larger than the mark
    LoadResourceLibrary();
    DrawMarkF2(100);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            // The mark starts 3 pixels right of the given x, at 103, and has a fixed height. An 8
            // by 8 bitmap must still fill just 5 by 5.
            const bool inside = x >= 103 && x <= 107 && y >= 43 && y <= 47;
            // ASSERT stops at the first wrong pixel; otherwise a misplaced mark could report many
            // of the 64000.
            ASSERT_EQ(Pixel(x, y) == kBackground, !inside) << x << "," << y;
        }
    // The file stores blue in the low byte and a colour value holds it in the high one, so
    // 0x0000FF reads back as 0xFF0000.
    EXPECT_EQ(Pixel(103, 43), 0xFF0000u);  // blue, as a colour value
}

TEST_F(GeometryWindowTest, CaptionTextIsACountedString) {
    SetWindowCaptionText(std::string(300, 'A'));
    const std::string title = platform::WindowTitle();
    // A counted string has a single length byte, so 255 characters are the most it can carry. The
    // check allows one less, but no shorter cut.
    EXPECT_LE(title.size(), 255u);
    EXPECT_GE(title.size(), 254u);
    // Nothing but the letter may appear, so neither the length byte nor a stray byte from the end
    // has got into the caption.
    EXPECT_EQ(title.find_first_not_of('A'), std::string::npos);
    // 0x94 and 0xE1 are o umlaut and sharp s in the DOS code page, and the caption must carry them
    // as 0xF6 and 0xDF of the Windows one. The final "e" is a separate literal because a hex
    // escape would take it as a further digit.
    SetWindowCaptionText(std::string("Gr\x94\xE1") + "e");
    EXPECT_EQ(platform::WindowTitle(), std::string("Gr\xF6\xDF") + "e");
}

}  // namespace
}  // namespace zevo
