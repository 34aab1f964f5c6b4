// The tabbed dialog box: a code-drawn frame with a title bar, a close button and up to
// six tabs along the top of a framed page, for dialogs that show one of several pages
// of settings. Only one box exists at a time.
//
// The caller fills a TTabBox with the title and the tab captions and then:
//   OpenTabBox (description)              the box is drawn, tab 0 selected
//   repeat
//     draw the page of the selected tab into PageX1 ... PageX2, PageY1 ... PageY2
//     RunTabBox (description)             waits for a tab or the close
//   until Selected = -1
//   CloseTabBox                           the screen under the box is put back
// The box keeps its own copy of the description while it is open (TabBoxState); the
// routines copy it in from the caller's record and back. The box's panel is registered
// in the panel repaint table, so a window repaint redraws the frame and the tabs (the
// page content is the caller's to redraw). After CloseTabBox the Panel of the caller's
// copy is stale: the box closed its own copy.
//
// Geometry (pixels), fixed when the box opens, for a window of ScreenWidth + 1 by
// ScreenHeight + 1 pixels:
//   X1 := (ScreenWidth + 1) div 2 - 288, down to a multiple of 8, at least 0; X2 := X1 + 576
//   TabRowTop := (((ScreenHeight + 1) div 2) div 16 - 12) x 16 - 32; Y1 := TabRowTop - 24
//   (a negative Y1 puts the box at the top: Y1 0, TabRowTop 24); Y2 := TabRowTop + 404
//   close button (X2 - 26, Y1 + 4) - (X2 - 3, Y1 + 26)
//   tab width w := (X2 - X1 - 14) div 6; tab i from (X1 + 9 + i w, TabRowTop + 7) to
//   (X1 + 9 + (i + 1) w, TabRowTop + 39)
//   A caption that needs more than w (its width in the small font and 6 pixels on either
//   side) makes every tab with a caption as wide as its caption needs, at least w, and the
//   tabs without one share the rest of the row; where the row needs more than 576 - 14
//   the box is widened to it, centred as above.
//   page: PageX1 tab 0's left, PageX2 tab 5's right, PageY1 the tabs' bottom, PageY2 Y2 - 6
#pragma once

#include <cstdint>

#include "core/ScreenLayout.h"
#include "core/ShortString.h"
#include "ui/Panels.h"

namespace zevo {

inline constexpr int kTabBoxTabs = 6;

// The description the caller owns, copied in and out by the routines.
struct TTabBox {
    ShortString<40> Title;
    ShortString<39> TabCaptions[kTabBoxTabs];  // an empty caption: no tab
    TScreenRect CloseButton;                  // set by the box
    TScreenRect Tabs[kTabBoxTabs];            // set by the box; Visible stays the caller's
    TPopupPanel Panel;                        // the panel the box lies on
    int16_t PageX1 = 0, PageX2 = 0, PageY1 = 0, PageY2 = 0;  // the page area, set by the box
    int8_t LastTab = 0;    // the last tab with a caption (0 ... 5)
    int8_t Selected = 0;   // the selected tab (0 ... 5); -1 when the box was closed
};

// The box's own copy while it is open, with the y where the tab row starts, less 7.
struct TTabBoxState {
    TTabBox Box;
    int16_t TabRowTop = 0;
};

// ---- Module state ------------------------------------------------------------------------

// The open box; nullptr while none is open.
extern TTabBoxState* TabBoxState;

// ---- Routines ------------------------------------------------------------------------------

// Hides the software cursor, sets the arrow shape, lays the box out, opens its panel with
// the box's repaint routine registered and draws it; the caller's record gets the
// rectangles, LastTab and Selected = 0. A box still open is closed first.
void OpenTabBox(TTabBox& description);
// Copies the description in, marks the selected tab and waits: a left click on the close
// button, or the right button, or F1 (also Esc, which the pointer tracking turns into the
// right button) gives Selected -1; a left click on a tab up to LastTab selects that tab
// (the one already selected too) and returns. Clicks elsewhere are ignored. Without an
// open box Selected becomes -1 at once.
void RunTabBox(TTabBox& description);
// Closes the panel (the screen under it comes back, the repaint entry is freed) and
// frees TabBoxState; nothing when no box is open.
void CloseTabBox();

void ResetTabBox();

}  // namespace zevo
