// Routines of the NC output that built code calls but that are not built yet: each gives
// the neutral answer its comment names. The module that builds a routine removes its
// entry here.
#pragma once

#include "nc/NcGeneratorState.h"
#include "nc/NcText.h"

namespace zevo {

// The tool changes with machine cycles (dialects 2, 4, 12, 19, 20, 24-27, 39, 42, 43, 45,
// 48, 55, 59, 61, 62, 66, 77, 78, 80-84, 87, 90-92, 98, 108, 109): the plain change.
void WriteCycleToolChange(const NcText& position, TNcGeneratorState& state);
// The tool changes of the conversational and special dialects (9, 22, 32, 40, 47, 54, 68-71,
// 73-75, 93, 99, 102, 103, 105, 106): the plain change.
void WriteSpecialToolChange(const NcText& position, TNcGeneratorState& state);

}  // namespace zevo
