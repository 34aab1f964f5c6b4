// The strand stamping the pattern tools share: a path of records (3D points whose Z rides
// on the relief) swept with a cross-section profile into a work raster of the current
// relief kind and merged by a combination mode.
//
// 16-bit relief: the profile is resampled (factors 1 and 1) and the records stamped by the
// path-profile kernel, combining by minimum when the profile rises above its start; float
// relief: the profile-stamping kernel over the records' box. Both keep the snapshot
// "ROSICH.TMR" of a complete run.
//
// Errors: CalcErrorCode 1 on Esc (16-bit), ReliefStatus (float, copied into
// CalcErrorCode); nothing is merged then.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "reliefmodel/ProfileTables.h"

namespace zevo {

// The points of a profile file; false (after the file-not-found message) when the file is
// missing, empty or unusable.
bool ReadStrandProfile(const std::string& name, std::vector<TProfilePoint>& points);
// A stored profile name made usable: a ".PLI" name through the project folder, any other
// (a standard name among them) by the standard-profile rule.
void ResolveStrandProfileName(std::string& name);
// Stamps count records with the profile at the base height and merges by mode. The
// records may be changed (op-10 Z values are cleared by the kernels).
void StampStrandRecords(std::vector<TVectorRecord>& records, int32_t count, const std::vector<TProfilePoint>& points,
                        float baseHeight, bool draw, bool roundedEnds, uint8_t mode);

}  // namespace zevo
