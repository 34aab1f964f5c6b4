// Desktop input for tests: events put into the desktop's own event queue, so that they
// reach the program through the window's event handling as real input does (scripted
// input, Script.h, queues messages instead).
#pragma once

#include <cstdint>

namespace zevo::platform {

// Puts a press (press true) or a release of one mouse button (1 left, 2 right, 4 middle)
// at (x, y) of the client area into the desktop's event queue for the main window, as the
// desktop delivers a real click: the window turns it into a message the next time the
// program pumps. Changes nothing else; does nothing without a window.
void PostDesktopMouseButton(bool press, uint32_t button, int x, int y);

}  // namespace zevo::platform
