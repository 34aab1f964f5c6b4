// Splitting polylines at their crossings: a file is cleaned (points closer than 0.002 to
// the record before them, starts directly followed by another start and records of other
// kinds dropped) and every polyline is cut at each point where it crosses another one or
// itself, so that the pieces between crossings can be filtered and joined again.
//
// Failures go to ReliefStatus: 1 when Escape stopped the search, 1101 with more than
// 20,000 crossings; the destination then holds the cleaned source uncut.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

inline constexpr int32_t kMaxSplitCrossings = 20000;

// Writes the cleaned source into destination, cut at all crossings (ends of segments
// included; a crossing within 0.0002 of the start of either contour is no cut). At each
// cut the crossing point ends one piece and starts the next.
void CleanAndSplitAtCrossings(const std::string& sourceFile, const std::string& destinationFile);

// CleanAndSplitAtCrossings; status 3 when ReliefStatus is above 0 afterwards, else 0.
void SplitAtCrossings(const std::string& sourceFile, const std::string& destinationFile, uint8_t& status);

}  // namespace zevo
