#include "exchange/PendingRoutines.h"

#include "ui/NotAvailable.h"

namespace zevo {

bool IsAutoExportOff() {
    return true;
}

void ResetWindowZoomButton() {}

void SpoolFileToPrinter(const std::string&) { ShowCommandNotAvailable("SpoolFileToPrinter"); }

}  // namespace zevo
