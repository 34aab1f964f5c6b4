// Routines of the core services and vector store that built code calls but that are not built yet:
// each gives the neutral answer its comment names. The module that builds a routine
// removes its entry here.
#pragma once

#include <cstdint>

namespace zevo {

// The number of repairs of the layer files: 0.
int ValidateLayerFiles();

}  // namespace zevo
