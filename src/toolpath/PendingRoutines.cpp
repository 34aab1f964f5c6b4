#include "toolpath/PendingRoutines.h"

#include "ui/NotAvailable.h"

namespace zevo {

void TypeTextLoop() {}

bool OffsetAndFillActive() {
    ShowCommandNotAvailable("OffsetAndFillActive");
    return false;
}

}  // namespace zevo
