#include "exchange/PendingRoutines.h"

namespace zevo {

bool IsAutoExportOff() {
    return true;
}

void ResetWindowZoomButton() {}

}  // namespace zevo
