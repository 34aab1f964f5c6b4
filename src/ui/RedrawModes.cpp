#include "ui/RedrawModes.h"

namespace zevo {

uint8_t ViewMode = 254;
uint8_t ViewEvent = 0;

void ResetRedrawModes() {
    ViewMode = 254;
    ViewEvent = 0;
}

}  // namespace zevo
