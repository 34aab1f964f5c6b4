// The contour-guided patterns of the relief finishing pass: they follow the boundary
// contours instead of the relief box.
//   G      a meander of horizontal lines from the top
//   Q      rectangular rings (from the outside for direction 'A', else from the inside)
//   q      a round spiral over the circle through the group rectangle's corners
//   U u    rings that morph the outer contour into its centre line (U) or centre point (u)
// The contours are grouped (each outer contour with the contours inside it); for each group
// the pattern is laid over the group's extents (widened by 0.01 mm), clipped to the group's
// contours and appended to the target. G then joins pieces whose gap is below the distance.
//
// Work files (WorkFolder, core/WorkFiles.h): kGuideContourFile the contours, then in group
// order; kGuideOrientedFile the oriented contours; kGuideGroupFile the pattern of one group;
// kGuideSplitFile it split at the contours.
//
// ReliefStatus: 2 for a contour file of 3 records or fewer (no pattern, the target is left
// as it was). CalcErrorCode above 0 (grouping or clipping) stops the group loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

// The status of a contour file too short for a pattern.
inline constexpr int16_t kReliefStatusNoContours = 2;

// Reads the whole contour file (any length) and builds the pattern into target.
void GenerateContourGuidedPattern(const std::string& contourFile, char letter, char direction, float step,
                                  float spiralAngleStep, float distance, const std::string& target);

// The groups of the contours and their patterns (see above); distance is held to at least
// 1.05 x step.
void BuildContourGuidedPaths(const std::vector<TVectorRecord>& contours, char letter, const std::string& target,
                             float distance, char direction, float spiralAngleStep, float step);

// The pattern of one group, clipped to it and appended to target.
void GenerateGroupPattern(const std::vector<TVectorRecord>& group, char letter, char direction, float step,
                          float spiralAngleStep, float distance, const std::string& target);

// The middle of the lowest and highest Y of the point records (ops 10 to 12); 0 for none.
float MiddleYOfRecords(const std::vector<TVectorRecord>& records);

// Appends source to target, every line start (op 11) closer than gap to the record before
// it turned into a line-to (op 10).
void JoinCloseStarts(const std::string& source, const std::string& target, float gap);

// The bytes of source copied to target (appended when append is set).
void AppendFileBytes(const std::string& source, const std::string& target, bool append);

}  // namespace zevo
