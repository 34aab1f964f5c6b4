// Blocks of machine cycles that tool changes and program starts write: homing with the
// rotary axis, dwells, the tool-use condition and tool variables of dialect 40, and the
// cycle call of dialect 7. Each emits its blocks itself.
#pragma once

#include "nc/NcGeneratorState.h"

namespace zevo {

// With RotaryWordsOn: "G115 Y0" (rotary axis replacing X) or "G115 X0", the rotary letter
// (" A", " B", " C"; two blanks for another letter) and half the cylinder diameter.
void WriteHomeAxes(TNcGeneratorState& state);
// A dwell by the spindle speed (rounded): up to 15000 rpm "G4 X2", up to 30000 "G4 X3",
// above "G4 X4".
void WriteDwellFixed(TNcGeneratorState& state);
// "G04 X" and the dialect's DwellTime in seconds (three decimals, trailing zeros and a
// bare point dropped), when that time is above 0.
void WriteDwell(TNcGeneratorState& state);
// Counts UseCounter up and emits "if $nutze" + counter + "==1".
void WriteToolUseCondition(TNcGeneratorState& state);
// When the tool-list entry ToolIndex (not above ToolCount) is the tool in the spindle:
// "//" and the five variables $Tooldia, $Tooltip, $Toolangle, $Tooldia2 and $ZTIEFE.
void WriteToolVariables(TNcGeneratorState& state);
// "F" + the cycle feed (Dialect7Value in mm/min) + " G188 G79" when that feed is above
// 0.01 m/min, else "G188 G79".
void WriteCycleCall(TNcGeneratorState& state);

}  // namespace zevo
