#include "drawing/PendingRoutines.h"

namespace zevo {

void FreePointMarkers() {}

}  // namespace zevo
