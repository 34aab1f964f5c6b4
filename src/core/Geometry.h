// Geometry on vector records: distances and coincidence, side and turn tests, segment
// and line crossings, feet of perpendiculars, circles through three points and the
// angles of arcs, rotation, rounding, the cutting radius of a tool and the value
// gradient of a triangle. Stateless; no routine sets CalcErrorCode.
//
// World coordinates are millimetres with y upwards; angles are radians unless a name
// says degrees; a positive sweep turns counter-clockwise. Points come as TVectorRecord
// (only X and Y are read unless a routine says Z). The arithmetic runs in extended
// precision on the 32-bit float inputs; the values a routine stores on the way (named
// in its comment) are rounded to 32-bit floats before they are used again, and every
// result is a 32-bit float.
//
// Out parameters are plain floats: callers copy packed record fields to locals first
// (a reference to a packed field is misaligned).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "core/ScreenLayout.h"

namespace zevo {

// The radius CircleFromThreePoints and ArcThroughThreePoints give for collinear points.
inline constexpr float kCollinearRadius = 9999.999f;
// Arcs whose radius exceeds 99999.999 are given this radius (and no sweep).
inline constexpr float kHugeArcRadius = 100000.0f;

// ---- Distances and coincidence ----------------------------------------------------

float PointDistance2D(const TVectorRecord& a, const TVectorRecord& b);
inline float PointDistance2D2(const TVectorRecord& a, const TVectorRecord& b) { return PointDistance2D(a, b); }
inline float PointDistance2D3(const TVectorRecord& a, const TVectorRecord& b) { return PointDistance2D(a, b); }
inline float PointDistance2D4(const TVectorRecord& a, const TVectorRecord& b) { return PointDistance2D(a, b); }
float PointDistance3D(const TVectorRecord& a, const TVectorRecord& b);
// PointDistance2D from (ax, ay) to (bx, by).
float PointDistance2D(float ax, float ay, float bx, float by);

// The same float as PointDistance2D, for loops over millions of records: computed in double
// precision, whose result lies within a few units of its last place of the exact distance;
// only a result that close to a point where the rounding to float changes (or outside the
// range of normal floats) is computed again in extended precision.
inline float PointDistance2DQuick(float ax, float ay, float bx, float by) {
    const double dx = static_cast<double>(bx) - static_cast<double>(ax);
    const double dy = static_cast<double>(by) - static_cast<double>(ay);
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d == 0) return 0;
    const auto bits = std::bit_cast<uint64_t>(d);
    const uint64_t exponent = bits >> 52;
    // The 29 bits a float drops; a half (2^28) is where its rounding turns.
    const uint64_t dropped = bits & ((uint64_t{1} << 29) - 1);
    const bool normal = exponent >= 1023 - 126 && exponent <= 1023 + 127;
    if (!normal || dropped - ((uint64_t{1} << 28) - 64) < 128) return PointDistance2D(ax, ay, bx, by);
    return static_cast<float>(d);
}

// True when the points lie less than 0.001 apart (a circle).
bool SamePoint2D(const TVectorRecord& a, const TVectorRecord& b);
inline bool SamePoint2D2(const TVectorRecord& a, const TVectorRecord& b) { return SamePoint2D(a, b); }
inline bool SamePoint2D3(const TVectorRecord& a, const TVectorRecord& b) { return SamePoint2D(a, b); }
// True when they differ by less than 0.001 in x and in y (a square).
bool SamePointBox(const TVectorRecord& a, const TVectorRecord& b);

// |radius - distance(p, centre)| for a circle record (centre X, Y, radius Z).
float DistanceFromCircle(const TVectorRecord& p, const TVectorRecord& circle);
// out gets op 10 and the midpoint's X and Y; its Z is left as it was.
void MidPointRecord(const TVectorRecord& a, const TVectorRecord& b, TVectorRecord& out);
// Distance of p from the line a-b along y when the line is at most 45 degrees steep,
// along x otherwise; 0 when a and b are the same point exactly.
float AxisDistanceFromLine(const TVectorRecord& a, const TVectorRecord& p, const TVectorRecord& b);
// True when p lies strictly inside the box spanned from a to b in x and in y (a
// segment parallel to an axis never contains p).
bool IsWithinSpan(const TVectorRecord& a, const TVectorRecord& p, const TVectorRecord& b);
// True when the inner circle lies well inside the outer one: the radii differ by more
// than 0.001, the outer radius exceeds 0.001 and r1 - r2 exceeds five times the
// distance of the centres.
bool IsCircleInside(const TVectorRecord& outer, const TVectorRecord& inner);

// ---- Turns and sides ------------------------------------------------------------------
// v = (p2 - p1) x (p3 - p1), twice the signed area of the triangle p1, p2, p3.

// True when v <= 0: clockwise or on one line (p3 right of the directed line p1-p2 or on it).
bool IsLeftOfLine(float x1, float y1, float x2, float y2, float x3, float y3);
// True when v > 0: counter-clockwise (p3 strictly left of the directed line p1-p2).
bool IsRightOfLine(float x1, float y1, float x2, float y2, float x3, float y3);

// ---- Corners ---------------------------------------------------------------------------

// 4 sin^2((pi - angle) / 2) = 2 + 2 cos(angle): the squared length of the sum of two unit
// vectors enclosing the angle (degrees); the limit IsSmoothCorner takes.
float ChordFactor(float angleDegrees);
// True when p is a corner to keep: the segments differ in length by more than a factor
// of 10, or the direction turns by more than the angle whose ChordFactor is the limit.
// False when either segment has no length.
bool IsSmoothCorner(const TVectorRecord& prev, const TVectorRecord& p, const TVectorRecord& next, float limit);

// ---- Lines and segments -------------------------------------------------------------------

// The crossing of the segments p1-p2 and p3-p4, both ends included; false (outputs
// unchanged) for parallel segments, overlapping ones among them.
bool SegmentIntersection(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                         float& x, float& y);
// The crossing of the two infinite lines; false (outputs unchanged) when they are parallel.
bool LineIntersection(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      float& x, float& y);
// The vector of the given length at right angles to the left of p1 -> p2; (0, 0) when
// the points coincide exactly.
void PerpendicularVector(float& dx, float& dy, float x1, float y1, float x2, float y2, float length);
// inside := false; when the foot of the perpendicular from p falls on the segment a-b
// (ends included), its squared distance is written and inside := true; otherwise the
// distance is left as it was. Nothing when a and b coincide exactly.
void SegmentFootDistance(const TVectorRecord& a, const TVectorRecord& b, float px, float py, float& squaredDistance,
                         bool& inside);
// The point of the segment a-b nearest to p; false (outputs unchanged) when a and b
// coincide exactly.
bool NearestPointOnSegment(const TVectorRecord& a, const TVectorRecord& b, float px, float py, float& x, float& y);

// ---- Circles and arcs -----------------------------------------------------------------------

// The angle in [0, 2 pi] of p on the circle about c, from the arc cosine of
// (px - cx) / radius (the radius as given, not measured; beyond +-1 the angle is 0 or
// pi); below the centre it is 2 pi minus that.
void AngleOnCircle(float& angle, float px, float py, float cx, float cy, float radius);
// The circle through three points: op 10, centre in X, Y and radius in Z. A p1 that
// shares its y with p2 or p3 is raised by 0.001 (on a copy) until it does not.
// Collinear points give op 0, centre (0, 0) and radius 9999.999.
void CircleFromThreePoints(const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3,
                           TVectorRecord& circle);
// The arc from p1 through p2 to p3: counter-clockwise arcs get a sweep in (0, 2 pi],
// clockwise ones in [-2 pi, 0). Raises p1.Y in the caller's record as
// CircleFromThreePoints raises its copy. Collinear points: radius 9999.999, start and
// sweep 0; a radius above 99999.999: radius 100000, start and sweep 0.
void ArcThroughThreePoints(TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3, float& radius,
                           float& startAngle, float& sweep);
// The arc about a centre from one point to the other: less than half a turn,
// clockwise when the centre lies right of the chord, counter-clockwise otherwise (also
// when it lies on the chord line; the same point twice gives a full turn). A radius
// above 99999.999 becomes 100000.
void ArcAnglesFromPoints(const TVectorRecord& startPoint, const TVectorRecord& endPoint, const TVectorRecord& centre,
                         float& radius, float& startAngle, float& sweep);
// The same with the radius given instead of measured.
void ArcAnglesWithRadius(const TVectorRecord& startPoint, const TVectorRecord& centre, const TVectorRecord& endPoint,
                         float radius, float& startAngle, float& sweep);
// The end of the arc that begins at (x0, y0), the circle point at the start angle.
void ArcEndPointFrom(float& x, float& y, float x0, float y0, float radius, float startAngle, float sweep);
// The point at angle a of the circle on which (x0, y0) lies at angle b.
void ArcPointBetweenAngles(float& x, float& y, float x0, float y0, float radius, float angleB, float angleA);
// Moves (x, y) away from c until the step is at least the length in its larger
// component; a step already that long, or a point on c, is left as it is.
void ClampStepLength(float& x, float& y, float cx, float cy, float length);
// A point 1 degree outside the arc through p1, p2, p3, before its start (fromStart) or
// behind its end, at least 0.02 from the arc's end point: op 10, X and Y; Z untouched.
void ArcFirstStepPoint(const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3, TVectorRecord& out,
                       bool fromStart);

// ---- Rotation and records ---------------------------------------------------------------------

// (x, y) turned about the centre by the angle.
void RotatePointAbout(float& x, float& y, const TVectorRecord& centre, float angle);
inline void RotatePointAbout2(float& x, float& y, const TVectorRecord& centre, float angle) {
    RotatePointAbout(x, y, centre, angle);
}
// The vector (x, y) turned about the origin.
void RotateVector(float& x, float& y, float angle);
inline void SwapFloats(float& a, float& b) { std::swap(a, b); }
template <typename T>
void SwapPointers(T*& a, T*& b) {
    std::swap(a, b);
}
// The 9 bytes of the 2D record and Z := 0.
void Record2DTo3D(const TVectorRecord2D& source, TVectorRecord& target);
void CopyRecord2D(const TVectorRecord2D& source, TVectorRecord2D& target);

// ---- Scalars -----------------------------------------------------------------------------------

// 0 for exactly 0, otherwise sin x / cos x.
float Tangent(float x);
inline float Tangent2(float x) { return Tangent(x); }
// The arc sine; values beyond +-1 are taken as +-1.
float ArcSine(float x);
float ArcSine2(float x);
// value := round(value * f) / f, f = 10 ... 100000 for kinds 1 to 5, 1 for any other;
// halves go to the even neighbour.
void RoundToDecimals(float& value, int kind);
inline int32_t MinInt(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t MaxInt2(int32_t a, int32_t b) { return a > b ? a : b; }
// (b.x - a.x) / (b.y - a.y); 0 when |b.y - a.y| < 0.0001.
float InverseSlope(const TVectorRecord& a, const TVectorRecord& b);
// The value at c on the line through a and b (linear; behind a when c lies on the
// other side of a than b). va when a and b coincide.
float InterpolateAlong(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c, float va, float vb);

// ---- Tool and triangle ---------------------------------------------------------------------------

// The cutting radius of the tool at its cutting depth FEt, limited to SnR. Writes into
// the record: FEt := 0 when it was negative; RadiusClamped := 1 when SnR cut a radius
// reached above the corner rounding, else 0.
float GetToolCutWidth(TToolRecord& tool);
// For a value given at the corners of a triangle (linear inside), its change across the
// rectangle's width along a horizontal line (dxValue) and across its height along a
// vertical one (dyValue). ok := false (outputs unchanged) for a degenerate triangle or
// one that starts right of the rectangle.
void InterpolateTriangleRow(const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3, float value1,
                            float value2, float value3, const TWorldRect& rect, float& dxValue, float& dyValue,
                            bool& ok);

// ---- Window marks and caption -------------------------------------------------------------------

// The 5 x 5 bitmap "MarkF2" copied with its top left corner at (x + 3, 43).
void DrawMarkF2(int16_t x);
// The text (DOS code page, a counted string of at most 255 characters) as the main
// window's caption.
void SetWindowCaptionText(const std::string& text);

}  // namespace zevo
