#include "reliefmill/PendingRoutines.h"

namespace zevo {

void ResetProjectionDefaults() {}

void SetReliefZAbsolute(bool) {}

}  // namespace zevo
