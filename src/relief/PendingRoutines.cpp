/*
 * Answers two relief commands with a message naming the unavailable routine; arguments are
 * ignored.
 */
#include "relief/PendingRoutines.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunReliefScaleDialog(char, bool) { ShowCommandNotAvailable("RunReliefScaleDialog"); }

void ZoomToRelief() { ShowCommandNotAvailable("ZoomToRelief"); }

}  // namespace zevo
