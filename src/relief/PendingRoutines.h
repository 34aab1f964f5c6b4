// Routines of the relief core that built code calls but that are not built yet: each gives
// the neutral answer its comment names. The module that builds a routine removes its entry
// here.
#pragma once

#include <cstdint>
#include <string>

#include "core/ReliefMemory.h"

namespace zevo {

// The routines below show that they are not available yet.
// The size panel of the working relief (kind 'M' sizes in mm, 'S' percentages): nothing.
void RunReliefScaleDialog(char kind, bool panelShown);
// Sets the plate to the extents of the working relief and redraws: nothing.
void ZoomToRelief();

}  // namespace zevo
