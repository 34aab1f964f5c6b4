#include "probing/ProbingHooks.h"

#include "machine/MachineControlWindow.h"
#include "probing/RectangleProbe.h"

namespace zevo {

void RegisterProbingHooks() { RunMcgRectangleProbeHook = RunMcgRectangleProbe; }

}  // namespace zevo
