// The screen pixel of a world point in the current view, for tests that click at places
// of the drawing.
#pragma once

#include <cstdint>

#include "ui/ViewTransform.h"

namespace zevo::test {

inline int ScreenXOf(float x) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(x, 0, sx, sy);
    return sx;
}

inline int ScreenYOf(float y) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(0, y, sx, sy);
    return sy;
}

}  // namespace zevo::test
