#include "machining/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunDrillPatternCommand() { ShowCommandNotAvailable("RunDrillPatternCommand"); }

void RunMachiningPropertyCommand(uint8_t) { ShowCommandNotAvailable("RunMachiningPropertyCommand"); }

void RunInlayMenu() { ShowCommandNotAvailable("RunInlayMenu"); }

void RunLaserHatching() { ShowCommandNotAvailable("RunLaserHatching"); }

void RunInlayClearing() { ShowCommandNotAvailable("RunInlayClearing"); }

void RunLatheContourPath() { ShowCommandNotAvailable("RunLatheContourPath"); }

}  // namespace zevo
