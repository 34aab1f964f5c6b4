/*
 * Answers the machining feature command by naming it in a notice.
 */
#include "reliefmodel/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunMachiningFeatureDialog() { ShowCommandNotAvailable("RunMachiningFeatureDialog"); }

}  // namespace zevo
