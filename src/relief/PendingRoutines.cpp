#include "relief/PendingRoutines.h"

#include "ui/NotAvailable.h"

namespace zevo {

void SmoothReliefRaster(TMemoryRelief&, int16_t) { ShowCommandNotAvailable("SmoothReliefRaster"); }

bool ResampleReliefFile(const std::string&, const std::string&, float) {
    ShowCommandNotAvailable("ResampleReliefFile");
    return false;
}

void RunReliefScaleDialog(char, bool) { ShowCommandNotAvailable("RunReliefScaleDialog"); }

void ZoomToRelief() { ShowCommandNotAvailable("ZoomToRelief"); }

}  // namespace zevo
