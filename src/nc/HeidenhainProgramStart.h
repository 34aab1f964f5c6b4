// The program starts of the Heidenhain controllers: the DIN/ISO dialect 1 and the
// plain-language dialects 22, 47, 54, 68 to 71, 73, 93, 99 and 105 (blank form, tool
// definition and call, "L" positioning blocks). Notation and building blocks: NcPreamble.h.
#pragma once

#include "nc/NcGeneratorState.h"

namespace zevo {

// The sequence of the state's Dialect; nothing for a dialect of another family. Every
// dialect takes the first tool before its first block. 73 clears CoolantPending (its
// positioning switches the coolant on with M13); 99 with the rotary axis and no start
// position positions at 0 on the axis the rotary axis replaces and leaves LastPosition X,
// Y as they were (rounded to the dialect's resolution).
void WriteHeidenhainProgramStart(TNcGeneratorState& state);

}  // namespace zevo
