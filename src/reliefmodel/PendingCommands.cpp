#include "reliefmodel/PendingCommands.h"

#include "shell/Dispatcher.h"

namespace zevo {

void RunMachiningFeatureDialog() { ShowCommandNotAvailable("RunMachiningFeatureDialog"); }

void RunBoundaryCommand() { ShowCommandNotAvailable("RunBoundaryCommand"); }

}  // namespace zevo
