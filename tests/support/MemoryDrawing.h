// Drawing tests: an off-screen context standing in for the window.
#pragma once

#include <cstdint>

#include "platform/Dc.h"

namespace zevo::test {

// Creates a width x height context and makes it the program's drawing context (as the
// window's would be after OpenGraphicsContext): screen size, a logical palette of
// paletteEntries entries whose colours all differ (entry i is red i, green 200 - i / 2,
// blue i * 37), the DIB headers and the drawing objects.
platform::Dc* OpenMemoryDrawing(int width, int height, uint16_t paletteEntries);
// Releases the drawing objects, the context and the logical palette.
void CloseMemoryDrawing(platform::Dc*& dc);

}  // namespace zevo::test
