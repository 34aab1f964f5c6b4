// The cutting order of the contours of the current layer, shown and changed by hand.
//
// The order of the contours in a layer file is the order in which the machine cuts them.
// Command 645 shows the running number of every contour at its start point and offers
// nine ways to change the order: the automatic travel sort, a picked contour to the front
// or to the end, one place earlier or later, the reverse order, open paths and closed
// contours onto two layers, and the two nesting sorts (toolpath/ContourSorting.h).
//
// A contour runs from a contour start (op 11) to the record before the next one. Records
// ahead of the first contour start (a tool head, an extents pair) belong to no contour
// and stay at the head of the file when a picked contour goes to the front, as they do
// through every sort.
//
// Files are replaced only by a complete new file (the ".BAK" name written and renamed
// over the file, or the scratch file "VekAR2.TMP"); file errors set CalcErrorCode to their
// codes (1001 and up) and leave the layer as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

// Command 645: the menu of the nine ways at the right edge of the view, shown again after
// every action with the contour numbers drawn, until it is cancelled. Starts by putting
// the active objects back into the current layer (ReturnActiveObjects, parts 7); when that
// fails nothing happens. Ends in the default command mode.
void RunPathSortMenu();

// Draws the running number of each contour of the file (from 1, in file order) on a
// filled box beside its start point, with a 5 x 5 pixel frame round the point.
void ShowContourOrder(const std::string& file);

// Asks for a point (message 1168); unless the left button gave it, nothing happens.
// Otherwise, after an undo snapshot of the current layer, the contour nearest the point
// (by segment) is cut out of the layer and written to its front (behind the records ahead
// of the first contour) or its end. No contour found: the layer stays as it was.
void MovePickedContour(bool toFront);

// Asks for a point (message 32) and swaps the contour nearest to it (by segment) with the
// contour before it (direction 0) or after it (direction 1). The first contour moved one
// place earlier and the last moved one place later stay where they are; a pick that finds
// nothing changes nothing.
void SwapContourWithNeighbour(const std::string& file, uint8_t direction);

// The file's records after the swap of the contour holding record `picked` with its
// neighbour (direction 0 the one before, 1 the one after), as record ranges of the old
// file; the records as they were when there is nothing to swap.
std::vector<TVectorRecord> SwapContourRecords(const std::vector<TVectorRecord>& records, int32_t picked,
                                              uint8_t direction);

}  // namespace zevo
