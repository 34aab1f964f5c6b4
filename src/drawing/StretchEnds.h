// Edits at the ends of stretches (contours) of the current layer: joining two stretches or
// closing one, appending a point, connecting the two nearest contour ends and shortening or
// lengthening an end onto the nearest segment. Each takes the picked stretch out of the
// layer into a work file (the active-object buffer kActiveObjectsFile or kScratchFile),
// changes it there and appends it to the end of the layer, so an edited stretch always
// moves to the end of its layer. A stretch taken out is never lost: one that cannot be
// appended again stays active (ReturnToLayerOrKeep), and one whose work copy cannot be
// written goes back as it was.
//
// A stretch is an op-11 record and the records after it up to the next op-11 record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/VectorRecords.h"

namespace zevo {

// Command 637: picks the end of a stretch (its start reverses it first), then a second
// point with a rubber band: the stretch whose end lies nearest that point, and nearer than
// the first stretch's own start, is joined on by a line; without one the first stretch is
// closed by a line back to its start. Any button but the left puts the stretch back.
void JoinStretches();
// Command 638: picks the end of a stretch (its start reverses it first) and appends one
// line to the point placed with a rubber band (typed, or the cursor snapped with SnapMode).
void AppendPoint();
// Command 629: connects the two contour ends nearest the pick (by |dx| + |dy|), reversing
// the second contour when both ends are starts or both are ends; ends within 0.02 merge.
// Without a second end nearer than the first contour's other end, the contour is closed.
void ConnectPoints();
// Command 626: moves the picked end of a stretch along its last segment until it lies the
// gap (section 0, WidthDistance) short of the line of the nearest segment of the layer; a
// gap longer than the way there puts the end onto its neighbour point. Parallel lines give
// message 437 and change nothing.
void ShortenStretch();

// Takes the stretch whose start or last point (op 10 or 12) lies nearest the point (2D, below
// limit; the first found wins a tie, so a closed contour's start beats its end) out of the
// layer file and appends it to the end of target, drawing it in colour 12. Only stretches
// with at least one op-10 or op-12 record count. atStart tells whether the start was
// nearest. A short write (message 8) leaves the layer and target as they were and finds
// nothing.
void TakeStretchByEnd(const std::string& layer, const std::string& target, const TVectorRecord2D& point, bool& atStart,
                      bool& found, float limit);

// Reverses every contour of a file in place (toolpath/ContourDirection.h,
// ReverseAllContours: file, pen >= 0 draws), which sits above this folder and fills the
// cell.
extern Hook<void(const std::string& fileName, int16_t pen)> ReverseAllContoursHook;

// ---- The pure steps, for tests ---------------------------------------------------------

// The contour read backwards: its first record op 11, every other op 10.
std::vector<TVectorRecord> ReadBackwards(const std::vector<TVectorRecord>& r);
// The stretch r with its first record (start picked) or its last record moved along the
// segment to its neighbour so that it ends gap short of the line a-b; false for parallel
// lines or a stretch of fewer than two records.
bool ShortenEnd(std::vector<TVectorRecord>& r, bool atStart, const TVectorRecord& a, const TVectorRecord& b, float gap);

}  // namespace zevo
