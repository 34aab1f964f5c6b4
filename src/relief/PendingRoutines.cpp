#include "relief/PendingRoutines.h"

namespace zevo {

bool ChooseAndSaveRelief() { return false; }

std::string GetReliefSnapshotName(int32_t) { return ""; }

}  // namespace zevo
