// The weave tool (property "RWEAVE", op -964): the strands in kActiveObjectsFile (any kind,
// open or closed) become raised cords that pass over and under each other. The 3D paths
// come from GenerateWeavePath (reliefpatterns/WeavePath.h) and are stamped with the
// strand's cross-section profile at the base height, then merged by the combination mode
// (OR by default).
//
// Work files: "SPVERL.TMP" the strand profile of a 16-bit computation.
// Errors: ReliefStatus as GenerateWeavePath sets it, 1106 for a float strand height below
// 0.0002; a profile file of at most 1 byte shows the file-not-found message and nothing
// is computed.
#pragma once

#include <cstdint>
#include <string>

#include "reliefpatterns/WeavePath.h"

namespace zevo {

inline constexpr int16_t kWeaveOp = -964;
inline constexpr int16_t kWeaveCommand = 1817;
inline constexpr int32_t kWeaveSamples = 40;
inline constexpr float kWeaveMinStrandHeight = 0.0002f;
inline constexpr int16_t kMsgWeaveTitle = 3424;
inline constexpr int16_t kMsgWeaveNoCrossingNoRunOut = 1610;

// The run entry (0: re-edit of the function list) and the recompute of property n.
void RunWeaveTool(uint16_t runFlag);
void RecomputeWeave(int32_t n);
// The computation on kActiveObjectsFile with the profile file name (a path).
void ComputeWeave(const std::string& fileName, const TWeaveParams& p, float baseHeight, uint8_t combineMode, bool show);

// Enters the re-edit and recompute entries and command 1817 (a new application).
void RegisterWeaveHooks();

}  // namespace zevo
