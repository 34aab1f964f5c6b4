/*
 * Passes each command's own name to ShowCommandNotAvailable as a literal, which has to change
 * along with the function's name.
 */
#include "text/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunLayoutFunctions() { ShowCommandNotAvailable("RunLayoutFunctions"); }

void RunSignNavigator() { ShowCommandNotAvailable("RunSignNavigator"); }

void RunBackgroundImageCommand() { ShowCommandNotAvailable("RunBackgroundImageCommand"); }

}  // namespace zevo
