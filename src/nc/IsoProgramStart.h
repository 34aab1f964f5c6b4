// The program starts of the ISO and Fanuc-type controllers: the set-up codes, the first
// tool call, the spindle start and the first positioning of the dialects 0, 8, 10, 13,
// 15, 17, 18, 19, 21, 24, 26 to 30, 33, 38, 42, 43, 57, 60 to 62, 65, 84, 85, 89, 90,
// 92, 102 to 104. Notation and building blocks: NcPreamble.h.
#pragma once

#include "nc/NcGeneratorState.h"

namespace zevo {

// The sequence of the state's Dialect; nothing for a dialect of another family. Unless a
// sequence says otherwise, the first tool is taken (CurrentToolNumber := FirstToolNumber,
// CurrentSpeed := FirstToolSpeed) before its first block, and LastPosition changes only
// through the start-position rule. Exceptions: 8, 10, 102 and 103 take no tool; 38 takes
// only its number; 30 always positions at the first move; 62 positions at X0 Y0.
void WriteIsoProgramStart(TNcGeneratorState& state);

}  // namespace zevo
