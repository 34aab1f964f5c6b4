#include "drawing/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunTransformCommand() { ShowCommandNotAvailable("RunTransformCommand"); }

}  // namespace zevo
