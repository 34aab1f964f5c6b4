#include "toolpath/PendingRoutines.h"

namespace zevo {

bool RunCutDepthDialog(TWorkLayerSlices&, float&) { return false; }

}  // namespace zevo
