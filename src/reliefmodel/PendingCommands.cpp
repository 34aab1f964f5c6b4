#include "reliefmodel/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunMachiningFeatureDialog() { ShowCommandNotAvailable("RunMachiningFeatureDialog"); }

void RunBoundaryCommand() { ShowCommandNotAvailable("RunBoundaryCommand"); }

}  // namespace zevo
