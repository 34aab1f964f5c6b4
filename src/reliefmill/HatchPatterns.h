// The two-dimensional patterns of the relief machining strategies that use the hatch
// engine (toolpath/HatchEngine.h) or the offset-ring clearing (toolpath/OffsetRings.h):
//   B Y b y   hatching over the relief box (Y and y cross-hatched at angle and angle + 90)
//   A a Z z   hatch clearing inside the boundary contours (A and Z then the contours)
//   D         offset rings inside the boundary contours, linked
//   E F       hatch clearing and one set of rings along the contours
//   r s       slanted lines falling (r) or rising (s) by one step across the box
// and the joining of one-way lines into one back-and-forth path after the drop.
//
// Output: kReliefPatternFile (WorkFolder, core/WorkFiles.h), 13-byte TVectorRecords with Z
// 0, op 11 line starts and op 10 line-tos. Every generator empties it first, so a failed
// generator never leaves the pattern of an earlier pass behind.
//
// Work files: kHatchSourceFile and kHatchLinesFile (the hatch engine's 9-byte files),
// deleted afterwards; kReliefRingFile (the rings) and kReliefOrientedFile (the oriented
// boundary contours the rings start from).
//
// Errors:
//   GenerateHatchPattern: a hatch error sets ReliefStatus 1 and stops the second hatch.
//   GenerateClearingPattern, GenerateContourClearingPattern: a hatch error goes into
//   CalcErrorCode as error + 20 and no hatch lines are written; the ring clearing reports
//   through CalcErrorCode (toolpath/OffsetRings.h).
#pragma once

#include <cstdint>
#include <string>

#include "core/MachiningSections.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"

namespace zevo {

// The colour in which the clearing patterns are drawn while they are made.
inline constexpr int16_t kReliefPatternPen = 12;

// Hatching of the box less half a cell on every side at step and angle (degrees); link
// flag 1 for B and Y, 0 for b and y (one-way lines); Y and y add a second hatch at
// angle + 90 degrees.
void GenerateHatchPattern(const TExtentsPair& box, char letter, float step, float cellX, float cellY, float angle);

// A a Z z: hatch clearing inside the contours of contourFile; D: offset rings linked
// forwards for direction 'A', backwards otherwise. Other letters leave the file empty.
void GenerateClearingPattern(const std::string& contourFile, char direction, char letter, float step, float angle,
                             TSpecialCuttingParams& cuttingJob, const TWorldRect& box);

// E (linked) and F (separate lines): hatch clearing, then one set of rings along the
// contours, appended backwards.
void GenerateContourClearingPattern(const std::string& contourFile, char letter, TSpecialCuttingParams& cuttingJob,
                                    float step, float angle, const TWorldRect& box);

// Lines from the left edge to the right edge of the box, each falling (downwards) or
// rising by one step, while a whole line fits; then one half line to the middle of the box
// when half a step is left.
void GenerateSlantedLines(uint8_t downwards, const TExtentsPair& box, float step);

// Rewrites the file so that its lines (an op 11 and the op 10 and 12 records after it)
// form one connected path: the first forwards with its start, then alternately backwards
// and forwards without their starts; a line of one record becomes an op-12 point. Op 9
// ends a line and follows it; other records are written where they come. The file goes
// through its ".BAK" name (deleted afterwards); ReliefStatus is set on a file failure.
void JoinLinesAlternating(const std::string& fileName);

}  // namespace zevo
