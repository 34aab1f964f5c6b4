// Point edits of the current layer: moving a picked point or every point in a dragged
// rectangle (command 618), projecting picked points onto a line (612) and giving a picked
// point, or every point in a rectangle, a typed depth (627).
//
// Records, contours and closure as for the other contour edits (drawing/ContourPointEdits.h):
// the picked contour goes through the active-object buffer and comes back as the last
// contour of its layer. A depth turns a point into an op-12 record whose z is the depth. The
// depth of a contour start (op 11, whose z carries contour marks) is held by an op-12 record
// right after the start at the same place; a point that follows a start at another place
// must not be op 12, so an op-10 copy of the start is put between them when needed.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"

namespace zevo {

// Record index of a contour moved to (x, y): index 0 stays a start (op 11); the closing
// point of a closed contour also becomes the start (the whole record, its z included, made
// op 11). Other records keep op and z.
void MoveContourPoint(std::vector<TVectorRecord>& contour, int32_t index, float x, float y);

// Record index of the contour (records from its op-11 start to its last point) gets the
// depth: see the header for the records put in.
void SetContourPointDepth(std::vector<TVectorRecord>& contour, int32_t index, float depth);

// Every record from index 1 on with op 10, 11 or 12 inside the rectangle (bounds included)
// gets the depth by the rules of SetContourPointDepth, applied to its own contour.
void SetDepthsInRectangle(std::vector<TVectorRecord>& records, const TWorldRect& rect, float depth);

// The foot of the perpendicular from (x, y) onto the line a-b; false (x, y unchanged) when a
// and b coincide.
bool ProjectOntoLine(const TVectorRecord2D& a, const TVectorRecord2D& b, float& x, float& y);

// Command 618.
void MovePoints();
// Command 612.
void AlignPoints();
// Command 627.
void SetPointsZ();

}  // namespace zevo
