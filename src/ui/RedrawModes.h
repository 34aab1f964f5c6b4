// The redraw of the view by view mode.
#pragma once

#include <cstdint>

namespace zevo {

// The view mode of the last redraw; 253 or 254 while the window shows something
// else (254 at start: nothing is redrawn before the first view exists).
extern uint8_t ViewMode;
// A change of the view made while a command waits: 1 changed through the toolbar or
// keys, 2 after a zoom at the cursor; 0 none.
extern uint8_t ViewEvent;

void ResetRedrawModes();

}  // namespace zevo
