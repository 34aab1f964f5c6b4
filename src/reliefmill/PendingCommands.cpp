#include "reliefmill/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunReliefProjectionStart() { ShowCommandNotAvailable("RunReliefProjectionStart"); }

void RunReliefWorkspace(int16_t) { ShowCommandNotAvailable("RunReliefWorkspace"); }

}  // namespace zevo
