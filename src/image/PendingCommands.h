// Commands of the image tracing, photo engraving and rhinestones that the dispatcher and the input loop start but whose
// routines are not built yet. Each shows that the command is not available yet
// (ShowCommandNotAvailable) and changes nothing; the module that builds the routine
// removes its entry here. Numbers are the command codes that run them.
#pragma once

#include <cstdint>

namespace zevo {

// 1203
void RunMillingSimulationCommand();
// 1204
void RunSimulationExportCommand();

}  // namespace zevo
