// Edits of one contour of the current layer at a picked segment: closing the contour,
// inserting a point with a rubber band, splitting the contour at the foot of a pick and
// cutting two segments back to the crossing of their lines. Each takes the picked contour
// out of the layer into the active-object buffer kActiveObjectsFile, builds the changed
// contour in kScratchFile and appends it to the end of the layer; whatever fails puts the
// contour back unchanged. A contour that cannot be appended again stays active (see
// ReturnToLayerOrKeep), so no edit loses it.
//
// Segment i joins record i - 1 to record i; the picked segment is the one whose end
// record (op 10, 12 or 18) lies nearest the pick by segment distance. A contour without
// a segment (its nearest index 0) is never edited.
#pragma once

#include <cstdint>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

// Command 610: closes the picked contour (nearest by point) with a line back to its start
// (the start's Z kept) when its last point differs from its start in X or Y and it has
// more than two records.
void CloseContour();
// Command 617: inserts one point into the picked segment, placed with a rubber band from
// the segment's ends: left button the cursor (snapped) or the typed point, right button the
// foot of the first pick on the segment, middle button cancels. Between two op-12 points
// the new point is op 12 with its Z interpolated by the distances to the ends; otherwise
// op 10 at Z 0. CalcErrorCode := 0 when a point was inserted, else 1.
void InsertPoint();
// Command 621: splits the contour into two at the foot of the perpendicular from the pick
// onto the nearest segment (only when it falls on the segment); the two parts meet there.
void SplitSegment();
// Command 660: two segments of one contour, neither the same nor neighbours, are cut back
// to the crossing X of their lines. First segment before the second: the part between them
// is cut out; after it: only the loop between them remains, closed at X. Parallel lines,
// neighbours or a cancelled second pick put the contour back.
void AddIntersectionPoints();

// The new point of InsertPoint between A (record i - 1) and B (record i) at c: op 12 with
// Z interpolated from B to A by the 2D distances when both are op 12 (A's Z when c lies on
// both), else op 10 at Z 0.
TVectorRecord InsertedPoint(const TVectorRecord& a, const TVectorRecord& b, float cx, float cy);
// The contour of AddIntersectionPoints for segments i1 and i2 (|i1 - i2| >= 2) meeting at
// (x, y).
std::vector<TVectorRecord> CutAtIntersection(const std::vector<TVectorRecord>& r, int32_t i1, int32_t i2, float x,
                                             float y);

}  // namespace zevo
