// The tools of photo engraving: tools 0-199 of the tool table, and two built-in tools that
// live outside the table: 1001, the flat tool of the power-modulated line engraving, and
// 1002, the stone-blaster nozzle. Both have an empty name and tool number 1.
#pragma once

#include <cstdint>

#include "core/ToolRecord.h"

namespace zevo {

inline constexpr int16_t kLinePowerTool = 1001;
inline constexpr int16_t kStoneBlasterTool = 1002;
// "Flank angle below 5 degrees: not a V-shaped engraving tool!"
inline constexpr int16_t kMsgFlankTooSmall = 3948;
// The tool checks of photo engraving: FrS or FrK, VXY and EVZ above 0, tool number set.
inline constexpr uint8_t kPhotoToolChecks = 30;

TToolRecord BuiltInPhotoTool(int16_t number);
// The tool of a number: 0-199 from the table, 1001 and 1002 built in; false for any
// other number (the tool is then a default record).
bool LoadPhotoTool(int16_t number, TToolRecord& tool);
// ValidateToolRecord with the photo checks, then a flank angle below 5 shows the warning
// 3948 and fails.
bool CheckPhotoTool(const TToolRecord& tool);

}  // namespace zevo
