// Zoned hatching: the hatch engine (HatchEngine.h) run group by group over a large drawing.
// The contours of the source are split into groups, each an outer contour with the free
// contours inside it (its islands); the groups are visited zone by zone (about 20 by 20
// zones over the drawing, rows from the top, within a row from the left, the group whose
// top-left corner is nearest the zone's top-left corner first) and each is hatched alone,
// so that the engine's bands stay small however large the drawing is. Optionally each
// group's own contours follow its hatch lines.
//
// Files hold 9-byte TVectorRecord2D records. The current group and its hatch lines are
// held in memory (the engine runs on records, HatchContourRecords), so a group costs no
// file work; "VekH2R2.H2R" and "VekH2R3.H2R", the group files of earlier versions, are
// deleted at the end of a zoned run. Work file (WorkFolder): "VekH2R4.H2R" a copy of a
// large group or of the whole source for the outline (left in place).
//
// Finding candidates: the contours are bucketed by the zone whose test first admits them
// (the zone test is monotone in the visiting order), so a zone looks only at its own
// bucket and at the few contours an earlier zone admitted but could not take; islands
// are found through a grid over the contours' lower-left corners. Choice and order are
// those of a scan over the whole table.
//
// ReliefStatus: 0 ok; 1011 fewer than 4 records in the source (the destination stays
// empty); 101 more than 45,001 contours (the whole source is hatched in one run instead);
// file failures through the quiet file routines.
#pragma once

#include <cstdint>
#include <string>

#include "toolpath/HatchEngine.h"

namespace zevo {

// Options of HatchContourFileZoned.
inline constexpr uint8_t kZonedOutlines = 1;  // each group's own contours after its lines
inline constexpr uint8_t kZonedTurnLines = 2;  // with kZonedOutlines: lines along a group's longer side

// ReliefStatus of more contours than the zone table holds (the whole-file fallback).
inline constexpr int16_t kZonedTooManyContours = 101;
inline constexpr int32_t kZonedMaxContours = 45001;

// Hatches the contours of source into destination (rewritten) group by group with the
// caller's pen and parameters (which every group's run changes as HatchContourFile
// does; kZonedTurnLines sets Angle per group). error: that of the last HatchContourFile
// run; its error ends the zone loops, keeping the groups finished so far.
void HatchContourFileZoned(const std::string& source, const std::string& destination, int16_t pen,
                           THatchParams& params, uint8_t options, uint8_t& error);

}  // namespace zevo
