#include "nc/PendingCommands.h"

#include "shell/Dispatcher.h"

namespace zevo {

void RunAutoExportMenu() { ShowCommandNotAvailable("RunAutoExportMenu"); }

}  // namespace zevo
