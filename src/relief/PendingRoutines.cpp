#include "relief/PendingRoutines.h"

namespace zevo {

bool ChooseAndSaveRelief() { return false; }

}  // namespace zevo
