#include "exchange/PendingRoutines.h"

namespace zevo {

bool IsAutoExportOff() {
    return true;
}

void ResetWindowZoomButton() {}

void SpoolFileToPrinter(const std::string&) {}

}  // namespace zevo
