// The display window: the modal window in which the program draws its text page (help
// topics and text lists, ui/TextPage.h) with its own drawing primitives
// (platform/DisplayWindow.h). It takes its size, place, caption and scroll range from the
// page, scrolls with the wheel (one increment per notch), passes typed keys into the
// program's key queue in DOS form, and closes on a right click or when the wheel turns
// with the right button held. Keys typed in the window never reach the program after it.
#pragma once

#include <cstdint>

namespace zevo {

// The content kinds: 0, the text page, is the only one.
inline constexpr int16_t kDisplayTextPage = 0;

// Shows the window with the content of the kind, modally.
void ShowDisplayWindow(int16_t kind);

// Sets DrawDC up for drawing: transparent text background, solid lines of width 1, text
// aligned left and top, the default font, copy mode with colour 274, the program's palette,
// pen and brush.
void PrepareDrawDC();

// The extended key code (the byte after a 0 in the key queue) of a virtual key in the
// window, with Alt held or not; 0 for keys that are not passed on that way.
uint8_t DisplayWindowKeyCode(uint32_t virtualKey, bool alt);

}  // namespace zevo
