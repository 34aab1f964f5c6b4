#include "machining/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunLatheContourPath() { ShowCommandNotAvailable("RunLatheContourPath"); }

}  // namespace zevo
