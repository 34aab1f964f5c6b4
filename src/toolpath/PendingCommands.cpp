#include "toolpath/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunCutDepthCommand(uint8_t) { ShowCommandNotAvailable("RunCutDepthCommand"); }

void RunLineStyleMenu() { ShowCommandNotAvailable("RunLineStyleMenu"); }

}  // namespace zevo
