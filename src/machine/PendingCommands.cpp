#include "machine/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunProbeAndMillMenuNotAvailable(TMachineRecord&, TPathRunContext&) {
    ShowCommandNotAvailable("RunProbeAndMillMenu");
}

void RunZeroPointDialogNotAvailable(TMachineRecord&, TPathRunContext&) {
    ShowCommandNotAvailable("RunZeroPointDialog");
}

}  // namespace zevo
