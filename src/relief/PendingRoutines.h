// Routines of the relief core that built code calls but that are not built yet: each gives
// the neutral answer its comment names. The module that builds a routine removes its entry
// here.
#pragma once

#include <cstdint>
#include <string>

#include "core/ReliefMemory.h"

namespace zevo {

// The routines below show that they are not available yet.
// Smooths a raster held in memory by the smoothing kind: the raster stays as it is.
void SmoothReliefRaster(TMemoryRelief& raster, int16_t kind);
// Writes the relief file resampled by the factor to the target; true when written: false.
bool ResampleReliefFile(const std::string& source, const std::string& target, float factor);
// The size panel of the working relief (kind 'M' sizes in mm, 'S' percentages): nothing.
void RunReliefScaleDialog(char kind, bool panelShown);
// Sets the plate to the extents of the working relief and redraws: nothing.
void ZoomToRelief();

}  // namespace zevo
