/*
 * Stands in for routines of the projection workspace: each function passes its own name to
 * ShowCommandNotAvailable and leaves the record it is given untouched. The functions share no
 * state and can be called in any order.
 */
#include "projection/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunMultiPlaneProjection(TProjectionRecord&) { ShowCommandNotAvailable("RunMultiPlaneProjection"); }
void RunSaddleProjection(TProjectionRecord&) { ShowCommandNotAvailable("RunSaddleProjection"); }
void RunEllipseProjection(TProjectionRecord&) { ShowCommandNotAvailable("RunEllipseProjection"); }
void RunPolyRadiusProjection(TProjectionRecord&) { ShowCommandNotAvailable("RunPolyRadiusProjection"); }
void RunPolylineProjection(TProjectionRecord&) { ShowCommandNotAvailable("RunPolylineProjection"); }
void RunCrossedPolylineProjection(TProjectionRecord&) { ShowCommandNotAvailable("RunCrossedPolylineProjection"); }
void RunPolyRingProjection(TProjectionRecord&) { ShowCommandNotAvailable("RunPolyRingProjection"); }
void RunRollingMenu(TProjectionRecord&) { ShowCommandNotAvailable("RunRollingMenu"); }
bool EditTiltSettings(TProjectionRecord&) {
    ShowCommandNotAvailable("EditTiltSettings");
    // False means the settings were not confirmed, so a caller that waits for confirmation does
    // not go on to TiltPathsOnRelief.
    return false;
}
void TiltPathsOnRelief(TProjectionRecord&) { ShowCommandNotAvailable("TiltPathsOnRelief"); }
void RunMultiAxisOutput(TProjectionRecord&) { ShowCommandNotAvailable("RunMultiAxisOutput"); }

}  // namespace zevo
