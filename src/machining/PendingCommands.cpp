#include "machining/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunLeadInOutCommand() { ShowCommandNotAvailable("RunLeadInOutCommand"); }

void RunHoldingTabsCommand() { ShowCommandNotAvailable("RunHoldingTabsCommand"); }

void RunClearingPatternsCommand() { ShowCommandNotAvailable("RunClearingPatternsCommand"); }

void RunHoldingTabsShort() { ShowCommandNotAvailable("RunHoldingTabsShort"); }

void RunHatchClearing() { ShowCommandNotAvailable("RunHatchClearing"); }

void RunMillingPathCommand() { ShowCommandNotAvailable("RunMillingPathCommand"); }

void RunInlayMenu() { ShowCommandNotAvailable("RunInlayMenu"); }

void RunLaserHatching() { ShowCommandNotAvailable("RunLaserHatching"); }

void RunInlayClearing() { ShowCommandNotAvailable("RunInlayClearing"); }

void RunLatheContourPath() { ShowCommandNotAvailable("RunLatheContourPath"); }

void RunEngravingPath() { ShowCommandNotAvailable("RunEngravingPath"); }

void RunContourClearingWorkspace(int16_t, uint8_t) { ShowCommandNotAvailable("RunContourClearingWorkspace"); }

}  // namespace zevo
