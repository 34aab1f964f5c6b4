#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "core/CurvePoints.h"

namespace zevo {
namespace {

TVectorRecord P(float x, float y, float z = 0.0f) { return TVectorRecord{op::Point, x, y, z}; }

struct V3 {
    double x, y, z;
};
V3 Of(const TVectorRecord& r) { return {r.X, r.Y, r.Z}; }
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(double k, V3 a) { return {k * a.x, k * a.y, k * a.z}; }
double Length(V3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
V3 Unit(V3 a) { return (1 / Length(a)) * a; }

// The point at t of the Bezier curve over the control points, by de Casteljau's
// construction (independent of the Bernstein form the routines use).
V3 DeCasteljau(std::vector<V3> c, double t) {
    for (size_t n = c.size(); n > 1; --n)
        for (size_t i = 0; i + 1 < n; ++i) c[i] = (1 - t) * c[i] + t * c[i + 1];
    return c[0];
}

// The cubic Hermite curve from a to b with tangents t0, t1 (per unit of arc parameter)
// over a parameter range of length l, at u in [0, 1], by its basis functions.
V3 HermiteBasis(V3 a, V3 b, V3 t0, V3 t1, double l, double u) {
    const double u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * a + ((u3 - 2 * u2 + u) * l) * t0 + (-2 * u3 + 3 * u2) * b + ((u3 - u2) * l) * t1;
}

// Akima's tangent at the middle of four directions, per axis.
V3 Akima(V3 m1, V3 m2, V3 m3, V3 m4) {
    auto axis = [](double a1, double a2, double a3, double a4) {
        const double w1 = std::fabs(a4 - a3), w2 = std::fabs(a2 - a1);
        return w1 + w2 < 0.00001 ? (a2 + a3) * 0.5 : (w1 * a2 + w2 * a3) / (w1 + w2);
    };
    return {axis(m1.x, m2.x, m3.x, m4.x), axis(m1.y, m2.y, m3.y, m4.y), axis(m1.z, m2.z, m3.z, m4.z)};
}

void ExpectNear(const TVectorRecord& r, V3 v, double tol, bool withZ = true) {
    EXPECT_NEAR(r.X, v.x, tol);
    EXPECT_NEAR(r.Y, v.y, tol);
    if (withZ) {
        EXPECT_NEAR(r.Z, v.z, tol);
    }
}

// ---- Bezier curves -----------------------------------------------------------------------

struct BezierRun {
    const char* name;
    size_t controls;  // 3, 4 or 5
    uint8_t op;
    bool hasZ;        // the curve runs in z as well (otherwise Z is 0)
    // Writes the curve with the steps into a 13-byte array (the 9-byte routine is widened).
    std::function<int32_t(const TVectorRecord*, int16_t, TVectorRecord*)> run;
};

std::vector<BezierRun> BezierRoutines() {
    auto cubic = [](auto routine) {
        return [routine](const TVectorRecord* c, int16_t steps, TVectorRecord* out) {
            int16_t n = -1;
            routine(c[0], c[1], c[2], c[3], steps, out, n);
            return int32_t(n);
        };
    };
    auto quadratic = [](auto routine) {
        return [routine](const TVectorRecord* c, int16_t steps, TVectorRecord* out) {
            int16_t n = -1;
            routine(c[0], c[1], c[2], steps, out, n);
            return int32_t(n);
        };
    };
    return {
        {"cubic", 4, op::Point, false, cubic(CubicBezierPoints)},
        {"cubic, second module", 4, op::Point, false, cubic(CubicBezierPoints2)},
        {"cubic, 9-byte records", 4, op::Point, false,
         [](const TVectorRecord* c, int16_t steps, TVectorRecord* out) {
             std::vector<TVectorRecord2D> flat(kCurvePointCapacity + 1, TVectorRecord2D{77, 1, 1});
             int32_t n = -1;
             CubicBezierPoints2D(c[0], c[1], c[2], c[3], steps, flat.data(), n);
             for (int32_t i = 0; i < n; ++i) out[i] = TVectorRecord{flat[i].Op, flat[i].X, flat[i].Y, 0};
             EXPECT_EQ(flat[std::max(n, 0)].Op, 77) << "wrote past its count";
             return n;
         }},
        {"quadratic", 3, op::Point, false, quadratic(QuadraticBezierPoints)},
        {"quadratic, second module", 3, op::Point, false, quadratic(QuadraticBezierPoints2)},
        {"quadratic 3D", 3, op::Point3D, true, quadratic(QuadraticBezierPoints3D)},
        {"quartic", 5, op::Point, false,
         [](const TVectorRecord* c, int16_t steps, TVectorRecord* out) {
             int16_t n = -1;
             QuarticBezierPoints(c[0], c[1], c[2], c[3], c[4], steps, out, n);
             return int32_t(n);
         }},
    };
}

const TVectorRecord kControls[5] = {P(0, 0, 1), P(10, 20, -3), P(30, -5, 2), P(40, 10, 8), P(25, 30, -1)};

TEST(CurvePointsTest, BezierPointsFollowTheCurve) {
    for (const BezierRun& r : BezierRoutines()) {
        SCOPED_TRACE(r.name);
        std::vector<V3> c;
        for (size_t i = 0; i < r.controls; ++i) c.push_back(Of(kControls[i]));
        if (!r.hasZ)
            for (V3& v : c) v.z = 0;
        for (int16_t steps : {1, 4, 7, 50}) {
            SCOPED_TRACE(steps);
            std::vector<TVectorRecord> out(kCurvePointCapacity + 1);
            ASSERT_EQ(r.run(kControls, steps, out.data()), steps);
            for (int k = 1; k <= steps; ++k) {
                ExpectNear(out[k - 1], DeCasteljau(c, double(k) / steps), 2e-5);
                EXPECT_EQ(out[k - 1].Op, r.op);
            }
            // t = 1 gives the last control point exactly.
            const TVectorRecord& last = out[steps - 1];
            const TVectorRecord& end = kControls[r.controls - 1];
            EXPECT_EQ(float(last.X), float(end.X));
            EXPECT_EQ(float(last.Y), float(end.Y));
            EXPECT_EQ(float(last.Z), r.hasZ ? float(end.Z) : 0.0f);
        }
    }
}

TEST(CurvePointsTest, BezierStepCountsOutsideTheRange) {
    for (const BezierRun& r : BezierRoutines()) {
        SCOPED_TRACE(r.name);
        std::vector<V3> c;
        for (size_t i = 0; i < r.controls; ++i) c.push_back(Of(kControls[i]));
        if (!r.hasZ)
            for (V3& v : c) v.z = 0;
        std::vector<TVectorRecord> out(kCurvePointCapacity + 1, TVectorRecord{77, 1, 1, 1});
        EXPECT_EQ(r.run(kControls, 0, out.data()), 0);
        EXPECT_EQ(r.run(kControls, -5, out.data()), 0);
        EXPECT_EQ(out[0].Op, 77) << "nothing written";
        // 2000 steps stop after the 1000th point, at t = 0.5, short of the end.
        EXPECT_EQ(r.run(kControls, 2000, out.data()), kCurvePointCapacity);
        ExpectNear(out[kCurvePointCapacity - 1], DeCasteljau(c, 0.5), 2e-5);
        EXPECT_EQ(out[kCurvePointCapacity].Op, 77) << "nothing beyond the capacity";
    }
}

// ---- Hermite segments ----------------------------------------------------------------

// A window of five points in space and the reference values of its first spans.
const std::array<TVectorRecord, 5> kWindow = {P(0, 0, 0), P(1, 0, 0), P(2, 1, 0), P(2, 3, 1), P(0, 4, 2)};

THermiteState3D WindowState3D(int16_t steps) {
    THermiteState3D s{};
    for (int i = 0; i < 5; ++i) s.Pts[i] = kWindow[i];
    s.Steps = steps;
    return s;
}

TEST(CurvePointsTest, HermiteSpansMatchTheHermiteBasis) {
    const V3 p[5] = {Of(kWindow[0]), Of(kWindow[1]), Of(kWindow[2]), Of(kWindow[3]), Of(kWindow[4])};
    V3 m[4];
    for (int i = 0; i < 4; ++i) m[i] = Unit(p[i + 1] - p[i]);
    const V3 atP2 = Akima(m[0], m[1], m[2], m[3]);
    const int16_t steps = 8;

    for (bool emitLast : {false, true}) {
        SCOPED_TRACE(emitLast ? "with the last span" : "without the last span");
        THermiteState3D s = WindowState3D(steps);
        std::vector<TVectorRecord> out(2 * steps + 1, TVectorRecord{77, 0, 0, 0});
        HermiteSegment3D(s, out.data(), kHermiteStart, false);
        EXPECT_EQ(int(s.Count), 0);
        EXPECT_EQ(out[0].Op, 77);
        HermiteSegment3D(s, out.data(), kHermiteAdvance, emitLast);
        ASSERT_EQ(int(s.Count), emitLast ? 2 * steps : steps);
        EXPECT_EQ(out[s.Count].Op, 77) << "nothing beyond Count";

        // Span P1-P2: from the direction of P0-P1 to Akima's tangent at P2.
        const double l1 = Length(p[2] - p[1]);
        for (int k = 1; k <= steps; ++k) {
            SCOPED_TRACE(k);
            ExpectNear(out[k - 1], HermiteBasis(p[1], p[2], m[0], atP2, l1, double(k) / steps), 1e-5);
            EXPECT_EQ(out[k - 1].Op, op::Point3D);
        }
        if (emitLast) {
            // Span P2-P3: from Akima's tangent at P2 to the direction of P3-P4.
            const double l2 = Length(p[3] - p[2]);
            for (int k = 1; k <= steps; ++k)
                ExpectNear(out[steps + k - 1], HermiteBasis(p[2], p[3], atP2, m[3], l2, double(k) / steps), 1e-5);
        }
        // The state has moved one segment on: the tangent at P2 starts the next span,
        // the directions and lengths are those of P1-P2 .. P3-P4.
        EXPECT_NEAR(s.Tangent[0], atP2.x, 1e-6);
        EXPECT_NEAR(s.Tangent[1], atP2.y, 1e-6);
        EXPECT_NEAR(s.Tangent[2], atP2.z, 1e-6);
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_NEAR(s.DirX[slot], m[slot + 1].x, 1e-6) << slot;
            EXPECT_NEAR(s.DirY[slot], m[slot + 1].y, 1e-6) << slot;
            EXPECT_NEAR(s.DirZ[slot], m[slot + 1].z, 1e-6) << slot;
        }
        EXPECT_NEAR(s.SegLength[1], Length(p[3] - p[2]), 1e-6);
        EXPECT_NEAR(s.SegLength[2], Length(p[4] - p[3]), 1e-6);
    }
}

TEST(CurvePointsTest, AkimaTangentCases) {
    struct Case {
        const char* name;
        std::array<TVectorRecord, 5> pts;
        float tx, ty;
    } cases[] = {
        {"one straight line: its direction", {P(0, 0), P(1, 0), P(2, 0), P(3, 0), P(4, 0)}, 1, 0},
        {"straight on the left: the left direction", {P(0, 0), P(1, 0), P(2, 0), P(3, 1), P(3, 2)}, 1, 0},
        {"straight on the right: the right direction", {P(1, -1), P(1, 0), P(2, 0), P(3, 0), P(4, 0)}, 1, 0},
        {"both weights vanish at a corner: the mean", {P(0, 0), P(1, 0), P(2, 0), P(2, 1), P(2, 2)}, 0.5f, 0.5f},
        // m = (1, 0), (r, r), (0, 1), (1, 0) with r = 1/sqrt 2; x: (r) / (1 + 1 - r),
        // y: (r + r) / (1 + r).
        {"general weights", {P(0, 0), P(1, 0), P(2, 1), P(2, 2), P(3, 2)}, 0.5469181f, 0.8284271f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        THermiteState2D s{};
        for (int i = 0; i < 5; ++i) s.Pts[i] = c.pts[i];
        s.Steps = 4;
        TVectorRecord out[8];
        HermiteSegment2D(s, out, kHermiteStart, 0, false);
        HermiteSegment2D(s, out, kHermiteAdvance, 0, false);
        EXPECT_NEAR(s.NextTangent[0], c.tx, 1e-6);
        EXPECT_NEAR(s.NextTangent[1], c.ty, 1e-6);
    }
}

// The 2D curve is the 3D one in the plane: same x and y, Op 10 and the given Z.
TEST(CurvePointsTest, PlaneCurveMatchesTheSpaceCurveInThePlane) {
    const std::array<TVectorRecord, 5> flat = {P(0, 0), P(3, 1), P(4, 4), P(2, 6), P(-1, 6)};
    THermiteState3D s3{};
    THermiteState2D s2{};
    for (int i = 0; i < 5; ++i) s3.Pts[i] = s2.Pts[i] = flat[i];
    s3.Steps = s2.Steps = 6;
    TVectorRecord out3[12], out2[12];
    HermiteSegment3D(s3, out3, kHermiteStart, false);
    HermiteSegment2D(s2, out2, kHermiteStart, -7.5f, false);
    HermiteSegment3D(s3, out3, kHermiteAdvance, true);
    HermiteSegment2D(s2, out2, kHermiteAdvance, -7.5f, true);
    ASSERT_EQ(int(s2.Count), 12);
    ASSERT_EQ(int(s3.Count), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_FLOAT_EQ(out2[i].X, out3[i].X) << i;
        EXPECT_FLOAT_EQ(out2[i].Y, out3[i].Y) << i;
        EXPECT_EQ(float(out2[i].Z), -7.5f) << i;
        EXPECT_EQ(out2[i].Op, op::Point) << i;
    }
    EXPECT_NEAR(out2[5].X, 4, 1e-5);  // the spans end on P2 and P3
    EXPECT_NEAR(out2[5].Y, 4, 1e-5);
    EXPECT_NEAR(out2[11].X, 2, 1e-5);
    EXPECT_NEAR(out2[11].Y, 6, 1e-5);
}

// Repeated points make zero-length segments; the curve stays finite and still reaches
// its points.
TEST(CurvePointsTest, RepeatedPointsGiveFinitePoints) {
    const std::array<TVectorRecord, 5> pts = {P(0, 0), P(1, 1), P(1, 1), P(2, 0), P(2, 0)};
    THermiteState2D s2{};
    THermiteState3D s3{};
    for (int i = 0; i < 5; ++i) s2.Pts[i] = s3.Pts[i] = pts[i];
    s2.Steps = s3.Steps = 5;
    TVectorRecord out2[10], out3[10];
    HermiteSegment2D(s2, out2, kHermiteStart, 0, false);
    HermiteSegment3D(s3, out3, kHermiteStart, false);
    HermiteSegment2D(s2, out2, kHermiteAdvance, 0, true);
    HermiteSegment3D(s3, out3, kHermiteAdvance, true);
    ASSERT_EQ(int(s2.Count), 10);
    ASSERT_EQ(int(s3.Count), 10);
    for (const TVectorRecord* out : {out2, out3}) {
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE(std::isfinite(out[i].X) && std::isfinite(out[i].Y) && std::isfinite(out[i].Z)) << i;
        for (int i = 0; i < 5; ++i) {  // the zero-length span P1-P2 stays on its point
            EXPECT_NEAR(out[i].X, 1, 1e-4) << i;
            EXPECT_NEAR(out[i].Y, 1, 1e-4) << i;
        }
        EXPECT_NEAR(out[9].X, 2, 1e-5);  // and the next span still reaches P3
        EXPECT_NEAR(out[9].Y, 0, 1e-5);
    }
}

TEST(CurvePointsTest, OtherPhasesWriteNothing) {
    THermiteState3D s = WindowState3D(4);
    HermiteSegment3D(s, nullptr, 3, true);
    EXPECT_EQ(int(s.Count), 0);
    HermiteSegment3D(s, nullptr, 6, true);
    EXPECT_EQ(int(s.Count), 0);
}

// ---- Phantom points ---------------------------------------------------------------------

TEST(CurvePointsTest, PhantomPointsBeyondTheEnds) {
    struct Case {
        const char* name;
        TVectorRecord a, m, c;
        V3 before, after;
    } cases[] = {
        // On a line through evenly spaced points the controls sit at 0, 1/4, 3/4 and 1 of
        // a-c, B(0.1) at 0.082 of it: the line goes on by 0.082 (c - a) at either end.
        {"evenly spaced on a line", P(1, 1, 1), P(2, 3, 4), P(3, 5, 7), {0.836, 0.672, 0.508}, {3.164, 5.328, 7.492}},
        // Controls (0,0,0), (0.5,1,1), (1.5,1,3), (2,0,4); B(0.1) = (0.164, 0.27, 0.328),
        // B(0.9) = (1.836, 0.27, 3.672).
        {"bent", P(0, 0, 0), P(1, 1, 2), P(2, 0, 4), {-0.164, -0.27, -0.328}, {2.164, -0.27, 4.328}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVectorRecord before{}, after{};
        BezierPoints3D(c.a, c.m, c.c, before, true);
        BezierPoints3D(c.a, c.m, c.c, after, false);
        ExpectNear(before, c.before, 1e-6);
        ExpectNear(after, c.after, 1e-6);
        EXPECT_EQ(before.Op, op::Point);
        EXPECT_EQ(after.Op, op::Point);
    }
}

// ---- Smooth polylines ---------------------------------------------------------------------

std::vector<TVectorRecord> Smooth(const std::vector<TVectorRecord>& pts, int16_t steps) {
    const int most = 1 + std::max<int>(0, int(pts.size()) - 1) * std::min<int>(std::max<int>(steps, 0), 80);
    std::vector<TVectorRecord> out(most + 1, TVectorRecord{77, 0, 0, 0});
    int32_t count = -1;
    SmoothPolyline3D(pts.data(), int32_t(pts.size()), steps, out.data(), count);
    EXPECT_EQ(out[std::max(count, 0)].Op, 77) << "wrote past its count";
    out.resize(std::max(count, 0));
    return out;
}

TEST(CurvePointsTest, SmoothPolylineCounts) {
    const std::vector<TVectorRecord> five = {P(0, 0, 0), P(5, 2, 1), P(9, 9, 1), P(4, 12, 0), P(0, 10, -2)};
    struct Case {
        const char* name;
        size_t n;
        int16_t steps;
        size_t records;
    } cases[] = {
        {"no point", 0, 10, 0},
        {"one point: its copy", 1, 10, 1},
        {"two points: only the first", 2, 10, 1},
        {"three points, 10 steps", 3, 10, 21},
        {"four points", 4, 10, 31},
        {"five points, 7 steps", 5, 7, 29},
        {"steps above 80 count as 80", 3, 200, 161},
        {"no steps: only the first point", 5, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TVectorRecord> in(five.begin(), five.begin() + c.n);
        const auto out = Smooth(in, c.steps);
        ASSERT_EQ(out.size(), c.records);
        if (c.n == 0) continue;
        EXPECT_EQ(std::memcmp(&out[0], &in[0], sizeof(TVectorRecord)), 0) << "the first record copies the first point";
        const int per = c.records > 1 ? int(c.records - 1) / int(c.n - 1) : 0;
        for (size_t i = 1; i < out.size(); ++i) EXPECT_EQ(out[i].Op, op::Point3D) << i;
        for (size_t k = 1; per > 0 && k < c.n; ++k) ExpectNear(out[k * per], Of(in[k]), 1e-5);
    }
}

// Evenly spaced points on a line: every tangent is the line's direction, so the curve
// is the line itself with the points evenly spaced.
TEST(CurvePointsTest, SmoothPolylineOfALineIsTheLine) {
    std::vector<TVectorRecord> in;
    for (int i = 0; i < 6; ++i) in.push_back(P(1 + 2.0f * i, -1 + 1.0f * i, 3 - 2.0f * i));
    const auto out = Smooth(in, 8);
    ASSERT_EQ(out.size(), 41u);
    for (size_t j = 0; j < out.size(); ++j) {
        const double u = j / 8.0;
        ExpectNear(out[j], {1 + 2 * u, -1 + u, 3 - 2 * u}, 2e-5);
    }
}

// A curve through six points in space against the same construction done at once:
// phantom points at both ends, Akima tangents at the inner points, Hermite spans.
TEST(CurvePointsTest, SmoothPolylineMatchesAWholeCurveReference) {
    const std::vector<TVectorRecord> in = {P(0, 0, 0), P(4, 1, 1), P(6, 5, 1), P(3, 8, 2), P(-1, 7, 4), P(-2, 3, 3)};
    const int16_t steps = 12;
    const auto out = Smooth(in, steps);
    ASSERT_EQ(out.size(), 1u + 5 * steps);

    const size_t n = in.size();
    std::vector<V3> p(n + 2);  // phantom, the points, phantom
    for (size_t i = 0; i < n; ++i) p[i + 1] = Of(in[i]);
    TVectorRecord before{}, after{};
    BezierPoints3D(in[0], in[1], in[2], before, true);
    BezierPoints3D(in[n - 3], in[n - 2], in[n - 1], after, false);
    p[0] = Of(before);
    p[n + 1] = Of(after);
    std::vector<V3> m(n + 1);  // directions of the segments p[i] - p[i + 1]
    for (size_t i = 0; i <= n; ++i) m[i] = Unit(p[i + 1] - p[i]);
    std::vector<V3> tangent(n + 2);  // at p[i]
    tangent[1] = m[0];
    tangent[n] = m[n];
    for (size_t i = 2; i < n; ++i) tangent[i] = Akima(m[i - 2], m[i - 1], m[i], m[i + 1]);

    for (size_t span = 1; span < n; ++span) {
        const double l = Length(p[span + 1] - p[span]);
        for (int k = 1; k <= steps; ++k) {
            SCOPED_TRACE(testing::Message() << "span " << span << " step " << k);
            const V3 want = HermiteBasis(p[span], p[span + 1], tangent[span], tangent[span + 1], l, double(k) / steps);
            ExpectNear(out[(span - 1) * steps + k], want, 5e-5);
        }
    }
}

}  // namespace
}  // namespace zevo
