// The step sizes of the jog dialogs and their step bar.
#pragma once

#include <cstdint>

#include "core/ScreenLayout.h"

namespace zevo {

// Millimetres of jog step `index`: 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50,
// 100, 200, 500, and 1000 from index 15 on (negative indices give the first step). The
// jog dialogs step through 0..13, the run's own jog through 0..15.
float JogStepSize(int16_t index);

// The step bar in the rectangle (right and bottom inclusive): the share value / maximum of
// the inner width (right - left - 2, rounded) filled in colour 15 from left + 1 between
// top + 2 and bottom - 2, the rest up to right - 1 in colour 260, and the value with 2
// decimals (width 5) centred in the bar in colour 274. A maximum of 0 or less fills
// nothing.
void DrawJogProgressBar(const TScreenRect& rect, float value, float maximum);

}  // namespace zevo
