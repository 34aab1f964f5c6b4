// Bezier and smooth Hermite curves as point records.
//
// Bezier curves of degree two to four: each routine writes the curve points at
// t = k / steps for k = 1 .. steps (never the start point, t = 0), nothing when steps <= 0,
// and stops after kCurvePointCapacity points (a longer curve ends short of its end).
//
// Smooth curves through given points: cubic Hermite spans between consecutive points,
// their tangents by Akima's rule from the unit directions of the two segments on either
// side, run over a sliding window of five points P0 .. P4 kept in a state record that the
// caller owns. The Hermite routines do not test the size of the output: a call writes at
// most 2 * Steps records, SmoothPolyline3D at most 1 + (n - 1) * min(steps, 80).
//
// Stateless; no routine sets CalcErrorCode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int kCurvePointCapacity = 1000;

// Phases of HermiteSegment3D and HermiteSegment2D.
inline constexpr int16_t kHermiteStart = 4;
inline constexpr int16_t kHermiteAdvance = 5;

#pragma pack(push, 1)
// Working record of the 3D Hermite curve. Segment slots 0..3 are P0-P1, P1-P2, P2-P3 and
// P3-P4; the caller fills and shifts Pts and sets Steps (points per span).
struct THermiteState3D {
    float DirX[4];         // unit directions of the four segments
    float DirY[4];
    float DirZ[4];
    float NextTangent[3];  // the tangent computed at P2
    float Tangent[3];      // the tangent at the start of the span generated next
    float SegLength[4];
    float CoefX[4];        // c0 .. c3 of the current cubic span per axis
    float CoefY[4];
    float CoefZ[4];
    TVectorRecord Pts[5];
    int16_t Count;         // points written by the last call
    int16_t Steps;
};
// The same in x and y (only X and Y of Pts are used).
struct THermiteState2D {
    float DirX[4];
    float DirY[4];
    float NextTangent[2];
    float Tangent[2];
    float SegLength[4];
    float CoefX[4];
    float CoefY[4];
    TVectorRecord Pts[5];
    int16_t Count;
    int16_t Steps;
};
#pragma pack(pop)

static_assert(sizeof(THermiteState3D) == 205);
static_assert(offsetof(THermiteState3D, NextTangent) == 48 && offsetof(THermiteState3D, SegLength) == 72);
static_assert(offsetof(THermiteState3D, CoefX) == 88 && offsetof(THermiteState3D, Pts) == 136);
static_assert(offsetof(THermiteState3D, Count) == 201 && offsetof(THermiteState3D, Steps) == 203);
static_assert(sizeof(THermiteState2D) == 165);
static_assert(offsetof(THermiteState2D, NextTangent) == 32 && offsetof(THermiteState2D, SegLength) == 48);
static_assert(offsetof(THermiteState2D, CoefX) == 64 && offsetof(THermiteState2D, Pts) == 96);
static_assert(offsetof(THermiteState2D, Count) == 161 && offsetof(THermiteState2D, Steps) == 163);

// ---- Bezier curves ------------------------------------------------------------------
// Only X and Y of the control points are read, except by QuadraticBezierPoints3D.

// The cubic curve over p0 .. p3: records Op 10, Z 0.
void CubicBezierPoints(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                       const TVectorRecord& p3, int16_t steps, TVectorRecord* points, int16_t& count);
// The same results, for the callers of the second geometry module.
void CubicBezierPoints2(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                        const TVectorRecord& p3, int16_t steps, TVectorRecord* points, int16_t& count);
// The same curve as 9-byte records, Op 10.
void CubicBezierPoints2D(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                         const TVectorRecord& p3, int16_t steps, TVectorRecord2D* points, int32_t& count);
// The quadratic curve over p0 .. p2: records Op 10, Z 0.
void QuadraticBezierPoints(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2, int16_t steps,
                           TVectorRecord* points, int16_t& count);
void QuadraticBezierPoints2(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2, int16_t steps,
                            TVectorRecord* points, int16_t& count);
// The quadratic curve in x, y and z: records Op 12.
void QuadraticBezierPoints3D(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                             int16_t steps, TVectorRecord* points, int16_t& count);
// The quartic curve over p0 .. p4: records Op 10, Z 0.
void QuarticBezierPoints(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                         const TVectorRecord& p3, const TVectorRecord& p4, int16_t steps, TVectorRecord* points,
                         int16_t& count);

// ---- Hermite curves ------------------------------------------------------------------

// Phase 4 starts a curve: the directions and lengths of P0-P1, P1-P2 and P2-P3 go into
// slots 0..2 and Tangent becomes the direction of P0-P1; with emitLast the span P2-P3 is
// also written (end tangent: direction slot 3 as it stands).
// Phase 5 advances it: slot 3 gets P3-P4, NextTangent the Akima tangent at P2, the span
// P1-P2 is written (Tangent to NextTangent), Tangent := NextTangent; with emitLast the span
// P2-P3 follows (end tangent the direction of P3-P4); then the directions shift one slot
// down and the lengths of P2-P3 and P3-P4 into slots 1 and 2. The caller then shifts P1..P4
// into P0..P3 before placing the next point in P4.
// Any other phase writes nothing. Count gets the number of records written (Op 12).
// A segment shorter than 0.00001 counts as 0.00001 long.
void HermiteSegment3D(THermiteState3D& state, TVectorRecord* points, int16_t phase, bool emitLast);
// The same in x and y; the records get Op 10 and Z z.
void HermiteSegment2D(THermiteState2D& state, TVectorRecord* points, int16_t phase, float z, bool emitLast);

// A smooth 3D curve through the n points (records Op 12; the first output record is a
// copy of points[0]), min(steps, 80) points per span. Its end tangents come from phantom
// points made by BezierPoints3D. Fewer than three points give only the copy of the first;
// n <= 0 gives nothing.
void SmoothPolyline3D(const TVectorRecord* points, int32_t n, int16_t steps, TVectorRecord* out, int32_t& count);

// A phantom point beyond one end of the curve that runs from a through m to c: with
// mid = (a + c) / 2, d = m - mid, the cubic Bezier over a, (a + mid) / 2 + d,
// (c + mid) / 2 + d, c; at the start 2a - B(0.1), at the end 2c - B(0.9). Op 10; x, y, z.
void BezierPoints3D(const TVectorRecord& a, const TVectorRecord& m, const TVectorRecord& c, TVectorRecord& out,
                    bool atStart);

}  // namespace zevo
