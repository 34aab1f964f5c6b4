// Routines of the tools and toolpath engine that built code calls but that are not built
// yet: each gives the neutral answer its comment names. The module that builds a routine
// removes its entry here.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Typing into the current text line of the editor until Esc or a click: returns at once.
void TypeTextLoop();

// The offset of the active objects by an asked distance, filled at 0.55 times it: says
// that it is not available yet and answers false (nothing done).
bool OffsetAndFillActive();

}  // namespace zevo
