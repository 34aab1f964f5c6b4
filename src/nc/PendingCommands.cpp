/*
 * Answers two menu commands with a notice that carries the command's name.
 */
#include "nc/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunAutoExportMenu() { ShowCommandNotAvailable("RunAutoExportMenu"); }

void RunShortAutoExportMenu() { ShowCommandNotAvailable("RunShortAutoExportMenu"); }

}  // namespace zevo
