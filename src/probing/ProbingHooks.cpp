/*
 * Assigns three probing entry points to hook variables; calls through those hooks reach this code
 * only after the registration.
 */
#include "probing/ProbingHooks.h"

#include "machine/MachineControlWindow.h"
#include "probing/ProbeAndMill.h"
#include "probing/RectangleProbe.h"
#include "probing/ZeroPointDialog.h"

namespace zevo {

void RegisterProbingHooks() {
    RunMcgRectangleProbeHook = RunMcgRectangleProbe;
    RunProbeAndMillMenuHook = RunProbeAndMillMenu;
    RunZeroPointDialogHook = RunZeroPointDialog;
}

}  // namespace zevo
