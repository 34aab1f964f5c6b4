#include "nc/PendingRoutines.h"

#include "nc/ToolChange.h"

namespace zevo {

void WriteCycleToolChange(const NcText& position, TNcGeneratorState& state) {
    WritePlainToolChange(position, state);
}

void WriteSpecialToolChange(const NcText& position, TNcGeneratorState& state) {
    WritePlainToolChange(position, state);
}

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
