// The start screen: the panel the main loop shows once before the first command, with
// five buttons: a new drawing, open a drawing, go on with the last drawing (the work files
// of the last run stay), the show-at-start switch and the menu variants.
//
// Layout (pixels): 14 rows of 16 pixels; 80 pixels wider than the widest of 320 and the
// texts of the first four buttons, centred on the window and on whole text rows. Button
// k (1 ... 5) is 24 x 24 pixels at (X1 + 16, Y1 + 48 + 32 (k - 1)) with its picture 4
// pixels inside; its text is at (X1 + 48, Y1 + 56 + 32 (k - 1)).
#pragma once

#include <cstdint>

#include "core/ScreenLayout.h"
#include "ui/Panels.h"

namespace zevo {

inline constexpr int kStartButtonCount = 5;

// The panel's place for the present ScreenWidth, ScreenHeight and message texts; Rows 14.
void LayoutStartScreen(TPopupPanel& panel);
// The rectangle of button k (1 ... 5) of the panel, both corners included.
TScreenRect StartButtonRect(const TPopupPanel& panel, int k);
// The row (1 ... 5) under the point: its button and its text beside it, up to the frame
// inside the panel's right edge; 0 for none.
int StartButtonAt(const TPopupPanel& panel, int x, int y);
// Button k with its face (pressed or released) and its picture; button 4 shows the
// present state of the start-screen switch.
void DrawStartButton(const TPopupPanel& panel, int k, bool pressed);
// The panel box, the colour ramp, the frame, the five buttons and their texts.
void DrawStartScreen(const TPopupPanel& panel);

// Shown once before the first command when the start-screen switch is on and no view
// event is pending. Ends with a click on buttons 1 to 3, the right button (Escape), a
// close request of the desktop (the request stays pending, so the command wait asks the
// quit question), or a view event (the view was redrawn under the panel: the panel's
// save-under is dropped, not put back).
void ShowStartScreen();

}  // namespace zevo
