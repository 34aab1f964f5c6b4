// Reversing the direction of the contours of a drawing without losing any record: the
// mirror commands reverse every contour after mirroring it, so that each contour keeps
// the turning sense it had (a mirror alone inverts it).
//
// A contour runs from a contour start (op 11 or 28) to the record before the next start.
// Records ahead of the first start belong to no contour and stay, and so does the
// reference record of the active objects (record 0 an op 11 whose Z is exactly -3.0),
// which is never taken for a contour start.
//
// Within a contour the path is a chain of points joined by segments:
//   ops 10, 12, 27        a straight segment ending at the record's point
//   op 13 (+ end record)  an arc from the point before it (radius X, start angle Y, sweep
//                         Z); its end point is the next record when that is op 0, or op
//                         10 or 12 lying on the arc's end (0.001 mm); otherwise the end is
//                         implied by the arc, which is then allowed only as the contour's
//                         last segment (a full circle of an import)
//   ops 14, 15, 16        a cubic Bezier segment: two control points and the end point
// Reversed, the points come in the opposite order and each segment is turned round: the
// op of a straight segment and of an arc's end record stays with its segment, an arc
// starts where it ended (start angle + sweep) and runs back (sweep negated), a Bezier
// takes its control points in the opposite order. Each point keeps its Z, except that
// the new start takes the old start's Z (a contour mark) and the old start, now the last
// point, the Z the old last point had.
//
// Records that are no part of the path (pens 128, colours, tool headers 150 ... 158, path
// headers, extents, an op 0 not after an arc) keep their places in the file byte for
// byte; the path records fill the other places. A contour holding records whose direction
// cannot be turned here (splines 17, 18, centre arcs 19, ellipses 20, 21, the records 22
// ... 26, an arc with an implied end before further segments, an incomplete Bezier) is
// left as it is; ellipses (20) and rectangles (24) after a start carry no direction of
// their own. A file keeps its length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

// Reverses every contour of the run in place (see above). Returns the number of contours
// left as they were because they hold records that cannot be turned.
int32_t ReverseContourRecords(std::vector<TVectorRecord>& records);

// The same on a file of 13-byte records, read whole and written back. False when the
// file could not be read or written whole (the checked file routines have reported it).
bool ReverseContoursInFile(const std::string& name);

}  // namespace zevo
