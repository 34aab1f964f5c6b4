// Pointer hints: while the command wait runs, the element under the pointer explains
// itself.
//
// - The delayed hint of a menu element (kind 1 the menu bar, 2 a side-menu item, 3 an
//   icon-panel button): once the pointer has rested on the element for the hint delay
//   (screen settings, section 3, the 16-bit value at byte 100, in tenths of a second; 0
//   switches the delayed hints off), the help topic of its command opens as a popup.
//   Any change of element closes the popup and restarts the delay; choosing a command
//   resets it. It is never shown for code 0. The delay is measured by polling: the popup
//   opens at the first pass of the wait after it ran out.
// - The button hint: at once, one line in a small panel beside the graphic-window button
//   or menu-bar switch under the pointer; not in help mode.
// - The layer hint: at once, the layer row under the pointer in the layer column, its
//   tool and its record count.
// The two immediate hints share one panel and live only inside one wait: the wait closes
// them when the pointer moves on and when it ends. Every hint saves and restores the
// screen under it.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "ui/Panels.h"

namespace zevo {

// The delayed hint.
struct THintState {
    uint32_t StartTick = 0;  // when the pointer came to the current element
    int16_t Code = 0;        // the help topic (a command code) of the element; 0 none
    int16_t Kind = 0;        // 1 menu bar, 2 side-menu item, 3 icon-panel button, 0 none
    int16_t Shown = 0;       // 1 once the popup is open
    TPopupPanel Panel;       // the popup's panel
    int16_t PanelOpen = 0;   // cleared whenever the element changes; the reset closes the
                             // panel only while it is above 0
};

// ---- Module state ------------------------------------------------------------------------

extern THintState PointerHint;
// The panel of the button hint and the layer hint.
extern TPopupPanel ButtonHintPanel;
// The element whose button hint is open (1 ... 23 of ShowButtonHint), -1 none.
extern int16_t ButtonHintShown;
// The layer row whose hint is open, -1 none.
extern int16_t LayerHintRow;

// The help popup of a topic (ShowHelpPopup of the view kit) and the tick count the delay
// is measured with; tests put their own routines here.
extern TestSeam<bool(int16_t topic, TPopupPanel& panel)> ShowHelpPopupTestSeam;
extern TestSeam<uint32_t()> PointerHintClockTestSeam;

// ---- The delayed hint --------------------------------------------------------------------

// Another element (kind or code differ): an open popup closed, the delay restarted for the
// new element. The same element: the popup opened when it is not open yet, the delay is
// above 0, the code above 0 and more than delay x 100 ms have passed. (0, 0) forgets the
// element.
void UpdatePointerHint(int16_t kind, int16_t code);
// The popup closed (when it is shown and its panel open), the element forgotten and the
// delay restarted.
void ResetPointerHint();
// At the end of every pass of the wait: UpdatePointerHint (0, 0) unless the cursor lies in
// a zone of the menu style (style 1 the side menu or the menu bar, 2 the icon panel or the
// menu bar, 3 any of the three; other styles always forget).
void CloseHintOutsideMenus();

// ---- Immediate hints -----------------------------------------------------------------------

// The hint of the graphic-window element under the cursor: the first of the 23 elements
// (the layer indicator, the named buttons, buttons 2 to 7, the menu-bar switches) that
// holds it, borders included. None, or help mode: the hint is closed. Its hint already
// open: nothing. Otherwise a one-line panel right below the element (moved left to end at
// the window's edge when it would pass it).
void ShowButtonHint(bool helpMode);
void CloseButtonHint();
// The hint of the layer row under the cursor in the layer column: the current layer's
// caption (message 5215) or the layer caption and number; the tool's name and the record
// count (with the active objects for the current layer). Outside the rows it is closed.
void ShowLayerHint();
void CloseLayerHint();
// The line of the layer hint of a row: the current layer's caption or the layer caption
// and number, the name of the layer's tool and its record count.
std::string LayerHintText(int row);

void ResetPointerHints();

}  // namespace zevo
