#include "exchange/PendingRoutines.h"

#include "ui/NotAvailable.h"

namespace zevo {

bool IsAutoExportOff() {
    return true;
}

void ResetWindowZoomButton() {}

}  // namespace zevo
