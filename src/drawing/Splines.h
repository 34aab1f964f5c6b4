// Splines of the construction frame: a smooth curve from the last point of the drawing
// through control points clicked one after the other (command 95 writes it as line-to
// records, command 218 as spline records).
//
// The curve is a chain of cubic Hermite spans between neighbouring control points, each
// parametrised by its chord length, with tangents of Akima's kind (HermiteSegment2D,
// core/CurvePoints.h): the tangent at a point weighs the chord directions on either side
// by how much the directions beyond them turn, so the curve does not overshoot between
// close points. The direction in front of the first point and behind the last one come
// from the circle through the first (last) three points, 1 degree beyond the end
// (ArcFirstStepPoint); three points in a line continue the line instead.
//
// The input (one run of the command draws the whole curve):
//   Q0 is LastPoint; every left click adds a control point Q1, Q2, ...; the right button,
//   Control held with the click, or the cursor pulled onto the contour start makes the
//   point the last one. A click within 2 pixels of the previous point is ignored (from
//   the third new point on such an ending click is not used: the error sound, and the
//   curve ends with the points it has).
//   From Q3 on each point completes the span two points back; the end writes the last two
//   spans. With fewer than three new points nothing is written.
//
// Records written (per span of CurveResolution points):
//   95:  the span's points as op 10 (z 0), appended as they are (no closing test).
//   218: op 17 (the direction handle Q0 + (Q1 - Q0) / 3) before the first span, op 18 at
//        the end point of every span, then op 17 at the end-direction point and op 0 at the
//        last point (what the curve flattening reads back into the same spans).
#pragma once

#include <cstdint>

namespace zevo {

inline constexpr int16_t kMsgSplinePoint = 17;
// A click closer than this to the previous control point adds no point.
inline constexpr float kSplineIgnorePixels = 2.0f;

// Codes 95 (records false: points) and 218 (records true), run inside the construction
// frame (drawing/ConstructionFrame.h).
void DrawSpline(bool records);
// The frame's entry of the family: 95 and 218.
void RunSplineConstruction(uint16_t code);

}  // namespace zevo
