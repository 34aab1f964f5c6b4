#include "nc/PendingRoutines.h"

namespace zevo {

void WriteHeidenhainProgramStart(TNcGeneratorState&) {}
void WriteSiemensProgramStart(TNcGeneratorState&) {}
void WriteEckelmannProgramStart(TNcGeneratorState&) {}
void WriteMachineToolProgramStart(TNcGeneratorState&) {}

const char* PendingProgramStartName(void (*sequence)(TNcGeneratorState&)) {
    if (sequence == WriteHeidenhainProgramStart) return "WriteHeidenhainProgramStart";
    if (sequence == WriteSiemensProgramStart) return "WriteSiemensProgramStart";
    if (sequence == WriteEckelmannProgramStart) return "WriteEckelmannProgramStart";
    if (sequence == WriteMachineToolProgramStart) return "WriteMachineToolProgramStart";
    return nullptr;
}

}  // namespace zevo
