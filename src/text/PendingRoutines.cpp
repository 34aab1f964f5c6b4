#include "text/PendingRoutines.h"

namespace zevo {

void FitSignTexts(uint8_t) {}

void CloseSignSetSettingsForm() {}

}  // namespace zevo
