// The display window: a small modal window in which the program draws a page with its
// own drawing primitives, as it draws on the main window. The window takes its size,
// caption and scroll range from the program, stands centred over the main window (at the
// program's left and top only when there is none), takes the keyboard when it shows,
// scrolls vertically and passes keys, button releases and wheel steps on. Escape closes
// it (its character is not passed on). Created, shown and freed within one call.
//
// The page is painted whole (width x the larger of the window's height and the scroll
// range + 1) on an off-screen context; the window shows the part at the scroll position.
//
// With scripted input no window shows: while it is open the display window takes the
// scripted keys, clicks and wheel steps from the message queue (coordinates in its own
// page), and the script keeps its last picture (script::LastDisplayPicture) and its
// record (script::DisplayWindowsShown). Other messages go to the main window.
#pragma once

#include <cstdint>
#include <string>

namespace zevo::platform {

struct Dc;

struct DisplayWindowSetup {
    std::string caption;  // Windows code page
    int left = 607, top = 156;
    int clientWidth = 295, clientHeight = 248;
    int scrollRange = 0;  // 0: no scroll bar
};

// The scroll step of one wheel notch, in pixels.
inline constexpr int kDisplayScrollIncrement = 8;

// Mouse buttons of the events.
enum class DisplayButton { None, Left, Right, Middle };

class DisplayWindowEvents {
public:
    virtual ~DisplayWindowEvents() = default;
    // The window became active.
    virtual void Activated() {}
    // The page is to be painted on the context (width x height pixels).
    virtual void Paint(Dc*, int /*width*/, int /*height*/) {}
    // A typed character (Windows code page).
    virtual void KeyPress(uint8_t /*windowsChar*/) {}
    // A key went down, with the modifiers held.
    virtual void KeyDown(uint32_t /*virtualKey*/, bool /*control*/, bool /*shift*/, bool /*alt*/) {}
    // A button was released at (x, y) of the page; true closes the window.
    virtual bool MouseUp(DisplayButton, int /*x*/, int /*y*/, bool /*control*/, bool /*shift*/) { return false; }
    // A wheel step (delta 120 per notch away from the user) at (x, y) with the buttons
    // and keys held (MK_ flags); the window has scrolled already. True closes the window.
    virtual bool Wheel(int /*delta*/, int /*x*/, int /*y*/, uint32_t /*flags*/) { return false; }
    // The window goes.
    virtual void Destroyed() {}
};

void RunDisplayWindow(const DisplayWindowSetup& setup, DisplayWindowEvents& events);

}  // namespace zevo::platform
