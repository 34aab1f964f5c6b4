/*
 * Computes plane geometry on drawing records: distances and coincidence, sides and corners,
 * crossings, arcs, rotations, a tool's width at its depth and the change of a value over a
 * triangle. Inputs are 32-bit floats, the sums run in long double and results are rounded back to
 * float, and nothing is remembered between calls. The arc functions build on each other: three
 * points give centre and radius, AngleOnCircle turns points into angles, and start angle plus
 * signed sweep describe the arc, positive being anticlockwise with y up. Arc and rotation angles
 * are in radians.
 */
#include "core/Geometry.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "core/MainWindow.h"
#include "core/NamedBitmaps.h"
#include "core/ShortString.h"

namespace zevo {

namespace {

// Extended precision for every computation; a value the routines store on the way goes
// through Stored() and is a 32-bit float from then on.
using Ext = long double;

constexpr Ext kPi = std::numbers::pi_v<Ext>;
constexpr Ext kTwoPi = 2 * kPi;
constexpr Ext kOneDegree = kPi / 180;

// Where a value is rounded matters: everything computed from it afterwards sees the float, so
// adding or dropping a call shifts later results in their last digits.
inline float Stored(Ext v) { return static_cast<float>(v); }

inline Ext Hypot2(Ext dx, Ext dy) { return std::sqrt(dx * dx + dy * dy); }

inline Ext Distance(const TVectorRecord& a, const TVectorRecord& b) {
    return Hypot2(Ext(a.X) - b.X, Ext(a.Y) - b.Y);
}

// (x2 - x1)(y3 - y1) - (y2 - y1)(x3 - x1).
inline Ext Cross(Ext x1, Ext y1, Ext x2, Ext y2, Ext x3, Ext y3) {
    return (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1);
}

// One normalisation step of a sweep: above 2 pi it loses 2 pi, below -2 pi it gains 2 pi.
inline Ext NormaliseSweep(Ext sweep) {
    // One step is enough because both angles come from AngleOnCircle and lie in 0 to 2 pi, so
    // their difference plus or minus 2 pi stays within 4 pi. Exactly 2 pi is kept, which leaves a
    // full circle a full circle.
    if (sweep > kTwoPi) return sweep - kTwoPi;
    if (sweep < -kTwoPi) return sweep + kTwoPi;
    return sweep;
}

// y + 0.001 stored as a float. Where the float cannot hold the small step (|y| beyond
// some 16000) the next float above is taken, so that the raising loops always end.
inline float RaisedY(float y) {
    float raised = Stored(Ext(y) + Ext(0.001));
    // At y = 40000 neighbouring floats are about 0.0039 apart, so adding 0.001 rounds back to y
    // and a loop waiting for a change would spin for ever.
    if (raised == y) raised = std::nextafter(y, HUGE_VALF);
    return raised;
}

inline TVectorRecord PointRecord(float x, float y) {
    TVectorRecord r{};
    r.Op = op::Point;
    r.X = x;
    r.Y = y;
    return r;
}

}  // namespace

// ---- Distances and coincidence ----------------------------------------------------

float PointDistance2D(const TVectorRecord& a, const TVectorRecord& b) { return Stored(Distance(a, b)); }

float PointDistance2D(float ax, float ay, float bx, float by) { return Stored(Hypot2(Ext(ax) - bx, Ext(ay) - by)); }

float PointDistance3D(const TVectorRecord& a, const TVectorRecord& b) {
    Ext dx = Ext(a.X) - b.X, dy = Ext(a.Y) - b.Y, dz = Ext(a.Z) - b.Z;
    return Stored(std::sqrt(dx * dx + dy * dy + dz * dz));
}

bool SamePoint2D(const TVectorRecord& a, const TVectorRecord& b) { return Distance(a, b) < Ext(0.001); }

bool SamePointBox(const TVectorRecord& a, const TVectorRecord& b) {
    return std::fabs(Ext(a.X) - b.X) < Ext(0.001) && std::fabs(Ext(a.Y) - b.Y) < Ext(0.001);
}

// The circle record carries its radius in Z. The result has no sign, so a point 2 inside and a
// point 2 outside both give 2.
float DistanceFromCircle(const TVectorRecord& p, const TVectorRecord& circle) {
    return Stored(std::fabs(Ext(circle.Z) - Distance(p, circle)));
}

// Only Op, X and Y are written; the other fields of out keep what they held. Since X and Y are
// computed separately, out may be the same record as a or b.
void MidPointRecord(const TVectorRecord& a, const TVectorRecord& b, TVectorRecord& out) {
    out.Op = op::Point;
    out.X = Stored((Ext(a.X) + b.X) / 2);
    out.Y = Stored((Ext(a.Y) + b.Y) / 2);
}

// The distance is measured along an axis, not at right angles to the line: along y for flat lines,
// along x for steep ones, which keeps the divisor the larger difference. For a line (0,0) to
// (10,10) and p (5,7) the result is 2, where the perpendicular distance would be 1.41.
float AxisDistanceFromLine(const TVectorRecord& a, const TVectorRecord& p, const TVectorRecord& b) {
    Ext dx = Ext(b.X) - a.X, dy = Ext(b.Y) - a.Y;
    if (std::fabs(dx) >= std::fabs(dy)) {
        if (dx == 0) return 0.0f;  // then dy is 0 too
        return Stored(std::fabs(a.Y + (Ext(p.X) - a.X) / dx * dy - p.Y));
    }
    return Stored(std::fabs(a.X + dx / dy * (Ext(p.Y) - a.Y) - p.X));
}

// Compares the sizes of the offsets from a, so the side of a on which p lies plays no part. The
// comparison is strict: a span with no extent in x or y gives false.
bool IsWithinSpan(const TVectorRecord& a, const TVectorRecord& p, const TVectorRecord& b) {
    return std::fabs(Ext(p.X) - a.X) < std::fabs(Ext(b.X) - a.X) && std::fabs(Ext(p.Y) - a.Y) < std::fabs(Ext(b.Y) - a.Y);
}

bool IsCircleInside(const TVectorRecord& outer, const TVectorRecord& inner) {
    Ext r1 = outer.Z, r2 = inner.Z;
    if (std::fabs(r1 - r2) <= Ext(0.001) || r1 <= Ext(0.001)) return false;
    // The centres may be apart by less than a fifth of the difference in radius, so the circles
    // must be nearly concentric: radii 10 and 5 allow less than 1. A larger inner circle makes the
    // right side negative and fails.
    return Distance(outer, inner) / Ext(0.2) < r1 - r2;
}

// ---- Turns and sides ------------------------------------------------------------------

bool IsLeftOfLine(float x1, float y1, float x2, float y2, float x3, float y3) {
    // Zero counts as true here, so a point on the line belongs to this test and not to
    // IsRightOfLine. For the line (0,0) to (10,0), the point (5,-1) gives -10 and true, (5,1)
    // gives 10 and false.
    return Cross(x1, y1, x2, y2, x3, y3) <= 0;
}

bool IsRightOfLine(float x1, float y1, float x2, float y2, float x3, float y3) {
    return Cross(x1, y1, x2, y2, x3, y3) > 0;
}

// ---- Corners ---------------------------------------------------------------------------

float ChordFactor(float angleDegrees) {
    // Gives the squared length of the sum of two unit vectors whose directions differ by the
    // angle, the quantity IsSmoothCorner compares with its limit. 0 degrees gives 4, 60 gives 3,
    // 90 gives 2 and 180 gives 0.
    Ext s = std::sin((kPi - angleDegrees * kPi / 180) / 2);
    return Stored(4 * s * s);
}

// Adds the unit directions of the two sides and compares the squared length with limit, which
// avoids computing an angle. A sharper turn makes the sum shorter, so with limit 3 (60 degrees
// from ChordFactor) a turn of 90 gives 2 and true, and a turn of 30 gives 3.73 and false.
bool IsSmoothCorner(const TVectorRecord& prev, const TVectorRecord& p, const TVectorRecord& next, float limit) {
    Ext g = Distance(prev, p);
    Ext h = Distance(p, next);
    // Has to come before the ratio and the unit vectors, which divide by both lengths.
    if (g <= 0 || h <= 0) return false;
    // When one side is more than ten times as long as the other, the answer is true whatever the
    // angle.
    if (std::fmax(g / h, h / g) > 10) return true;
    Ext sx = (Ext(p.X) - prev.X) / g + (Ext(next.X) - p.X) / h;
    Ext sy = (Ext(p.Y) - prev.Y) / g + (Ext(next.Y) - p.Y) / h;
    return sx * sx + sy * sy < limit;
}

// ---- Lines and segments -------------------------------------------------------------------

namespace {

// The crossing parameters of p1 + t (p2 - p1) with p3 + s (p4 - p3); false when den is 0.
struct Crossing {
    // t is the place on the first line and u the place on the second, 0 at its first point and 1
    // at its second. The direction a is kept so that callers can form the point p1 + t a.
    Ext ax, ay, t, u;
};

// Solves t a + u b = w by Cramer's rule. For (0,0)-(10,0) and (4,-2)-(4,2), den is 40, t is 16/40
// = 0.4 and u is 20/40 = 0.5, so the lines cross at (4,0).
bool CrossLines(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, Crossing& c) {
    Ext ax = Ext(x2) - x1, ay = Ext(y2) - y1;  // a = p2 - p1
    Ext bx = Ext(x3) - x4, by = Ext(y3) - y4;  // b = p3 - p4
    Ext wx = Ext(x3) - x1, wy = Ext(y3) - y1;  // w = p3 - p1
    Ext den = ay * bx - ax * by;
    // Only an exact zero counts as parallel, which includes lines lying on each other and a line
    // whose two points coincide. Nearly parallel lines pass and can cross very far away.
    if (den == 0) return false;
    c.ax = ax;
    c.ay = ay;
    c.t = (wy * bx - wx * by) / den;
    c.u = (wx * ay - wy * ax) / den;
    return true;
}

}  // namespace

// Both segments include their end points, so segments that merely touch do intersect. On false x
// and y are left as they were.
bool SegmentIntersection(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                         float& x, float& y) {
    Crossing c;
    if (!CrossLines(x1, y1, x2, y2, x3, y3, x4, y4, c)) return false;
    if (c.t < 0 || c.t > 1) return false;
    if (c.u < 0 || c.u > 1) return false;
    x = Stored(x1 + c.t * c.ax);
    y = Stored(y1 + c.t * c.ay);
    return true;
}

// Both lines are taken as endless, so t and u are not checked. On false x and y are untouched;
// InterpolateTriangleRow relies on this by presetting them.
bool LineIntersection(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      float& x, float& y) {
    Crossing c;
    if (!CrossLines(x1, y1, x2, y2, x3, y3, x4, y4, c)) return false;
    x = Stored(x1 + c.t * c.ax);
    y = Stored(y1 + c.t * c.ay);
    return true;
}

void PerpendicularVector(float& dx, float& dy, float x1, float y1, float x2, float y2, float length) {
    Ext vx = Ext(x2) - x1, vy = Ext(y2) - y1;
    if (vx == 0 && vy == 0) {
        dx = 0.0f;
        dy = 0.0f;
        return;
    }
    Ext n = Hypot2(vx, vy);
    // The direction is turned by +90 degrees, (vx, vy) to (-vy, vx), and scaled to length. From
    // (0,0) to (3,4) with length 10 this gives (-8, 6); a negative length points to the other
    // side.
    dx = Stored(length * -vy / n);
    dy = Stored(length * vx / n);
}

// squaredDistance is written only when inside becomes true, so callers must test inside first. For
// a (0,0), b (10,0) and the point (3,4), t is 0.3, the foot is (3,0) and the result is 16.
void SegmentFootDistance(const TVectorRecord& a, const TVectorRecord& b, float px, float py, float& squaredDistance,
                         bool& inside) {
    inside = false;
    Ext vx = Ext(b.X) - a.X, vy = Ext(b.Y) - a.Y;
    if (vx == 0 && vy == 0) return;
    Ext t = ((Ext(px) - a.X) * vx + (Ext(py) - a.Y) * vy) / (vx * vx + vy * vy);
    if (t < 0 || t > 1) return;
    Ext fx = a.X + t * vx - px, fy = a.Y + t * vy - py;
    squaredDistance = Stored(fx * fx + fy * fy);
    inside = true;
}

bool NearestPointOnSegment(const TVectorRecord& a, const TVectorRecord& b, float px, float py, float& x, float& y) {
    Ext vx = Ext(b.X) - a.X, vy = Ext(b.Y) - a.Y;
    if (vx == 0 && vy == 0) return false;
    // t is the foot's place along the segment, 0 at a and 1 at b. Beyond either end the end point
    // itself is returned, unlike SegmentFootDistance, which reports nothing there.
    Ext t = ((Ext(px) - a.X) * vx + (Ext(py) - a.Y) * vy) / (vx * vx + vy * vy);
    if (t > 1) {
        x = b.X;
        y = b.Y;
    } else if (t < 0) {
        x = a.X;
        y = a.Y;
    } else {
        x = Stored(a.X + t * vx);
        y = Stored(a.Y + t * vy);
    }
    return true;
}

// ---- Circles and arcs -----------------------------------------------------------------------

void AngleOnCircle(float& angle, float px, float py, float cx, float cy, float radius) {
    // f is the cosine of the angle, and the arc tangent below turns it into an arc cosine between
    // 0 and pi. Rounding can push f slightly past 1 or -1, where the root would fail, so those
    // cases get fixed angles.
    const double f = static_cast<double>((Ext(px) - cx) / radius);
    if (std::fabs(f) < 1) {
        Ext fe = f;
        angle = Stored(kPi / 2 - std::atan(fe / std::sqrt(1 - fe * fe)));
    } else if (f <= -1) {
        angle = Stored(kPi);
    } else {
        angle = 0.0f;  // f >= 1, and 0 / 0 of a zero radius at the centre
    }
    // The cosine is the same above and below the centre, so lower points are mirrored. On radius 5
    // about (0,0), the point (3,-4) has f = 0.6, first angle 0.927 and final angle 5.356.
    if (py < cy) angle = Stored(kTwoPi - angle);
}

void CircleFromThreePoints(const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3,
                           TVectorRecord& circle) {
    // The working copy takes any raising of y, so the caller's p1 stays as it is.
    TVectorRecord q = p1;
    double d2x = double(p2.X) - q.X, d3x = double(p3.X) - q.X;
    double d2y = double(p2.Y) - q.Y, d3y = double(p3.Y) - q.Y;
    // The slopes below divide by d2y and d3y, so p1 must not be level with p2 or p3. Raising it
    // can make it level with the other point, hence the loop; the circle shifts slightly in
    // return.
    while (d2y == 0 || d3y == 0) {
        q.Y = RaisedY(q.Y);
        d2y = double(p2.Y) - q.Y;
        d3y = double(p3.Y) - q.Y;
    }
    const Ext s2 = Ext(d2x) / d2y, s3 = Ext(d3x) / d3y;
    // Equal inverse slopes from p1 mean that the three points lie on one line and no centre
    // exists. The result is marked by op::Empty and kCollinearRadius.
    if (s2 == s3) {
        circle.Op = op::Empty;
        circle.X = 0.0f;
        circle.Y = 0.0f;
        circle.Z = kCollinearRadius;
        return;
    }
    const Ext m2 = q.X + Ext(d2x) / 2, m3 = q.X + Ext(d3x) / 2;
    // The centre is where the perpendicular bisectors of p1-p2 and p1-p3 meet. Each passes through
    // the middle of its chord with slope -s2 or -s3; setting the two equal gives cx, and the first
    // one then gives cy.
    const Ext cx = (m3 * s3 + Ext(d3y) / 2 - Ext(d2y) / 2 - m2 * s2) / (s3 - s2);
    const Ext cy = q.Y + Ext(d2y) / 2 + m2 * s2 - s2 * cx;
    circle.Op = op::Point;
    circle.X = Stored(cx);
    circle.Y = Stored(cy);
    circle.Z = Stored(Hypot2(cx - q.X, cy - q.Y));
}

// Uses the same bisectors as CircleFromThreePoints but works on the caller's p1, whose y may come
// back raised. Pass a copy if the point must not move.
void ArcThroughThreePoints(TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3, float& radius,
                           float& startAngle, float& sweep) {
    const Ext d2x = Ext(p2.X) - p1.X, d3x = Ext(p3.X) - p1.X;
    Ext d2y = Ext(p2.Y) - p1.Y, d3y = Ext(p3.Y) - p1.Y;
    while (d2y == 0 || d3y == 0) {
        p1.Y = RaisedY(p1.Y);
        d2y = Ext(p2.Y) - p1.Y;
        d3y = Ext(p3.Y) - p1.Y;
    }
    const Ext s2 = d2x / d2y, s3 = d3x / d3y;
    if (s2 == s3) {
        radius = kCollinearRadius;
        startAngle = 0.0f;
        sweep = 0.0f;
        return;
    }
    const Ext m2 = p1.X + d2x / 2, m3 = p1.X + d3x / 2;
    const Ext cx = (m3 * s3 + d3y / 2 - d2y / 2 - m2 * s2) / (s3 - s2);
    const Ext cy = p1.Y + d2y / 2 + m2 * s2 - s2 * cx;
    const Ext r = Hypot2(cx - p1.X, cy - p1.Y);
    // Beyond this radius the arc is reported as kHugeArcRadius with both angles 0, so callers must
    // look at the radius before using the sweep.
    if (r > Ext(99999.999)) {
        radius = kHugeArcRadius;
        startAngle = 0.0f;
        sweep = 0.0f;
        return;
    }
    radius = Stored(r);
    float endAngle = 0.0f;
    AngleOnCircle(startAngle, p1.X, p1.Y, Stored(cx), Stored(cy), radius);
    AngleOnCircle(endAngle, p3.X, p3.Y, Stored(cx), Stored(cy), radius);
    // The sign tells which way the path turns at p2 and so fixes the sign of the sweep. For start
    // 0 and end pi, a positive turn gives 3 pi, reduced to pi; a negative one gives -pi.
    const Ext turn = d2x * d3y - d2y * d3x;  // (p2 - p1) x (p3 - p1)
    const Ext s = turn > 0 ? Ext(endAngle) - startAngle + kTwoPi : Ext(endAngle) - startAngle - kTwoPi;
    sweep = Stored(NormaliseSweep(s));
}

void ArcAnglesWithRadius(const TVectorRecord& startPoint, const TVectorRecord& centre, const TVectorRecord& endPoint,
                         float radius, float& startAngle, float& sweep) {
    float endAngle = 0.0f;
    AngleOnCircle(startAngle, startPoint.X, startPoint.Y, centre.X, centre.Y, radius);
    AngleOnCircle(endAngle, endPoint.X, endPoint.Y, centre.X, centre.Y, radius);
    // (c - a) x (b - a) > 0: the centre lies right of the chord a-b.
    const Ext side = Cross(startPoint.X, startPoint.Y, centre.X, centre.Y, endPoint.X, endPoint.Y);
    // The arc runs the short way round: a centre right of the chord gives a negative sweep,
    // otherwise a positive one. With centre (0,0), start (1,0) and end (0,1), the sum is 5 pi / 2
    // and is reduced to pi / 2.
    const Ext s = side > 0 ? Ext(endAngle) - startAngle - kTwoPi : Ext(endAngle) - startAngle + kTwoPi;
    sweep = Stored(NormaliseSweep(s));
}

void ArcAnglesFromPoints(const TVectorRecord& startPoint, const TVectorRecord& endPoint, const TVectorRecord& centre,
                         float& radius, float& startAngle, float& sweep) {
    const Ext r = Distance(startPoint, centre);
    radius = r > Ext(99999.999) ? kHugeArcRadius : Stored(r);
    ArcAnglesWithRadius(startPoint, centre, endPoint, radius, startAngle, sweep);
}

// (x0, y0) is the start point of the arc, not its centre; the centre cancels out of the
// difference. From (5,0) with radius 5, start angle 0 and sweep pi / 2, the end is (0,5).
void ArcEndPointFrom(float& x, float& y, float x0, float y0, float radius, float startAngle, float sweep) {
    const float e = Stored(Ext(startAngle) + sweep);
    const Ext s = startAngle;
    x = Stored((std::cos(Ext(e)) - std::cos(s)) * radius + x0);
    y = Stored((std::sin(Ext(e)) - std::sin(s)) * radius + y0);
}

// angleB belongs to the known point (x0, y0) and angleA to the wanted one; swapping them steps the
// opposite way.
void ArcPointBetweenAngles(float& x, float& y, float x0, float y0, float radius, float angleB, float angleA) {
    const Ext a = angleA, b = angleB;
    x = Stored((std::cos(a) - std::cos(b)) * radius + x0);
    y = Stored((std::sin(a) - std::sin(b)) * radius + y0);
}

// Works as a lower limit: a shorter step is stretched in its own direction and a longer one is
// left alone. Length is the larger of the two axis offsets, so (0.003, 0.004) about (0,0) with
// length 0.02 becomes (0.015, 0.02).
void ClampStepLength(float& x, float& y, float cx, float cy, float length) {
    const Ext dx = Ext(x) - cx, dy = Ext(y) - cy;
    const Ext m = std::fmax(std::fabs(dx), std::fabs(dy));
    // A point on the centre has no direction to be moved in.
    if (m == 0 || !(m < length)) return;
    x = Stored(cx + dx * length / m);
    y = Stored(cy + dy * length / m);
}

void ArcFirstStepPoint(const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3, TVectorRecord& out,
                       bool fromStart) {
    TVectorRecord first = p1;  // ArcThroughThreePoints may raise its y
    float radius = 0.0f, start = 0.0f, sweep = 0.0f;
    ArcThroughThreePoints(first, p2, p3, radius, start, sweep);
    float x = 0.0f, y = 0.0f;
    if (fromStart) {
        // Going against the sweep leads away from the arc at its start; at the end, below, the
        // step goes with the sweep.
        const float angle = Stored(sweep >= 0 ? start - kOneDegree : start + kOneDegree);
        ArcPointBetweenAngles(x, y, first.X, first.Y, radius, start, angle);
        ClampStepLength(x, y, first.X, first.Y, 0.02f);
    } else {
        const float e = Stored(Ext(start) + sweep);
        const float angle = Stored(sweep >= 0 ? e + kOneDegree : e - kOneDegree);
        ArcPointBetweenAngles(x, y, p3.X, p3.Y, radius, e, angle);
        ClampStepLength(x, y, p3.X, p3.Y, 0.02f);
    }
    out.Op = op::Point;
    out.X = x;
    out.Y = y;
}

// ---- Rotation and records ---------------------------------------------------------------------

namespace {

// The polar turn of both rotations: d is stored first, its angle comes from the arc
// tangent (straight up or down when d.x is 0), the turned angle is stored too.
void TurnAbout(float& x, float& y, float cx, float cy, float angle) {
    const float dx = Stored(Ext(x) - cx), dy = Stored(Ext(y) - cy);
    x = dx;
    y = dy;
    const Ext r = Hypot2(dx, dy);
    Ext a;
    if (dx != 0) {
        a = std::atan(Ext(dy) / dx);
        // The arc tangent covers only the right half plane, so points left of the centre need
        // another pi.
        if (dx < 0) a += kPi;
    } else {
        // A point on the centre also comes here with -pi / 2, but its r is 0 and it stays on the
        // centre.
        a = dy > 0 ? kPi / 2 : -kPi / 2;
    }
    const Ext turned = Stored(a + angle);
    x = Stored(std::cos(turned) * r + cx);
    y = Stored(std::sin(turned) * r + cy);
}

}  // namespace

void RotatePointAbout(float& x, float& y, const TVectorRecord& centre, float angle) {
    TurnAbout(x, y, centre.X, centre.Y, angle);
}

void RotateVector(float& x, float& y, float angle) { TurnAbout(x, y, 0.0f, 0.0f, angle); }

void Record2DTo3D(const TVectorRecord2D& source, TVectorRecord& target) {
    // Copies raw bytes, so TVectorRecord2D must stay laid out like the start of TVectorRecord. Z
    // is cleared afterwards, so an old height in the target does not survive.
    std::memcpy(&target, &source, sizeof(TVectorRecord2D));
    target.Z = 0.0f;
}

void CopyRecord2D(const TVectorRecord2D& source, TVectorRecord2D& target) {
    std::memcpy(&target, &source, sizeof(TVectorRecord2D));
}

// ---- Scalars -----------------------------------------------------------------------------------

float Tangent(float x) {
    if (x == 0) return 0.0f;
    return Stored(std::sin(Ext(x)) / std::cos(Ext(x)));
}

float ArcSine(float x) {
    // At 1 and -1 the root in the formula below is 0 and would be divided by; values beyond, often
    // from rounding, are taken as the limits.
    if (x >= 1) return Stored(kPi / 2);
    if (x <= -1) return Stored(-kPi / 2);
    const Ext v = x;
    return Stored(std::atan(v / std::sqrt(1 - v * v)));
}

float ArcSine2(float x) {
    const Ext v = std::fmax(Ext(-1), std::fmin(Ext(1), Ext(x)));
    return Stored(std::asin(v));
}

void RoundToDecimals(float& value, int kind) {
    Ext f = 1;
    switch (kind) {
        case 1: f = 10; break;
        case 2: f = 100; break;
        case 3: f = 1000; break;
        case 4: f = 10000; break;
        case 5: f = 100000; break;
        default: break;
    }
    // Halves go to the even neighbour in the default rounding mode: 0.125 with kind 2 becomes
    // 12.5, then 12, then 0.12. A kind outside 1 to 5 rounds to whole numbers.
    value = Stored(std::nearbyint(value * f) / f);
}

float InverseSlope(const TVectorRecord& a, const TVectorRecord& b) {
    const Ext dy = Ext(b.Y) - a.Y;
    // A nearly level line gives 0, the same as a vertical one, so one result of 0 does not tell
    // them apart.
    if (std::fabs(dy) < Ext(0.0001)) return 0.0f;
    return Stored((Ext(b.X) - a.X) / dy);
}

// Gives the value at c on the line through a and b, also beyond either end. The distances have no
// sign, so the longer axis of c - a decides the side: with 10 at (0,0) and 20 at (10,0), the point
// (-5,0) has ratio 0.5 on the opposite side and gets 5.
float InterpolateAlong(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c, float va, float vb) {
    const Ext cax = Ext(c.X) - a.X, cay = Ext(c.Y) - a.Y;
    Ext along, towardB;
    if (std::fabs(cax) > std::fabs(cay)) {
        along = cax;
        towardB = Ext(b.X) - a.X;
    } else {
        along = cay;
        towardB = Ext(b.Y) - a.Y;
    }
    const bool opposite = (along > 0 && towardB < 0) || (along < 0 && towardB > 0);
    const Ext ab = Distance(a, b);
    if (ab == 0) return va;  // no line to measure along
    const Ext ratio = Distance(a, c) / ab;
    return Stored(opposite ? va + ratio * (Ext(va) - vb) : va + ratio * (Ext(vb) - va));
}

// ---- Tool and triangle ---------------------------------------------------------------------------

float GetToolCutWidth(TToolRecord& tool) {
    tool.RadiusClamped = 0;
    if (tool.FEt < 0) tool.FEt = 0.0f;
    const Ext depth = tool.FEt, tip = tool.FrS, corner = tool.FrK, flank = tool.FWi, cutRadius = tool.SnR;
    Ext w = tip;
    Ext h = 0;

    if (corner > 0) {
        const Ext s = (cutRadius - tip) / corner;
        const Ext phi = (90 - flank) * kOneDegree;
        // The rounding ends where it meets the flank smoothly, at phi, or earlier where the width
        // reaches cutRadius. The limits on s keep the arc sine defined.
        const Ext theta = s >= 1 ? phi : std::fmin(std::asin(std::fmax(s, Ext(0))), phi);
        const Ext c = (1 - std::cos(theta)) * corner;  // height of the rounded part
        if (c > depth) {
            // The depth ends inside the rounding.
            const Ext k = corner - depth;
            w = std::sqrt(corner * corner - k * k) + tip;
            return Stored(std::fmin(w, cutRadius));
        }
        w = std::sin(theta) * corner + tip;
        h = c;
    }
    if (flank > 0) w += std::tan(flank * kOneDegree) * (depth - h);
    if (w > cutRadius) {
        w = cutRadius;
        tool.RadiusClamped = 1;
    }
    return Stored(w);
}

// Gives the change of the value across the rectangle's width and height, treating the triangle as
// a tilted plane. For values 0, 10 and 20 at (0,0), (10,0) and (0,10) and a rectangle from 0 to 2
// both ways, dxValue is 2 and dyValue is 4. Unless ok is true, neither is written.
void InterpolateTriangleRow(const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3, float value1,
                            float value2, float value3, const TWorldRect& rect, float& dxValue, float& dyValue,
                            bool& ok) {
    ok = false;

    // Stage 1: a triangle with two coinciding corners or three corners on one line has
    // no gradient.
    if (SamePointBox(p1, p2) || SamePointBox(p1, p3) || SamePointBox(p2, p3)) return;
    const float slope13 = InverseSlope(p1, p3);
    // Both comparisons are needed because InverseSlope gives 0 for level and vertical sides alike.
    // With corners (0,0), (0,10) and (10,0) two sides give 0, and only the third, at -1, shows a
    // real triangle.
    if (std::fabs(Ext(slope13) - InverseSlope(p1, p2)) < Ext(0.001) &&
        std::fabs(Ext(InverseSlope(p2, p3)) - slope13) < Ext(0.001))
        return;

    // Stage 2: L the leftmost corner, M and N the others in a fixed order.
    TVectorRecord L{}, M{}, N{};
    float vL = 0.0f, vM = 0.0f, vN = 0.0f;
    auto order = [&](const TVectorRecord& l, float vl, const TVectorRecord& m, float vm, const TVectorRecord& n,
                     float vn) {
        L = l;
        M = m;
        N = n;
        vL = vl;
        vM = vm;
        vN = vn;
    };
    if (p1.X < p2.X && p1.X < p3.X)
        order(p1, value1, p2, value2, p3, value3);
    else if (p3.X <= p1.X && p1.X < p2.X)
        order(p3, value3, p1, value1, p2, value2);
    else if (p1.X >= p2.X && p2.X < p3.X)
        order(p2, value2, p1, value1, p3, value3);
    else
        order(p3, value3, p1, value1, p2, value2);
    const float rectMinX = rect.X1, rectMinY = rect.Y1, rectMaxX = rect.X2, rectMaxY = rect.Y2;
    // A triangle starting at or beyond the right edge is skipped. This must precede the swap,
    // after which L may no longer be the leftmost corner.
    if (!(L.X < rectMaxX)) return;
    // With M and N level, the horizontal line through L would not meet M-N. After the swap the new
    // M and N differ in height, so Q exists.
    if (std::fabs(Ext(M.Y) - N.Y) < Ext(0.01)) {
        std::swap(L, M);
        std::swap(vL, vM);
    }

    // Stage 3: Q where the horizontal line through L meets the line M-N.
    float qx = L.X, qy = L.Y;
    // The return value can be ignored because qx and qy start at L: without a crossing Q equals L,
    // and InterpolateAlong then returns vL.
    LineIntersection(L.X, L.Y, L.X + 1.0f, L.Y, M.X, M.Y, N.X, N.Y, qx, qy);
    const TVectorRecord Q = PointRecord(qx, qy);
    const float vQ = InterpolateAlong(M, N, Q, vM, vN);

    // Stage 4: the vertical change, on the vertical through N or through M.
    float vTop, vBottom;
    // With M level with L, the vertical through M would have no length between M and S to measure
    // on, so the one through N is used.
    if (std::fabs(Ext(M.Y) - L.Y) < Ext(0.02)) {
        const Ext mlx = Ext(M.X) - L.X;
        const float sy = mlx != 0 ? Stored(L.Y + (Ext(M.Y) - L.Y) / mlx * (Ext(N.X) - L.X)) : L.Y;
        const TVectorRecord S = PointRecord(N.X, sy);
        const float vS = InterpolateAlong(L, Q, S, vL, vQ);
        vTop = InterpolateAlong(N, S, PointRecord(N.X, rectMaxY), vN, vS);
        vBottom = InterpolateAlong(N, S, PointRecord(N.X, rectMinY), vN, vS);
    } else {
        const TVectorRecord S = PointRecord(M.X, L.Y);
        const float vS = InterpolateAlong(L, Q, S, vL, vQ);
        vTop = InterpolateAlong(M, S, PointRecord(M.X, rectMaxY), vM, vS);
        vBottom = InterpolateAlong(M, S, PointRecord(M.X, rectMinY), vM, vS);
    }

    // Stage 5: the horizontal change along the line through L and Q.
    const float vLeft = InterpolateAlong(L, Q, PointRecord(rectMinX, L.Y), vL, vQ);
    const float vRight = InterpolateAlong(L, Q, PointRecord(rectMaxX, L.Y), vL, vQ);

    dxValue = Stored(Ext(vRight) - vLeft);
    dyValue = Stored(Ext(vTop) - vBottom);
    ok = true;
}

// ---- Window marks and caption -------------------------------------------------------------------

void DrawMarkF2(int16_t x) { DrawBitmapResource(x + 3, 43, 5, 5, "MarkF2", platform::SRCCOPY); }

void SetWindowCaptionText(const std::string& text) { SetWindowCaption(CutTo255(text)); }

}  // namespace zevo
