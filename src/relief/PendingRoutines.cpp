#include "relief/PendingRoutines.h"

namespace zevo {

bool ChooseAndSaveRelief() { return false; }

void ShowCurrentReliefRasterPanel(bool) {}

void CloseReliefRasterPanel() {}

}  // namespace zevo
