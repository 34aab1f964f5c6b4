#include "projection/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunSupportPointProjection(TProjectionRecord&) { ShowCommandNotAvailable("RunSupportPointProjection"); }

}  // namespace zevo
