/*
 * Traces curves as runs of point records. The Bezier routines share one walk over the parameter
 * and differ in the polynomial they evaluate and the record they fill. The Hermite routines copy
 * the caller's state into an aligned work record, run one phase on it and copy the results back,
 * so that state is what links one call to the next. A start phase has to come before the first
 * advance, which relies on directions, lengths and a tangent left by the call before it.
 * SmoothPolyline3D drives this sequence over a whole point list, with a made-up point beyond
 * either end.
 */
#include "core/CurvePoints.h"

#include <algorithm>
#include <cmath>

namespace zevo {

namespace {

// Extended precision for every computation; a value kept on the way (the curve
// parameter t, tangents, directions, lengths, span coefficients) is a 32-bit float.
using Ext = long double;

inline float Stored(Ext v) { return static_cast<float>(v); }

inline TVectorRecord Record(uint8_t opCode, Ext x, Ext y, Ext z) {
    TVectorRecord r{};
    r.Op = opCode;
    r.X = Stored(x);
    r.Y = Stored(y);
    r.Z = Stored(z);
    return r;
}

// Lets the templates loop over D axes by index; an index other than 0 or 1 reads Z.
inline Ext Coord(const TVectorRecord& r, int axis) { return axis == 0 ? r.X : axis == 1 ? r.Y : r.Z; }

// ---- Bezier curves --------------------------------------------------------------------

// Calls emit(t) for t = k / steps (stored as a float), k = 1 .. steps, at most the
// capacity; returns the number of calls.
template <typename Emit>
int32_t WalkCurve(int16_t steps, Emit emit) {
    // The cap limits k, but t still divides by the full step count, so a long curve is cut short,
    // not coarsened: steps = 2000 ends at k = 1000, t = 0.5.
    const int32_t n = std::min<int32_t>(steps, kCurvePointCapacity);
    // At k = steps the quotient is exactly 1, so an uncapped curve ends on its last control point
    // without rounding drift. With steps = 0 the loop body, and so the division, is not reached.
    for (int32_t k = 1; k <= n; ++k) emit(Ext(Stored(Ext(k) / steps)));
    // Negative steps make n negative; the count must still be 0.
    return std::max<int32_t>(n, 0);
}

// Bernstein form: at t = 0.5 the weights are 1/8, 3/8, 3/8, 1/8, and at t = 1 u is 0 and the
// result is d itself.
inline Ext Cubic(Ext t, Ext a, Ext b, Ext c, Ext d) {
    const Ext u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

inline Ext Quadratic(Ext t, Ext a, Ext b, Ext c) {
    const Ext u = 1 - t;
    return u * u * a + 2 * t * u * b + t * t * c;
}

inline Ext Quartic(Ext t, Ext a, Ext b, Ext c, Ext d, Ext e) {
    const Ext u = 1 - t;
    return u * u * u * u * a + 4 * t * u * u * u * b + 6 * t * t * u * u * c + 4 * t * t * t * u * d +
           t * t * t * t * e;
}

// ---- Hermite curves -------------------------------------------------------------------
// The state records are packed; the routines work on an aligned copy of the fields.

constexpr Ext kShortestSegment = 0.00001L;
constexpr Ext kAkimaWeightFloor = 0.00001L;

// The first index is the axis, the second the segment slot (dir) or the power of s (coef), so one
// set of templates serves two and three axes. Nothing is initialised here; Load has to fill it
// first.
template <int D>
struct HermiteWork {
    float dir[D][4];
    float next[D];
    float tangent[D];
    float length[4];
    float coef[D][4];
    TVectorRecord pts[5];
    int16_t count;
    int16_t steps;
};

// Copies every field, even those the coming phase may not touch, because Save writes nearly all of
// them back and would otherwise put undefined values into the caller's state.
void Load(const THermiteState3D& s, HermiteWork<3>& w) {
    for (int i = 0; i < 4; ++i) {
        w.dir[0][i] = s.DirX[i];
        w.dir[1][i] = s.DirY[i];
        w.dir[2][i] = s.DirZ[i];
        w.length[i] = s.SegLength[i];
        w.coef[0][i] = s.CoefX[i];
        w.coef[1][i] = s.CoefY[i];
        w.coef[2][i] = s.CoefZ[i];
    }
    for (int a = 0; a < 3; ++a) {
        w.next[a] = s.NextTangent[a];
        w.tangent[a] = s.Tangent[a];
    }
    for (int i = 0; i < 5; ++i) w.pts[i] = s.Pts[i];
    w.count = s.Count;
    w.steps = s.Steps;
}

// Pts and Steps are not written back: the phases only read them, and the caller sets them.
void Save(const HermiteWork<3>& w, THermiteState3D& s) {
    for (int i = 0; i < 4; ++i) {
        s.DirX[i] = w.dir[0][i];
        s.DirY[i] = w.dir[1][i];
        s.DirZ[i] = w.dir[2][i];
        s.SegLength[i] = w.length[i];
        s.CoefX[i] = w.coef[0][i];
        s.CoefY[i] = w.coef[1][i];
        s.CoefZ[i] = w.coef[2][i];
    }
    for (int a = 0; a < 3; ++a) {
        s.NextTangent[a] = w.next[a];
        s.Tangent[a] = w.tangent[a];
    }
    s.Count = w.count;
}

void Load(const THermiteState2D& s, HermiteWork<2>& w) {
    for (int i = 0; i < 4; ++i) {
        w.dir[0][i] = s.DirX[i];
        w.dir[1][i] = s.DirY[i];
        w.length[i] = s.SegLength[i];
        w.coef[0][i] = s.CoefX[i];
        w.coef[1][i] = s.CoefY[i];
    }
    for (int a = 0; a < 2; ++a) {
        w.next[a] = s.NextTangent[a];
        w.tangent[a] = s.Tangent[a];
    }
    for (int i = 0; i < 5; ++i) w.pts[i] = s.Pts[i];
    w.count = s.Count;
    w.steps = s.Steps;
}

void Save(const HermiteWork<2>& w, THermiteState2D& s) {
    for (int i = 0; i < 4; ++i) {
        s.DirX[i] = w.dir[0][i];
        s.DirY[i] = w.dir[1][i];
        s.SegLength[i] = w.length[i];
        s.CoefX[i] = w.coef[0][i];
        s.CoefY[i] = w.coef[1][i];
    }
    for (int a = 0; a < 2; ++a) {
        s.NextTangent[a] = w.next[a];
        s.Tangent[a] = w.tangent[a];
    }
    s.Count = w.count;
}

// Unit direction and length of the segment from pts[slot] to pts[slot + 1] into the
// slot. A segment shorter than 0.00001 counts as that long, so that equal neighbours
// give a zero direction instead of a division by zero.
template <int D>
void MeasureSegment(HermiteWork<D>& w, int slot) {
    Ext d[D];
    Ext sum = 0;
    for (int a = 0; a < D; ++a) {
        d[a] = Coord(w.pts[slot + 1], a) - Coord(w.pts[slot], a);
        sum += d[a] * d[a];
    }
    // For (0,0) to (3,4) the length is 5 and the direction (0.6, 0.8). Under the floor the
    // direction is shorter than a unit vector: a length of 0.000004 gives one of length 0.4.
    const Ext length = std::max(std::sqrt(sum), kShortestSegment);
    for (int a = 0; a < D; ++a) w.dir[a][slot] = Stored(d[a] / length);
    w.length[slot] = Stored(length);
}

// Akima's tangent at P2, per axis, from the directions in slots 0..3; not normalised.
template <int D>
void AkimaTangent(HermiteWork<D>& w) {
    for (int a = 0; a < D; ++a) {
        const Ext m1 = w.dir[a][0], m2 = w.dir[a][1], m3 = w.dir[a][2], m4 = w.dir[a][3];
        // The weights are crossed: the bend after P2 weighs the direction before it and the
        // reverse, so the straighter side wins. Directions 0, 0, 0.6, 1 give w1 = 0.4, w2 = 0 and
        // the tangent 0.
        const Ext w1 = std::fabs(m4 - m3), w2 = std::fabs(m2 - m1);
        // With no bend on either side the quotient would be 0/0, so the mean is taken: 0, 0, 1, 1
        // gives 0.5.
        w.next[a] = w1 + w2 < kAkimaWeightFloor ? Stored((m2 + m3) * 0.5L) : Stored((w1 * m2 + w2 * m3) / (w1 + w2));
    }
}

// Writes the span from pts[slot] to pts[slot + 1] with the start and end tangents and
// the length: Steps points at s = k * length / Steps, the end point included.
template <int D>
void WriteSpan(HermiteWork<D>& w, TVectorRecord* points, int slot, const float (&t0)[D], const float (&t1)[D],
               float length, float z) {
    // Must not be 0, since the coefficients divide by it; the floor in MeasureSegment ensures that
    // for a measured slot.
    const Ext l = length;
    const Ext l2 = Stored(l * l);
    for (int a = 0; a < D; ++a) {
        const Ext d = Coord(w.pts[slot + 1], a) - Coord(w.pts[slot], a);
        w.coef[a][0] = Stored(Coord(w.pts[slot], a));
        w.coef[a][1] = t0[a];
        // c0 and c1 fix the start; c2 and c3 are solved so that at s = l the value has grown by d
        // and the slope is t1. With d = 4, l = 4 and both tangents 0, c2 = 0.75 and c3 = -0.125,
        // and s = 4 gives 12 - 8 = 4.
        w.coef[a][2] = Stored((3 * d / l - 2 * Ext(t0[a]) - t1[a]) / l);
        w.coef[a][3] = Stored((Ext(t0[a]) + t1[a] - 2 * d / l) / l2);
    }
    for (int k = 1; k <= w.steps; ++k) {
        const Ext s = Ext(k) * l / w.steps;
        // In 2D the third entry keeps the given z; in 3D the axis loop overwrites it.
        Ext p[3] = {0, 0, z};
        for (int a = 0; a < D; ++a)
            p[a] = ((Ext(w.coef[a][3]) * s + w.coef[a][2]) * s + w.coef[a][1]) * s + w.coef[a][0];
        // The running count is the output index, so a second span in the same call lands behind
        // the first.
        points[w.count++] = Record(D == 3 ? op::Point3D : op::Point, p[0], p[1], p[2]);
    }
}

template <int D>
void RunHermite(HermiteWork<D>& w, TVectorRecord* points, int16_t phase, float z, bool emitLast) {
    // Counting restarts with each call, so the caller has to move its output pointer on by Count.
    w.count = 0;
    if (phase == kHermiteStart) {
        for (int slot = 0; slot < 3; ++slot) MeasureSegment(w, slot);
        // The curve leaves P1 in the direction coming from P0, so the choice of P0 shapes the
        // first span.
        for (int a = 0; a < D; ++a) w.tangent[a] = w.dir[a][0];
        if (emitLast) {
            float t1[D];
            for (int a = 0; a < D; ++a) t1[a] = w.dir[a][3];
            WriteSpan(w, points, 2, w.tangent, t1, w.length[2], z);
        }
    } else if (phase == kHermiteAdvance) {
        // Only slot 3 is measured; slots 0..2 come from the start or from the last advance's shift
        // and match Pts only if the caller has shifted the points too.
        MeasureSegment(w, 3);
        AkimaTangent(w);
        WriteSpan(w, points, 1, w.tangent, w.next, w.length[1], z);
        // Using one tangent for the end of this span and the start of the next keeps the curve
        // smooth at P2. It has to follow WriteSpan, which still needs the old value.
        for (int a = 0; a < D; ++a) w.tangent[a] = w.next[a];
        if (emitLast) {
            float t1[D];
            for (int a = 0; a < D; ++a) t1[a] = w.dir[a][3];
            WriteSpan(w, points, 2, w.tangent, t1, w.length[2], z);
        }
        for (int a = 0; a < D; ++a)
            for (int slot = 0; slot < 3; ++slot) w.dir[a][slot] = w.dir[a][slot + 1];
        // Comes after the emitLast span, which reads the length in slot 2. Slot 0 stays as it is
        // because no span uses its length.
        w.length[1] = w.length[2];
        w.length[2] = w.length[3];
    }
}

void ShiftWindow(THermiteState3D& s) {
    // Pts[4] keeps its old value and has to be set before the next advance. Directions and lengths
    // are not moved here, as the advance has already done so.
    for (int i = 0; i < 4; ++i) s.Pts[i] = s.Pts[i + 1];
}

}  // namespace

// ---- Bezier curves --------------------------------------------------------------------

void CubicBezierPoints(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                       const TVectorRecord& p3, int16_t steps, TVectorRecord* points, int16_t& count) {
    // The control points are read again for each output point, so the output must not overlap
    // them.
    int32_t i = 0;
    // The cap of 1000 keeps the count within 16 bits.
    count = static_cast<int16_t>(WalkCurve(steps, [&](Ext t) {
        points[i++] = Record(op::Point, Cubic(t, p0.X, p1.X, p2.X, p3.X), Cubic(t, p0.Y, p1.Y, p2.Y, p3.Y), 0);
    }));
}

void CubicBezierPoints2(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                        const TVectorRecord& p3, int16_t steps, TVectorRecord* points, int16_t& count) {
    CubicBezierPoints(p0, p1, p2, p3, steps, points, count);
}

void CubicBezierPoints2D(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                         const TVectorRecord& p3, int16_t steps, TVectorRecord2D* points, int32_t& count) {
    int32_t i = 0;
    count = WalkCurve(steps, [&](Ext t) {
        TVectorRecord2D& r = points[i++];
        r.Op = op::Point;
        r.X = Stored(Cubic(t, p0.X, p1.X, p2.X, p3.X));
        r.Y = Stored(Cubic(t, p0.Y, p1.Y, p2.Y, p3.Y));
    });
}

void QuadraticBezierPoints(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2, int16_t steps,
                           TVectorRecord* points, int16_t& count) {
    int32_t i = 0;
    count = static_cast<int16_t>(WalkCurve(steps, [&](Ext t) {
        points[i++] = Record(op::Point, Quadratic(t, p0.X, p1.X, p2.X), Quadratic(t, p0.Y, p1.Y, p2.Y), 0);
    }));
}

void QuadraticBezierPoints2(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2, int16_t steps,
                            TVectorRecord* points, int16_t& count) {
    QuadraticBezierPoints(p0, p1, p2, steps, points, count);
}

void QuadraticBezierPoints3D(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                             int16_t steps, TVectorRecord* points, int16_t& count) {
    int32_t i = 0;
    count = static_cast<int16_t>(WalkCurve(steps, [&](Ext t) {
        points[i++] = Record(op::Point3D, Quadratic(t, p0.X, p1.X, p2.X), Quadratic(t, p0.Y, p1.Y, p2.Y),
                             Quadratic(t, p0.Z, p1.Z, p2.Z));
    }));
}

void QuarticBezierPoints(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                         const TVectorRecord& p3, const TVectorRecord& p4, int16_t steps, TVectorRecord* points,
                         int16_t& count) {
    int32_t i = 0;
    count = static_cast<int16_t>(WalkCurve(steps, [&](Ext t) {
        points[i++] = Record(op::Point, Quartic(t, p0.X, p1.X, p2.X, p3.X, p4.X),
                             Quartic(t, p0.Y, p1.Y, p2.Y, p3.Y, p4.Y), 0);
    }));
}

// ---- Hermite curves -------------------------------------------------------------------

void HermiteSegment3D(THermiteState3D& state, TVectorRecord* points, int16_t phase, bool emitLast) {
    HermiteWork<3> w;
    Load(state, w);
    // The z argument has no effect here, since all three axes are computed.
    RunHermite(w, points, phase, 0.0f, emitLast);
    Save(w, state);
}

void HermiteSegment2D(THermiteState2D& state, TVectorRecord* points, int16_t phase, float z, bool emitLast) {
    HermiteWork<2> w;
    Load(state, w);
    RunHermite(w, points, phase, z, emitLast);
    Save(w, state);
}

void BezierPoints3D(const TVectorRecord& a, const TVectorRecord& m, const TVectorRecord& c, TVectorRecord& out,
                    bool atStart) {
    const Ext t = atStart ? 0.1L : 0.9L;
    Ext p[3];
    for (int axis = 0; axis < 3; ++axis) {
        const Ext ea = Coord(a, axis), ec = Coord(c, axis);
        const Ext mid = (ea + ec) / 2;
        const Ext d = Coord(m, axis) - mid;
        // Works out to m - (c - a) / 4, and q2 to m + (c - a) / 4: both controls lie on the
        // parallel to the chord through m.
        const Ext q1 = Stored((ea + mid) / 2 + d);
        const Ext q2 = Stored((ec + mid) / 2 + d);
        const Ext b = Cubic(t, ea, q1, q2, ec);
        // Reflects a nearby curve point through the end point. For a = (0,0), m = (1,1), c = (2,0)
        // the controls are (0.5,1) and (1.5,1), B(0.1) = (0.164, 0.27), and the start phantom is
        // (-0.164, -0.27).
        p[axis] = 2 * (atStart ? ea : ec) - b;
    }
    out = Record(op::Point, p[0], p[1], p[2]);
}

void SmoothPolyline3D(const TVectorRecord* points, int32_t n, int16_t steps, TVectorRecord* out, int32_t& count) {
    constexpr int16_t kMostSteps = 80;
    count = 0;
    if (n <= 0) return;
    // Keeps the Op of the input record, unlike the generated points. The output must not overlap
    // the input, which is still read while spans are written.
    out[count++] = points[0];
    if (n < 3) return;

    THermiteState3D state{};
    state.Steps = std::min(steps, kMostSteps);
    auto run = [&](int16_t phase, bool emitLast) {
        HermiteSegment3D(state, out + count, phase, emitLast);
        count += state.Count;
    };
    // Reads Pts[1..3], so these must already hold the last three points of the curve when it is
    // called.
    auto placePhantomAfter = [&] { BezierPoints3D(state.Pts[1], state.Pts[2], state.Pts[3], state.Pts[4], false); };

    state.Pts[1] = points[0];
    state.Pts[2] = points[1];
    state.Pts[3] = points[2];
    // Has to precede the start phase, which measures P0-P1 and takes the first tangent from it.
    BezierPoints3D(state.Pts[1], state.Pts[2], state.Pts[3], state.Pts[0], true);
    run(kHermiteStart, false);
    if (n == 3) {
        placePhantomAfter();
        // This single advance writes both spans, P1-P2 and, through emitLast, P2-P3.
        run(kHermiteAdvance, true);
        return;
    }
    for (int32_t i = 3; i < n; ++i) {
        // The window as first filled still awaits its P4 at i = 3, so shifting begins with the
        // fourth-index point.
        if (i >= 4) ShiftWindow(state);
        state.Pts[4] = points[i];
        run(kHermiteAdvance, false);
        // The last real point now moves to P3 and the phantom takes P4. For n = 5, i = 3 writes
        // span 0-1, i = 4 writes 1-2, and this extra advance writes 2-3 and 3-4.
        if (i == n - 1) {
            ShiftWindow(state);
            placePhantomAfter();
            run(kHermiteAdvance, true);
        }
    }
}

}  // namespace zevo
