// Services on open profile curves (op 11 start, op 10 / 12 line points) that the profile-depth
// toolpath and the projection services share.
#pragma once

#include <string>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

// True when a line point (op 10 or 12) of the profile file lies more than 0.002 above the
// first op-10, op-11 or op-12 record; false for a file that rises less, holds no such record
// or cannot be read.
bool AnyPointAboveFirstY(const std::string& file);

// Offsets an open profile by distance (the tool radius) into target: the profile is closed
// into one contour around the region under it (down to its lowest Y less the distance),
// that contour is offset to the left at the distance ("VekAR10.TMP" and "VekAR3.TMP" are
// the work files), and the offset is clipped to the band X minX .. maxX + d, Y minY + d ..
// maxY + d of the profile's extents, so only the part above the profile is kept. With
// widenLeft the band begins at minX - d, but only for a profile that rises above its first
// point. A distance of 0 or less copies the profile over target. An offset engine error
// (positive CalcErrorCode) leaves target empty. File names without a folder are taken in
// WorkFolder.
void AddOffsetFrame(const std::string& profile, const std::string& target, bool widenLeft, float distance);

// AddOffsetFrame into "VekAR11.TMP" (not widened) and its first block of at most 5000
// records; empty when the file cannot be read.
std::vector<TVectorRecord> LoadOffsetFrame(const std::string& profile, float distance);

}  // namespace zevo
