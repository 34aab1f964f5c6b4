/*
 * Shows the text page in a display window and turns the window's events into the global input
 * state that the cursor tracking reads. ShowDisplayWindow takes the layout from the page and
 * passes RunDisplayWindow a TDFenster to receive the events. Keys go into the key queue, clicks
 * and wheel turns into the mouse cells, and painting borrows the global DrawDC for its duration.
 */
#include "ui/D_Fenster.h"

#include "core/CodePage.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/DisplayWindow.h"
#include "platform/Window.h"
#include "ui/TextPage.h"

namespace zevo {

namespace {

// Indexed by letter minus 'A'. MapExtendedKey in CursorTracking.cpp searches the same sequence to
// get the letter back, so both tables must change together: Alt+C is queued as 46, found at index
// 2 and becomes 128 + 'C' = 195.
constexpr uint8_t kAltLetterCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

uint8_t ButtonsOf(platform::DisplayButton b) {
    switch (b) {
        case platform::DisplayButton::Left: return 2;
        case platform::DisplayButton::Right: return 4;
        case platform::DisplayButton::Middle: return 1;
        default: return 0;
    }
}

uint8_t KeyFlags(bool control, bool shift) { return static_cast<uint8_t>((control ? 8 : 0) + (shift ? 4 : 0)); }

// The window's side of the display window, for content kind 0 (the text page).
class TDFenster final : public platform::DisplayWindowEvents {
public:
    void Activated() override { ClearKeyQueue(); }
    void Destroyed() override { ClearKeyQueue(); }

    void Paint(platform::Dc* dc, int, int) override {
        platform::Dc* saved = DrawDC;
        DrawDC = dc;
        PrepareDrawDC();
        PaintTextPage();
        DrawDC = saved;
        // The outer DC gets the default pen, alignment and colour again, so settings made on it
        // before the paint do not survive.
        if (DrawDC) PrepareDrawDC();
    }

    void KeyPress(uint8_t windowsChar) override { PushKey(ConvertAnsiCharToDos(windowsChar)); }

    void KeyDown(uint32_t virtualKey, bool control, bool shift, bool alt) override {
        MouseKeyFlags = KeyFlags(control, shift);
        // An extended key is queued as two bytes, 0 first: ReadTrackKey takes the 0 as the sign to
        // read the code after it. Code 0 means the key has none, and nothing is queued.
        if (const uint8_t code = DisplayWindowKeyCode(virtualKey, alt)) {
            PushKey(0);
            PushKey(code);
        }
    }

    bool MouseUp(platform::DisplayButton button, int x, int y, bool control, bool shift) override {
        StoreClick(ButtonsOf(button), x, y, KeyFlags(control, shift));
        return button == platform::DisplayButton::Right;
    }

    bool Wheel(int delta, int x, int y, uint32_t flags) override {
        MouseWheelDelta = static_cast<int16_t>(delta);
        // With several buttons held, left wins over right and right over middle.
        const uint8_t buttons = (flags & platform::MK_LBUTTON)   ? 2
                                : (flags & platform::MK_RBUTTON) ? 4
                                : (flags & platform::MK_MBUTTON) ? 1
                                                                 : 0;
        StoreClick(buttons, x, y,
                   KeyFlags((flags & platform::MK_CONTROL) != 0, (flags & platform::MK_SHIFT) != 0));
        return buttons == 4;
    }

private:
    static void StoreClick(uint8_t buttons, int x, int y, uint8_t flags) {
        MouseX = static_cast<int16_t>(x);
        MouseY = static_cast<int16_t>(y);
        MouseButtons = buttons;
        MouseKeyFlags = flags;
        // TrackStep turns a standing ViewEvent 1 into the right button, which would override the
        // buttons stored here.
        if (ViewEvent == 1) ViewEvent = 0;
    }
};

}  // namespace

// Alt with a key other than a digit or letter falls through to the plain codes, so Alt+F4 gives 62
// just as F4 does.
uint8_t DisplayWindowKeyCode(uint32_t vk, bool alt) {
    if (alt) {
        if (vk >= '1' && vk <= '9') return static_cast<uint8_t>(120 + (vk - '1'));
        if (vk == '0') return 129;
        if (vk >= 'A' && vk <= 'Z') return kAltLetterCodes[vk - 'A'];
    }
    switch (vk) {
        case platform::VK_PRIOR: return 73;
        case platform::VK_NEXT: return 81;
        case platform::VK_END: return 79;
        case platform::VK_HOME: return 71;
        case platform::VK_LEFT: return 75;
        case platform::VK_UP: return 72;
        case platform::VK_RIGHT: return 77;
        case platform::VK_DOWN: return 80;
        case platform::VK_DELETE: return 83;
        default: break;
    }
    if (vk >= platform::VK_F1 && vk <= platform::VK_F1 + 9) return static_cast<uint8_t>(59 + (vk - platform::VK_F1));
    if (vk == platform::VK_F1 + 10) return 69;
    if (vk == platform::VK_F12) return 70;
    return 0;
}

void PrepareDrawDC() {
    if (!DrawDC) return;
    SelectDrawingObjects();
    SetTextAlignment(0, 2);
    SetLineStyle(0, 0, 1);
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
}

void ShowDisplayWindow(int16_t kind) {
    if (kind != kDisplayTextPage) return;
    platform::DisplayWindowSetup setup;
    int32_t height = 0, width = 0, left = 0, top = 0, range = 0, extra = 0;
    std::string caption;
    // The layout is asked for only once a page exists; without one no window opens.
    if (!TextPage) return;
    GetTextPageLayout(height, width, left, top, range, caption, 255, extra);
    setup.caption = DosTextToAnsi(caption);
    setup.left = left;
    setup.top = top;
    setup.clientWidth = width;
    setup.clientHeight = height;
    setup.scrollRange = range;
    TDFenster window;
    platform::RunDisplayWindow(setup, window);
}

}  // namespace zevo
