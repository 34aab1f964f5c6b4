// The 3D line tool (property "LINE3D", op -967, relief command 1812): the selected lines
// become 3D lines whose Z runs evenly from StartZ to EndZ along each line, and a cross
// profile hanging from its top is swept along them, so the ridge or groove rises or sinks
// along the line. The tool changes the objects themselves and stores them back.
//
// Settings: StartZ and EndZ of a confirmed dialog go to parameter-store section 28
// (f32 at offsets 279 and 283); the other bytes of the section stay.
//
// Work files: kActiveObjectsFile the lines (rewritten by the end marking and the ramp).
//
// Errors: a missing profile file computes nothing at a new application (no message); at a
// recompute the path stamping shows messages 1704 and 1809. Esc during the sweep:
// CalcErrorCode 1 (ReliefStatus 1 on the float relief), nothing merged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "reliefmodel/SurfaceToolProperties.h"

namespace zevo {

inline constexpr int16_t kLine3DOp = -967;
inline constexpr int16_t kLine3DCommand = 1812;
inline constexpr int16_t kMsgLine3DTitle = 3110;
inline constexpr int16_t kMsgLine3DStartZ = 2131;
inline constexpr int16_t kMsgLine3DEndZ = 2132;
inline constexpr int16_t kMsgLine3DEnds = 1959;
// The records of the active objects the ramp reads and writes back.
inline constexpr int32_t kLine3DMaxRecords = 100000;

// Rewrites kActiveObjectsFile: op-10 points above Z -10000 become op 12, pen-up points op-11
// starts at Z 0; marks the start and the end of every line on the screen.
void MarkLine3DEnds();
// Splits records into lines at every op 11 (ops 10 and 12 belong to the line, all other
// records are dropped) and gives every line of two or more records and positive length a
// Z running from startZ to endZ along it (its start keeps its Z; a line whose first point
// lies away from its start gets a 3D copy of the start at startZ, since the stamping takes a
// start at Z 0); lines of zero length and lone starts are dropped.
void ApplyZRamp(std::vector<TVectorRecord>& records, float startZ, float endZ);
// StoreActiveInReliefObjects with the tag of the first active record: the stored object is
// replaced whole, also when the ramp changed its record count.
void StoreLine3DObjects();
// The sweep over the lines of kActiveObjectsFile (16-bit or float relief).
void ComputeLine3D(const std::string& profileFile, uint8_t endShape, uint8_t mode, float startZ, float endZ,
                   bool draw);

// Command 1812 (1) and the re-edit of the function list (0).
void RunLine3DTool(uint16_t runFlag);
void RecomputeLine3D(int32_t n);
void RegisterLine3DHooks();

}  // namespace zevo
