// Routines of the tools and toolpath engine that built code calls but that are not built
// yet: each gives the neutral answer its comment names. The module that builds a routine
// removes its entry here.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Typing into the current text line of the editor until Esc or a click: returns at once.
void TypeTextLoop();

}  // namespace zevo
