#include "toolpath/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunTextLineTools(int16_t) { ShowCommandNotAvailable("RunTextLineTools"); }

void ShowToolWidthPreview() { ShowCommandNotAvailable("ShowToolWidthPreview"); }

bool FitTextToAlignment(uint8_t) {
    ShowCommandNotAvailable("FitTextToAlignment");
    return false;
}

}  // namespace zevo
