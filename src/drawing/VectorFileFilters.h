// Whole-file filters over vector files of 13-byte records, run by the exports, the
// machine outputs, the font converters and the line-drawing clean-up on their work files.
// They keep no state between calls and draw nothing.
//
// Each filter writes its result into the temporary of its target (the name with "~"
// behind it, SaveTemporaryName) and puts it in place with one rename, so that the target
// is either the old file or the whole new one. File errors are left by the checked file
// operations in CalcErrorCode (1001-1011) and the event log; after one the temporary is
// removed and the target stays as it was. The filters report nothing themselves.
//
// Records read here: op 10 point, 11 contour start, 12 3D point, 13 arc from the point
// before (X radius, Y start angle, Z signed sweep, radians, counter-clockwise positive)
// followed by an op-10 record at its end, 14/15/16 cubic Bezier (two control points and
// the end), 18 spline point, 156 level (Y).
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// The largest segment count of the corner smoothing; more is taken as this.
inline constexpr int16_t kMaxCornerSegments = 8;
// The largest sweep of one Bezier section of ExpandArcRecords (35 degrees).
inline constexpr float kMaxBezierSweep = 0.6108652f;
// Arcs of at most this length (mm) become two line points in ExpandArcRecords.
inline constexpr float kShortArcLength = 0.1f;

// Copies source to target and replaces every corner of a polyline (ops 10, 12, 18) by a
// quadratic Bezier arc from the point at distance d before the corner (or the middle of a
// leg shorter than 2 d) over the corner to the point at distance d after it, sampled into
// points: `segments` points for 2..8 (more is 8), a count by the leg lengths for 0 and 1,
// and the start, the curve's middle and the end for a negative count. The corner after a
// contour start is never smoothed. Op-10 points take the level of the last op-156 record
// on their way in and leave with Z 0; op-12 points keep their Z. A point within 0.001 in
// X and Y of the point written before it is dropped (a contour start too). Other records
// are copied unchanged.
void SmoothVectorFileCorners(const std::string& source, const std::string& target, int16_t segments,
                             float distance);

// Replaces each run of 2 to 8 records (ops 10, 12, 13 after the record that began it)
// that closes on its first point and is made of at least two arcs of one sense about one
// centre (within the tolerance, mm) by one counter-clockwise full circle: op 11 at the
// start point, op 13 (mean radius, the first arc's start angle, 2 pi), op 10 at the start
// point. Files of 3 records or fewer are left alone. Works on the file in place.
void ConvertArcChainsToCircles(const std::string& fileName, float tolerance);

// Rewrites the file in place with each arc record (and the op-10 end point after it) as
// cubic Bezier sections (ops 14, 15, 16) of at most 35 degrees; an arc of 0.1 mm or less
// becomes two op-10 points. Op-0 records are dropped. An empty or unreadable file is left
// alone.
void ExpandArcRecords(const std::string& fileName);

}  // namespace zevo
