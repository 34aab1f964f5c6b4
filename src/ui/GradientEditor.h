// The editor of one user gradient: a step-value list (ui/StepValueList.h) of its five
// values (red, green and blue control, start value, brightness control; each -127 ...
// 127 in steps of 1) beside the side menu, with the palette scale of the gradient as it
// stands and a live preview: after every change the gradient is loaded into the palette
// and the caller's redraw routine draws the view with it under the panel.
#pragma once

#include <cstdint>

#include "core/GeneralSettings.h"
#include "ui/Palettes.h"

namespace zevo {

// The gradient changes only on OK: it takes the five values, and its word at byte 20 and
// its reversed flag become 0. Abbruch leaves it as it was (the palette keeps the last
// preview).
void EditGradient(TGradientRecord& gradient, TReliefRedrawRoutine redraw, uint8_t viewMode);

}  // namespace zevo
