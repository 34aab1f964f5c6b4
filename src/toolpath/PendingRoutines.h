// Routines of the tools and toolpath engine that built code calls but that are not built
// yet: each gives the neutral answer its comment names. The module that builds a routine
// removes its entry here.
#pragma once

#include "toolpath/CutDepth.h"

namespace zevo {

// The depth-of-cut dialog of the contour-clearing workspace on the eleven work layers and
// the extra depth: false (cancelled, nothing changed).
bool RunCutDepthDialog(TWorkLayerSlices& layers, float& extraDepth);

}  // namespace zevo
