// Routines of the NC output that built code calls but that are not built yet: each gives
// the neutral answer its comment names. The module that builds a routine removes its
// entry here.
#pragma once

#include "nc/NcGeneratorState.h"
#include "nc/NcText.h"

namespace zevo {

// The program starts of the families not built yet; each writes nothing.
// Heidenhain controllers (1, 22, 47, 54, 68-71, 73, 93, 99, 105).
void WriteHeidenhainProgramStart(TNcGeneratorState& state);
// Siemens controllers (34-36, 51, 64, 72, 74, 75, 83).
void WriteSiemensProgramStart(TNcGeneratorState& state);
// Eckelmann controllers (20, 39, 55, 59, 66, 88, 91, 101, 108, 109).
void WriteEckelmannProgramStart(TNcGeneratorState& state);
// Other machine-tool controllers (2-4, 6, 7, 11, 12, 14, 16, 23, 32, 49, 52, 53, 63, 67,
// 77-79, 87, 97, 98).
void WriteMachineToolProgramStart(TNcGeneratorState& state);
// The name of the stand-in above that the sequence is, or nullptr for a built sequence.
// The driver refuses a pass whose program start is a stand-in.
const char* PendingProgramStartName(void (*sequence)(TNcGeneratorState&));

}  // namespace zevo
