#include "toolpath/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

bool FitTextToAlignment(uint8_t) {
    ShowCommandNotAvailable("FitTextToAlignment");
    return false;
}

}  // namespace zevo
