#include "projection/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunMultiPlaneProjection(TProjectionRecord&) { ShowCommandNotAvailable("RunMultiPlaneProjection"); }
void RunPolylineProjection(TProjectionRecord&) { ShowCommandNotAvailable("RunPolylineProjection"); }
void RunCrossedPolylineProjection(TProjectionRecord&) { ShowCommandNotAvailable("RunCrossedPolylineProjection"); }
void RunSupportPointProjection(TProjectionRecord&) { ShowCommandNotAvailable("RunSupportPointProjection"); }
void RunPolyRingProjection(TProjectionRecord&) { ShowCommandNotAvailable("RunPolyRingProjection"); }

}  // namespace zevo
