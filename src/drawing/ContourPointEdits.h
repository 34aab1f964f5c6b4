// Edits of single contours of the current layer: the start point of a closed contour, the
// deletion of one segment, and the deletion of one point or of every point in a dragged
// rectangle. Each edit takes the picked contour out of the current layer into the
// active-object buffer kActiveObjectsFile, changes it there and appends the result to the
// end of the layer, so that an edited contour is always the last contour of its layer.
// The buffer is emptied (ActiveBufferInUse := 0) on every way out, cancels included.
//
// A contour's points are its records of ops 10, 11 and 12; a contour is closed when its
// first and last records lie within 0.001 mm (SamePoint2D). Segment k joins record k - 1
// to record k.
#pragma once

#include <string>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"

namespace zevo {

// Command 607: picks a closed contour and a point of it, which becomes its start; the
// outline stays the same. An open contour gives error message 1508 and goes back unchanged
// (at the end of the layer), as does a cancelled second pick.
void SetContourStartPoint();
// Command 619: deletes the picked segment. The part before it (when it has at least two
// points) and the part after it (when it has more than one record, its first made a start)
// are appended to the layer; a closed contour becomes one or two open ones.
void DeleteSegment();
// Command 613 (mode unused): deletes the picked point, or, when a rectangle is dragged,
// every point of the touched contours inside it. MouseButtons is 2 afterwards.
void DeletePoints(uint8_t mode);

// With the left button held at corner 1 of rect: follows the cursor with a rubber rectangle
// in XOR colour 12 until every button is up, erases it, and orders the corners (corner 1 the
// lower left). True when the rectangle is wider and higher than 6 pixels; false for a plain
// click (the button already up after 20 ms: corner 2 is corner 1) or a small drag.
// Leaves the fill style 8 in colour 12.
bool DragPickRectangle(TWorldRect& rect);

// The turning sense of the first contour of a small vector file: true when the contour runs
// downward at its leftmost point (counter-clockwise with y upward). False for files of fewer
// than 4 records and when the leftmost point is record 0.
bool IsContourFileCounterClockwise(const std::string& name);

}  // namespace zevo
