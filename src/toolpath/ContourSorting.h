// Contour sorting: the order of the contours of a vector file is the order in which the
// machine cuts them. Three reorderings change a file in place:
// - SortContoursByTravel: five candidate orders and the file's own order; the one with the
//   shortest travel between contours wins. Travel is the sum of the straight distances
//   from the end point of a contour to the start of the next one (core/ContourTable.h
//   gives both points).
// - SortContoursInnerFirst: every closed contour gets as parent the nearest contour that
//   encloses a point just left of it (found on the horizontal line at its middle height);
//   mode 0 writes inner contours before the contours that enclose them, mode 1 level by
//   level from the outside, each level joined into one path by pen-up moves.
// - ReverseContourOrder: the contours from the last to the first, each keeping its
//   direction.
//
// A contour runs from a contour start (op 11) to the record before the next one. Records
// ahead of the first contour start (a tool head, an extents pair) belong to no contour and
// stay at the head of the file through every sort.
//
// Every selection takes the smallest key and, of equal keys, the contour that comes first
// in the file. Any finite key competes, however large; a contour whose key is not a finite
// number is never taken, and an order that misses a contour never replaces the file. The
// searches run through indexes (the start grid of toolpath/StartGrid.h, bands of contour
// heights) that give exactly what a plain scan over all contours gives.
//
// Work files in WorkFolder (13-byte records): the travel sort writes the winning order to
// "VekAR7.TMP" (grid sweep), "VekAR3.TMP" (rising Y), "VekAR4.TMP" (rising X), "VekAR5.TMP"
// (corner distance) or "VekAR6.TMP" (nearest neighbour) and renames it onto the file. The
// nesting sort splits the file into "VekAR2.TMP" (closed contours, core/ContourSplit.h) and
// "VekAR3.TMP" (open paths), writes mode 0 to "VekAR4.TMP" and mode 1 to "VekAR5.TMP", and
// empties "VekAR2.TMP" and "VekAR3.TMP" at its end. ReverseContourOrder writes the file's
// ".BAK" name. A file is replaced only by a complete new file, with one rename.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ContourTable.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"

namespace zevo {

// Reorders the contours of file for the shortest travel. CalcErrorCode: 0 done (the file
// is left byte for byte as it was when its own order is at least as short as every
// candidate); 1 cancelled with Esc (the file unchanged); 1103 fewer than 4 records; 1101
// more than 262,031 contours; 1001 and up the file errors. ReliefStatus holds the table's
// status. Shows nothing: the caller reports CalcErrorCode.
void SortContoursByTravel(const std::string& file);

// Nesting sort of file in place: mode 0 inner contours first (the open paths ahead of all
// closed contours), mode 1 by nesting levels from the outside (the open paths after them),
// every level written however few records it holds.
// secondName is not used by these modes. Closed contours whose enclosure links run in a
// loop (self-intersecting contours can give such links) are written too: the loop's
// contour with the lowest number is taken as a root. A file of more than 262,031 closed
// contours shows "Zu viele Konturen!", one without closed contours message 62; both leave
// the file unchanged and CalcErrorCode 0. Esc leaves CalcErrorCode 1 and the file as it
// was. Drawn: the status text above 32,001 contours, the progress bar.
void SortContoursInnerFirst(const std::string& file, const std::string& secondName, uint8_t mode);

// The contours of file from the last to the first. A contour start directly followed by
// another start is dropped (the second takes its place). A file without a contour start
// is left as it is; more than 65,536 contours give CalcErrorCode 101 (kErrContourTooManyPieces)
// and leave the file unchanged; file errors give their codes (1001 and up).
void ReverseContourOrder(const std::string& file);

// ReliefStatus read as an unsigned number, and set back to 0.
uint16_t ReadReliefStatus();
void ClearReliefStatus();

// ---- The pieces of the sorts, for callers and tests ---------------------------------------

// The crossings of one contour with the horizontal line at y. Walks the records after the
// contour's start up to its last one, each with the record before it; when either of the
// two lies exactly at height y, y is raised by 0.00002 and the walk starts again. A record
// of op 10 or 12 gives the crossing of its segment when that lies strictly inside it;
// other ops give none. Nothing when y lies outside the contour's height range.
struct TScanlineCrossings {
    double SmallestX;     // of all crossings; +infinity when there is none
    int32_t CountBelow;   // crossings with X < limit
    double LargestBelow;  // the largest of those; -infinity when there is none
};
TScanlineCrossings ScanlineCrossings(const TVectorRecord* records, int32_t count, const TContourEntry& contour,
                                     double y, double limit);

// Polled by the order computations: Escape answers true to stop (the result then holds
// what was taken so far), Step gets the number of contours taken. Either may be empty.
struct TSortPolls {
    std::function<bool()> Escape;
    std::function<void(int32_t)> Step;
};

// The candidate orders of the travel sort. The grid sweep walks cells of max(2, extent / 20)
// from the top left corner of bounds, rows downwards and each row rightwards, and in each
// cell takes every start left of its right edge and above its lower edge, nearest to the
// cell's corner first (Escape after each cell). The others take the lowest start Y, the
// lowest start X, the start nearest the top left corner, or the start nearest the end of
// the contour taken last, beginning at the top left corner (Escape after each contour).
enum class TTravelOrder : uint8_t { GridSweep, RisingY, RisingX, CornerDistance, NearestNeighbour };
// Contour numbers in the order taken; contours whose key is no finite number are missing.
std::vector<int32_t> TravelOrder(const std::vector<TContourEntry>& contours, const TWorldRect& bounds,
                                 TTravelOrder kind, const TSortPolls& polls);
// The travel of the contours in that order.
double OrderTravel(const std::vector<TContourEntry>& contours, const std::vector<int32_t>& order);

// The parent of every contour (-1 for none): of the contours that enclose the point just left
// of its smallest crossing with the line at its middle height (an odd number of crossings left
// of the point), the one whose crossing lies nearest to the point. Stops early on Escape
// (polled after each contour; the rest keep -1).
std::vector<int32_t> NestingParents(const TVectorRecord* records, int32_t count,
                                    const std::vector<TContourEntry>& contours, const TSortPolls& polls);
// Parent links that run in a loop: the loop's lowest contour number becomes a root (-1).
void BreakParentLoops(std::vector<int32_t>& parents);

}  // namespace zevo
