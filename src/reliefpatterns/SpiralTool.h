// The spiral tool (property "RSCHNE", op -963): stamps a spiral strand around a centre
// point into the working relief. The spiral runs from a start radius to an end radius with
// a radial pitch per turn while its path rises from a start Z to an end Z; full circles
// may close it at its inner or outer end; the strand's cross-section is a profile file.
// The object that carries the property is the centre point itself (a contour start and
// one point), written by the tool.
//
// Circle modes: 'N' none, 'J' a circle at the outer end, 'E' at the inner end, 'K' both.
//
// Work files: "SPVERL.TMP" the profile of a computation; kActiveObjectsFile the centre
// point object.
//
// Errors: a profile file that is missing or empty shows the file-not-found message and
// nothing is computed; parameters that give no spiral (equal radii, a pitch or angle step
// of about 0) stamp nothing without a message; a spiral that needs more than
// kSpiralMaxRecords points is cut there with message kMsgSpiralTooLong. Esc during the
// stamping sets CalcErrorCode 1 and nothing is merged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "reliefmodel/PatternToolProperties.h"

namespace zevo {

inline constexpr int16_t kSpiralOp = -963;
inline constexpr int32_t kSpiralMaxRecords = 100000;
// Messages of the dialog and the spiral form.
inline constexpr int16_t kMsgSpiralTitle = 3368;
inline constexpr int16_t kMsgSpiralCentre = 1134;
inline constexpr int16_t kMsgSpiralForm = 1410;
inline constexpr int16_t kMsgSpiralCircles = 2950;
inline constexpr int16_t kMsgSpiralFormTitle = 215;
inline constexpr int16_t kMsgSpiralTooLong = 3591;

// The path of a spiral into records (cleared first): angles in radians, pitch and Z per
// turn taken as absolute values, negative radii as 0. True (and no records) when the
// parameters give no spiral; truncated is set when the path was cut at kSpiralMaxRecords.
bool BuildSpiralPath(std::vector<TVectorRecord>& records, char circleMode, float centreX, float centreY,
                     float startRadius, float endRadius, float startAngle, float angleStep, float pitch,
                     float zPerTurn, float startZ, float endZ, bool& truncated);
// Z per turn of a spiral: |endZ - startZ| / (|startRadius - endRadius| / pitch); 0 for
// equal radii or a pitch of 0 (which then give no spiral instead of a division by 0).
float SpiralZPerTurn(float startRadius, float endRadius, float pitch, float startZ, float endZ);
// The computation: the profile copied to "SPVERL.TMP", the path built and stamped with the
// profile at the base height, merged by the combination mode (always drawn).
void ComputeSpiral(const TSpiralProperty& p);

// A new application (run flag's low byte not 0: the centre starts in the middle of the
// plate, no objects are picked) or the re-edit of the centre point object (0).
void RunSpiralTool(uint16_t runFlag);
void RecomputeSpiral(int32_t n);
void RegisterSpiralHooks();

}  // namespace zevo
