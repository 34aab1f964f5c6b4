// Routines of the tools and toolpath engine that built code calls but that are not built
// yet: each gives the neutral answer its comment names. The module that builds a routine
// removes its entry here.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Typing into the current text line of the editor until Esc or a click: returns at once.
void TypeTextLoop();

// The travel order of the contours of a file (the offset contour clearing orders its rings
// with it): shows that it is not available yet and leaves the file as it is.
void OptimiseTravelOrder(const std::string& fileName, int16_t mode, int16_t flags, int16_t gridSize, float snap,
                         float joinDistance, float squareTolerance, float minLength, float minStep);

}  // namespace zevo
