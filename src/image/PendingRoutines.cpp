/*
 * Stands in for the milling simulation by reporting it and returning false.
 */
#include "image/PendingRoutines.h"

#include "ui/NotAvailable.h"

namespace zevo {

bool RunMillingSimulation(const std::string&, int16_t) {
    ShowCommandNotAvailable("RunMillingSimulation");
    return false;
}

}  // namespace zevo
