#include "projection/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunMultiPlaneProjection(TProjectionRecord&) { ShowCommandNotAvailable("RunMultiPlaneProjection"); }
void RunSupportPointProjection(TProjectionRecord&) { ShowCommandNotAvailable("RunSupportPointProjection"); }

}  // namespace zevo
