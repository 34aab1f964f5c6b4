// Routines of relief machining and projection that built code calls but that are not built yet:
// each gives the neutral answer its comment names. The module that builds a routine
// removes its entry here.
#pragma once

#include <cstdint>

namespace zevo {

// The projection settings to their defaults: nothing.
void ResetProjectionDefaults();
// Relief Z absolute (on) or relative: nothing.
void SetReliefZAbsolute(bool on);

}  // namespace zevo
