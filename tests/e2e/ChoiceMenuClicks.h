// Clicks into the choice menus that open at the pointer, for the whole-program sessions:
// with the pointer at the right edge of the screen a menu is moved back onto the screen,
// so its items stand in a column that ends at the screen's right edge.
#pragma once

#include <algorithm>

#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "platform/Script.h"

namespace zevo::test {

// The pointer at the right edge, at height y, before the command that opens the menu.
inline void PointerToTheRightEdge(int y = 250) { platform::script::MoveMouse(ScreenWidth - 3, y); }

// Item n of a menu of the given items with a caption, opened with the pointer at the right
// edge: its top `above` pixels above the pointer (moved up when it would leave the screen).
// Queued while the menu waits, so that the pointer's height is the one the menu used. Input
// queued from a check goes behind everything queued before, so the steps after the pointer
// move and after the click are queued by the same check.
inline void ClickMenuItem(int items, int n, int above = 32) {
    int top = std::max(CursorY - above, 66);
    const int bottom = top + items * 21 + 8 + 24;
    if (bottom > ScreenHeight) top -= bottom - ScreenHeight;
    const int x = ScreenWidth - 12, y = top + 24 + 4 + (n - 1) * 21 + 10;
    platform::script::MoveMouse(x, y);
    platform::script::Click(platform::script::Button::Left, x, y);
}

}  // namespace zevo::test
