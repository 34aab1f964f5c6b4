// Arc and ellipse points: circular and elliptical arcs as runs of op-10 point records,
// the form in which drawings, paths and previews carry arcs.
//
// An arc is given by its start point (the arc's point at the start angle), its radii in x
// and y, its start angle and its signed sweep (radians, positive counter-clockwise). The
// centre follows from the start point: cx = startX - cos(start) * rx,
// cy = startY - sin(start) * ry; the point at angle a is (cx + cos a * rx, cy + sin a * ry).
//
// Step rate (steps per radian), shared by every routine: s = |rx| + |ry|,
// h = s / 8 * ArcPrecision; above ArcStepsPerRadianMax the rate is ArcStepsFixed for
// s > 500, else ArcStepsPerRadianMax; otherwise h, but at least ArcStepsPerRadianMin
// (ArcPrecision and the two limits are in core/GeneralSettings.h).
//
// Points: with n = |sweep * rate|, n > 2 gives round(n) - 1 inner points spaced by
// 1 / rate from the start, 1.5 < n <= 2 one inner point at the middle, less none; the end
// point always follows. The start point is never written: an arc continues from the
// caller's current point. At most kArcPointCapacity points are written; a longer arc
// ends short of its end point. No routine sets CalcErrorCode.
#pragma once

#include <cstdint>

#include "core/VectorRecords.h"

namespace zevo {

// Room the callers give the point arrays (EllipseToPoints needs one record more).
inline constexpr int kArcPointCapacity = 1000;

// Step rate, in steps per radian, of arcs above the upper limit whose radii sum to more
// than 500. Start value 159; no command changes it.
extern uint16_t ArcStepsFixed;

// Puts ArcStepsFixed back to its start value.
void ResetArcPoints();

// The points of the arc with Op 10 and Z z; count gets their number (at most 1000).
void ArcToPoints(TVectorRecord* points, int16_t& count, float startX, float startY, float z, float radiusX,
                 float radiusY, float startAngle, float sweep);
// The same results, for the callers of the second geometry module.
void ArcToPoints2(TVectorRecord* points, int16_t& count, float startX, float startY, float z, float radiusX,
                  float radiusY, float startAngle, float sweep);
// The same with radii and angles in double precision: the step rate, the step count and
// the angles are kept as doubles.
void ArcToPointsDouble(TVectorRecord* points, int32_t& count, float startX, float startY, float z, double radiusX,
                       double radiusY, double startAngle, double sweep);
// As ArcToPoints, but an arc whose rate comes from the size rule (not from the upper
// limit) gets at least 10 steps, and an inner point within 0.001 of the point written
// before it (at first the start point) is left out. The end point is always written.
void ArcToPointsDistinct(TVectorRecord* points, int16_t& count, float startX, float startY, float z, float radiusX,
                         float radiusY, float startAngle, float sweep);
// The whole ellipse inscribed in the extents as a closed contour (points needs room for
// 1001 records): the points of the full turn from the right-hand vertex (Z 0), the first
// of them made a contour start (Op 11), and a copy of that first point (Op 10) at the end.
void EllipseToPoints(const TExtentsPair2D& extents, TVectorRecord* points, int16_t& count);

}  // namespace zevo
