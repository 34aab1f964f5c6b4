/*
 * Answers the projection start command by reporting it as unavailable.
 */
#include "reliefmill/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunReliefProjectionStart() { ShowCommandNotAvailable("RunReliefProjectionStart"); }





}  // namespace zevo
