// Writing a dropped relief path in depth levels with ramped entries.
//
// A dropped path (reliefmill/ReliefDrop.h: op 11 line starts, op 12 points whose Z is a
// depth, positive downwards; op 10 points count as op 12 at the box's bottom) may be deeper
// than one cut. WritePathInDepthLevels cuts it in levels from the top of the box down:
// each level follows the path where it lies within or below the level and stays on the
// level's floor where the path is deeper; each entry into a level is replaced by a ramp
// along the path at the ramp angle. The levels are appended, top level first, to a path
// file that already holds its tool header (created empty when missing).
//
// Memory: the dropped path is read once and every level is sliced and ramped in memory;
// no work file is written per level.
//
// ReliefStatus (core/QuietFiles.h): above 0 on entry, nothing is done; Escape while a
// level is sliced sets 1, the level is finished with what was read and the remaining
// levels are skipped; file failures of the source or target set 1001, 1008 or 1011.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

// The box's Z range is in depths (minimum the top, maximum the bottom), as the relief
// passes normalise it. levelCount is held to 1 ... 100, rampAngle to at least 5 degrees
// (above 88: straight plunges). With useTolerance the first level's top is lowered by
// tolerance + 0.0002 (0.0002 for a tolerance below 0.00005).
void WritePathInDepthLevels(const std::string& source, const std::string& target, TExtentsPair box,
                            int32_t levelCount, float rampAngle, uint8_t useTolerance, float tolerance);

// One level between the depths lower (its top) and upper (its floor) of the path into
// level: points above the level are left out, deeper points are lifted to the floor, each
// entry from above starts a contour at the last point above the level, and the middle one
// of three exactly collinear points is left out.
void SliceDepthLevel(const std::vector<TVectorRecord>& source, std::vector<TVectorRecord>& level,
                     const TExtentsPair& box, float upper, float lower);

// Appends the level to out with each contour entry replaced by a ramp: the first stretch
// of half the ramp length is walked down and back, arriving at its start at full depth.
void RampLevelEntries(const std::vector<TVectorRecord>& level, std::vector<TVectorRecord>& out, float rampLength,
                      float upper, float lower);

// The ramp of one collected stretch (length along it in the plan) into out; lineStart says
// whether the level began with a line start. Records equal to the last one in out in op,
// X, Y and Z are skipped.
void WriteEntryRamp(const std::vector<TVectorRecord>& stretch, float length, float lower, bool lineStart,
                    std::vector<TVectorRecord>& out);

}  // namespace zevo
