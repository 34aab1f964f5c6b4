#include "toolpath/PendingRoutines.h"

#include "ui/NotAvailable.h"

namespace zevo {

void TypeTextLoop() {}

void OptimiseTravelOrder(const std::string&, int16_t, int16_t, int16_t, float, float, float, float, float) {
    ShowCommandNotAvailable("OptimiseTravelOrder");
}

}  // namespace zevo
