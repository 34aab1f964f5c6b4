#include "nc/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunAutoExportMenu() { ShowCommandNotAvailable("RunAutoExportMenu"); }

}  // namespace zevo
