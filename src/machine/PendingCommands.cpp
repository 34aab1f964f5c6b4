#include "machine/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

bool ChooseMachineTypeNotAvailable(TMachineRecord&, uint8_t&) {
    ShowCommandNotAvailable("ChooseMachineType");
    return false;
}

void RunGuidedMachineSetupNotAvailable(TMachineRecord&) { ShowCommandNotAvailable("RunGuidedMachineSetup"); }

void RunProbeAndMillMenuNotAvailable(TMachineRecord&, TPathRunContext&) {
    ShowCommandNotAvailable("RunProbeAndMillMenu");
}

void RunZeroPointDialogNotAvailable(TMachineRecord&, TPathRunContext&) {
    ShowCommandNotAvailable("RunZeroPointDialog");
}

}  // namespace zevo
