// Routines of the image subsystem that built code calls but that are not built yet: each
// gives the neutral answer its comment names. The module that builds a routine removes
// its entry here.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// The milling simulation of a path file into the relief at a raster level; true when the
// relief made was not too small. Shows that it is not available yet: false.
bool RunMillingSimulation(const std::string& pathFile, int16_t rasterLevel);

}  // namespace zevo
