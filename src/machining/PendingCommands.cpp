#include "machining/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunDrillPatternCommand() { ShowCommandNotAvailable("RunDrillPatternCommand"); }

void RunLeadInOutCommand() { ShowCommandNotAvailable("RunLeadInOutCommand"); }

void RunHoldingTabsCommand() { ShowCommandNotAvailable("RunHoldingTabsCommand"); }

void RunClearingPatternsCommand() { ShowCommandNotAvailable("RunClearingPatternsCommand"); }

void RunHoldingTabsShort() { ShowCommandNotAvailable("RunHoldingTabsShort"); }

void RunMachiningPropertyCommand(uint8_t) { ShowCommandNotAvailable("RunMachiningPropertyCommand"); }

void RunInlayMenu() { ShowCommandNotAvailable("RunInlayMenu"); }

void RunLaserHatching() { ShowCommandNotAvailable("RunLaserHatching"); }

void RunInlayClearing() { ShowCommandNotAvailable("RunInlayClearing"); }

void RunLatheContourPath() { ShowCommandNotAvailable("RunLatheContourPath"); }

void RunContourClearingWorkspace(int16_t, uint8_t) { ShowCommandNotAvailable("RunContourClearingWorkspace"); }

}  // namespace zevo
