// Routines of the relief core that built code calls but that are not built yet: each gives
// the neutral answer its comment names. The module that builds a routine removes its entry
// here.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// A file selection by relief format and the save of the working relief; true when saved:
// false (nothing saved).
bool ChooseAndSaveRelief();

// The relief raster panel of the working relief over the view while a relief command runs:
// shows nothing.
void ShowCurrentReliefRasterPanel(bool withClose);
// Closes that panel: nothing to close.
void CloseReliefRasterPanel();

}  // namespace zevo
