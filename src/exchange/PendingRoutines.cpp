/*
 * Defines one routine with an empty body; calling it changes nothing.
 */
#include "exchange/PendingRoutines.h"

#include "ui/NotAvailable.h"

namespace zevo {

void ResetWindowZoomButton() {}

}  // namespace zevo
