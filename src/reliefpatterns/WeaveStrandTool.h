// The weave strand tool (property "RWEAS1", op -961, relief command 1818): stamps one
// strand (a single contour of kActiveObjectsFile) with its cross-section profile while its
// height varies along it: it starts at height factor A, moves along a cubic S-curve to M in
// a flat middle part of MiddleLength centred at MiddlePosition x the strand's length, and
// along a second S-curve to E at its end. A factor f means a height offset of (f - 1) h0,
// h0 the strand height of the profile. The strand is walked by the weave's rules: its
// records are emitted as they are reached, each transition is cut into pieces of at most
// its length / samples.
//
// Statuses in ReliefStatus: 2 fewer than 2 records; 3 several contours, or a middle part
// leaving less than 0.01 mm at either end; 1106 a strand height below 0.0002 (float
// relief). Nothing is stamped with a status set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "reliefmodel/PatternToolProperties.h"

namespace zevo {

inline constexpr int16_t kWeaveStrandOp = -961;
inline constexpr int16_t kWeaveStrandCommand = 1818;
inline constexpr int16_t kMsgWeaveStrandTitle = 3410;
inline constexpr int16_t kStatusTooFewRecords = 2;
inline constexpr int16_t kStatusStrandShape = 3;
inline constexpr int16_t kStatusStrandTooLow = 1106;

// The 3D path of a strand (its records; samples clamped to 10 .. 50) into output; sets
// ReliefStatus (0 when the path was made).
void GenerateStrandPath(std::vector<TVectorRecord> strand, const TWeaveStrandProperty& p, float h0, int32_t samples,
                        std::vector<TVectorRecord>& output);
// The strand height of a float relief's profile: the last height of the strictly rising
// run from the first point (0 when the first height is not above 0).
float FirstPeakHeight(const std::vector<float>& heights);
void ComputeWeaveStrand(const TWeaveStrandProperty& p, int32_t samples, bool show);
// Every contour start of the file gets Z 0. A new application's contours are not joined,
// so each gets a property number of its own; a tag kept from an earlier application would
// have this tool's property stored over that application's.
void ClearContourTags(const std::string& name);

// Command 1818 (1) and the re-edit of the function list (0).
void RunWeaveStrandTool(uint16_t runFlag);
void RecomputeWeaveStrand(int32_t n);
void RegisterWeaveStrandHooks();

}  // namespace zevo
