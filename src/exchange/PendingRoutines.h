// Routines of the exchange formats that built code calls but that are not built yet:
// each gives the neutral answer its comment names. The module that builds a routine
// removes its entry here.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// The zoom button of the graphics window released after a layer choice: nothing.
void ResetWindowZoomButton();

}  // namespace zevo
