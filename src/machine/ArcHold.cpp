/*
 * Replaces runs of points by arcs where a circle fits within the tolerance, and by straights
 * elsewhere. ArcHoldAddPoint collects points of equal Z in TArcHold's buffer and tests after each
 * one whether the run still fits a single arc. When it no longer does, the points before the
 * newest go out through the Arc or Straight callback, and the last two points begin the next run.
 * Buffer[0] is a point already sent, so output always begins at Buffer[1]. ArcHoldFlush must be
 * called at the end, or the held points are not sent.
 */
#include "machine/ArcHold.h"

#include <cmath>

#include "core/Geometry.h"
#include "machine/MachineDispatcher.h"
#include "toolpath/ArcFitting.h"

namespace zevo {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Op 0 is neither 11 nor 12, so ArcHoldAddPoint sends what it holds and empties the buffer.
TVectorRecord Flush() { return TVectorRecord{0, 0, 0, 0}; }

void SendStraight(TArcHold& h, const TVectorRecord& p) {
    if (h.Straight) h.Straight(p);
}

// Tolerance test over the first n held points with the circle through start, middle, end.
void ToleranceTest(TArcHold& h, int n) {
    TVectorRecord c{};
    CircleFromThreePoints(h.Buffer[0], h.Middle, h.Buffer[static_cast<size_t>(n - 1)], c);
    if (n > 3) {
        for (int i = 1; i < n && h.Fits; ++i) {
            const float e = DistanceFromCircle(h.Buffer[static_cast<size_t>(i)], c);
            if (e > h.MaxDev) h.MaxDev = e;
            h.Fits = e < h.Tolerance;
        }
    }
    if (!h.Fits) return;
    // The middle of each segment is tested as well, because points can lie on the circle while the
    // chord between them cuts far inside it: at radius 10 a chord of 4 is off by about 0.2 in its
    // middle.
    for (int i = 1; i < n; ++i) {
        TVectorRecord p{};
        MidPointRecord(h.Buffer[static_cast<size_t>(i - 1)], h.Buffer[static_cast<size_t>(i)], p);
        float e = DistanceFromCircle(p, c);
        if (e > h.MaxDev) h.MaxDev = e;
        if (h.Variant == TArcHold::Kind::Vhf) e /= GetSizeClassFactor(c.Z);
        if (e >= h.Tolerance) {
            h.Fits = 0;
            return;
        }
    }
}

// Shifts Middle by 0.6 of the tolerance toward the centre, at most twice, and tests again; a shift
// that makes the largest deviation worse is taken back. With tolerance 0.01 and radius 5, f is
// 0.0012 and the shift 0.006. SendSpan finds Middle anew, so the shift serves the test only.
void Refine(TArcHold& h, int n) {
    for (int round = 0; round < 2; ++round) {
        const TVectorRecord kept = h.Middle;
        const float keptDev = h.MaxDev;
        TVectorRecord c{};
        CircleFromThreePoints(h.Buffer[0], h.Middle, h.Buffer[static_cast<size_t>(n - 1)], c);
        if (c.Z <= 0) return;
        const double f = 0.6 * h.Tolerance / c.Z;
        h.Middle.X = static_cast<float>(h.Middle.X + (c.X - h.Middle.X) * f);
        h.Middle.Y = static_cast<float>(h.Middle.Y + (c.Y - h.Middle.Y) * f);
        h.MaxDev = 0;
        h.Fits = 1;
        ToleranceTest(h, n);
        if (h.MaxDev > keptDev) {
            h.Middle = kept;
            return;
        }
    }
}

// The chord from the start to the last point but one must not shrink. On a circle it grows up to
// half a turn and then gets shorter, which ends the run there.
bool GrowthTest(TArcHold& h, int n) {
    const float d = PointDistance2D(h.Buffer[static_cast<size_t>(n - 2)], h.Buffer[0]);
    h.Fits = d >= h.LastChord;
    h.LastChord = d;
    if (h.Fits) {
        ArcHoldFindMiddle(h, n);
        h.MaxDev = 0;
        ToleranceTest(h, n);
        if (h.Variant == TArcHold::Kind::Kuhlmann) Refine(h, n);
    }
    return h.Fits != 0;
}

// Sends the first m held points as one element and resets LastChord for the next run.
void SendSpan(TArcHold& h, int m) {
    ArcHoldFindMiddle(h, m);
    const TVectorRecord& end = h.Buffer[static_cast<size_t>(m - 1)];
    ArcHoldSpanCircle(h, h.Buffer[0], h.Middle, end);
    if (h.Radius < 0.017f) {
        // A circle this small is not sent as an arc; its points go out one by one, without
        // Buffer[0].
        for (int i = 1; i < m; ++i) SendStraight(h, h.Buffer[static_cast<size_t>(i)]);
    } else if (std::fabs(h.Sweep / 0.017453292519943295) <= 1.0 || h.Radius >= 10000.0f) {
        // A sweep of at most one degree becomes a single straight to the end. Points in one line
        // come here too, since ArcHoldSpanCircle gives them a sweep of 0.
        SendStraight(h, end);
    } else if (h.Arc) {
        TArcSpan s;
        s.CentreX = h.CentreX;
        s.CentreY = h.CentreY;
        s.Radius = h.Radius;
        s.StartAngle = h.StartAngle;
        s.Sweep = h.Sweep;
        s.Direction = h.Direction;
        s.End = end;
        h.Arc(s);
    }
    h.LastChord = 0;
}

void FlushHeldPoints(TArcHold& h) {
    // A single held point has already been sent, so nothing is done for it.
    if (h.HeldCount == 2) SendStraight(h, h.Buffer[1]);
    else if (h.HeldCount >= 3) SendSpan(h, h.HeldCount);
}

void KeepLastTwo(TArcHold& h, int first) {
    // Slot 0 must be filled first: with first = 1, writing slot 1 before it would overwrite the
    // new start.
    h.Buffer[0] = h.Buffer[static_cast<size_t>(first)];
    h.Buffer[1] = h.Buffer[static_cast<size_t>(first + 1)];
    h.HeldCount = 2;
}

}  // namespace

bool IsSharpCorner(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2, float limit) {
    const double ax = double(p1.X) - p0.X, ay = double(p1.Y) - p0.Y;
    const double bx = double(p2.X) - p1.X, by = double(p2.Y) - p1.Y;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    // A repeated point has no direction and counts as no corner; this also keeps the divisions
    // below from dividing by zero.
    if (la == 0 || lb == 0) return false;
    if (la > 10 * lb || lb > 10 * la) return true;
    // The squared length of the sum of both unit vectors is 4 straight on, 2 at a right angle and
    // 0 for a full reversal, so a smaller limit accepts sharper turns.
    const double sx = ax / la + bx / lb, sy = ay / la + by / lb;
    return sx * sx + sy * sy < limit;
}

// Takes the point where the path crosses the perpendicular bisector of its chord, which works for
// unevenly spaced points. For (0,0), (2,2), (10,0) the second segment is hit at t = 0.375, giving
// (5, 1.25). A closed run, or one without a crossing, uses the point with index m / 2.
void ArcHoldFindMiddle(TArcHold& h, int m) {
    const TVectorRecord& a = h.Buffer[0];
    const TVectorRecord& b = h.Buffer[static_cast<size_t>(m - 1)];
    TVectorRecord mid = h.Middle;
    MidPointRecord(a, b, mid);
    const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
    const double l = std::hypot(dx, dy);
    if (l == 0) {
        h.Middle = h.Buffer[static_cast<size_t>(m / 2)];
        return;
    }
    // The perpendicular bisector: through mid with direction (-dy, dx) / l.
    const double ux = -dy / l, uy = dx / l;
    for (int i = 1; i < m; ++i) {
        const TVectorRecord& p = h.Buffer[static_cast<size_t>(i - 1)];
        const TVectorRecord& q = h.Buffer[static_cast<size_t>(i)];
        const double sx = double(q.X) - p.X, sy = double(q.Y) - p.Y;
        const double den = sx * uy - sy * ux;
        if (den == 0) continue;  // parallel to the bisector
        const double t = ((double(mid.X) - p.X) * uy - (double(mid.Y) - p.Y) * ux) / den;
        if (t >= 0 && t <= 1) {
            h.Middle.X = static_cast<float>(p.X + t * sx);
            h.Middle.Y = static_cast<float>(p.Y + t * sy);
            return;
        }
    }
    h.Middle = h.Buffer[static_cast<size_t>(m / 2)];
}

void ArcHoldSpanCircle(TArcHold& h, const TVectorRecord& a0, const TVectorRecord& b, const TVectorRecord& c) {
    double ax = a0.X, ay = a0.Y;
    double d1x = double(b.X) - ax, d1y = double(b.Y) - ay, d2x = double(c.X) - ax, d2y = double(c.Y) - ay;
    // The slopes below divide by the Y differences, so the start is moved up in steps of 0.0001
    // until neither is zero.
    while (d1y == 0 || d2y == 0) {
        ay += 0.0001;
        d1y = double(b.Y) - ay;
        d2y = double(c.Y) - ay;
    }
    const double m1 = d1x / d1y, m2 = d2x / d2y;
    if (m1 == m2) {
        h.Radius = 9999.99f;
        h.StartAngle = 0;
        h.Sweep = 0;
        return;
    }
    // Intersects the perpendicular bisectors of the chords from a0 to b and from a0 to c. For
    // (0,0), (1,1), (0,2) the slopes are 1 and 0, and the centre is (0,1).
    const double cx = ((ax + d2x / 2) * m2 + d2y / 2 - d1y / 2 - (ax + d1x / 2) * m1) / (m2 - m1);
    const double cy = (ay + d1y / 2) + (ax + d1x / 2) * m1 - m1 * cx;
    h.CentreX = static_cast<float>(cx);
    h.CentreY = static_cast<float>(cy);
    h.Radius = static_cast<float>(std::min(std::hypot(cx - ax, cy - ay), 9999.999));
    float start = 0, e = 0;
    AngleOnCircle(start, static_cast<float>(ax), static_cast<float>(ay), h.CentreX, h.CentreY, h.Radius);
    AngleOnCircle(e, c.X, c.Y, h.CentreX, h.CentreY, h.Radius);
    h.StartAngle = start;
    // Twice the signed area of the triangle: positive when the path turns counter-clockwise, which
    // gives a positive sweep and Direction 1. From 270 to 90 degrees this makes 90 - 270 + 360 =
    // 180.
    const double side = (ay - double(b.Y)) * c.X - (ax - double(b.X)) * c.Y + ax * b.Y - ay * b.X;
    double sweep;
    if (side > 0) {
        sweep = double(e) - start + kTwoPi;
        h.Direction = 1.0f;
    } else {
        sweep = double(e) - start - kTwoPi;
        h.Direction = 0.0f;
    }
    if (sweep > kTwoPi) sweep -= kTwoPi;
    else if (sweep < -kTwoPi) sweep += kTwoPi;
    h.Sweep = static_cast<float>(sweep);
}

void ArcHoldAddPoint(TArcHold& h, const TVectorRecord& point) {
    if (point.Op == 11) {
        FlushHeldPoints(h);
        SendStraight(h, point);
        h.Buffer[0] = point;
        h.HeldCount = 1;
        h.HeldRunZ = kArcNoRun;
    } else if (point.Op == 12) {
        // After op 11 no run Z is set, so the first op 12 point goes out as a straight and becomes
        // the start of the run.
        if (point.Z == h.HeldRunZ && h.HeldCount > 0) {
            h.Buffer[h.HeldCount] = point;
            ++h.HeldCount;
        } else {
            FlushHeldPoints(h);
            SendStraight(h, point);
            h.Buffer[0] = point;
            h.HeldCount = 1;
            h.HeldRunZ = point.Z;
        }
    } else {
        // Any other op ends the run; the record itself is not passed on here.
        FlushHeldPoints(h);
        h.HeldCount = 0;
        h.HeldRunZ = kArcNoRun;
    }
    const int n = h.HeldCount;
    if (n < 3) return;
    if (n == 3) {
        if (!IsSharpCorner(h.Buffer[0], h.Buffer[1], h.Buffer[2], kArcCornerLimit) && GrowthTest(h, 3)) return;
        SendStraight(h, h.Buffer[1]);
        KeepLastTwo(h, 1);
        return;
    }
    // A full buffer is sent without its newest point, which brings the count back to 2 and keeps
    // the next write inside the buffer.
    if (n == kArcHoldPoints) {
        SendSpan(h, kArcHoldPoints - 1);
        KeepLastTwo(h, kArcHoldPoints - 2);
        return;
    }
    const size_t k = static_cast<size_t>(n);
    h.ArcContinues = IsSharpCorner(h.Buffer[k - 3], h.Buffer[k - 2], h.Buffer[k - 1], kArcCornerLimit) ? 0 : GrowthTest(h, n);
    if (h.ArcContinues) return;
    // If the seventh point fails, points 0 to 5 go out as one span, and 5 and 6 become the new 0
    // and 1.
    SendSpan(h, n - 1);
    KeepLastTwo(h, n - 2);
}

void ArcHoldFlush(TArcHold& h) {
    // After a machine error nothing more is sent, and the held points stay in the buffer.
    if (MachineError == 0) ArcHoldAddPoint(h, Flush());
}

}  // namespace zevo
