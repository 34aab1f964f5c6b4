// The overview window (command 1110) and panning the view by dragging the plate outline
// (command 1112).
//
// The overview opens a panel in the middle of the graphics area with the whole plate, the
// visible layers, the sign texts and the active objects drawn small, and a frame the user
// moves with the mouse or steps with the keys (Tab, Space, Right, Down, PgDn forward row by
// row across the plate; Up, PgUp, Left back; '+' and '-' resize it). A left click takes the
// frame as the new view; the cancel button, a right click or Esc keep the view.
//
// The mouse pointer follows the frame after a key step through the platform layer. Where
// the pointer cannot be moved (offscreen, Wayland) the overview works as before and the
// requested position is kept in LastPointerRequest.
#pragma once

#include <cstdint>

#include "core/ScreenLayout.h"

namespace zevo {

inline constexpr int16_t kMsgOverviewTitle = 1459;

// The overview frame: centre and half sizes (mm).
struct TOverviewFrame {
    double cx, cy, hw, hh;
};

// One key step of the overview frame over the plate: forward (Tab, Space, Right, Down,
// PgDn), back (Up, PgUp, Left), '+' and '-'. Other keys leave the frame. The plate's half
// sizes bound '+' (twice the plate) and '-' (a twentieth).
void StepOverviewFrame(TOverviewFrame& frame, const TWorldRect& plate, uint8_t key);

// The frame the overview starts with: the view asked for last, or the top-left part of
// the plate when that shows more than 80 % of the plate's width or height.
TWorldRect OverviewStartFrame(const TWorldRect& request, const TWorldRect& plate);

// Where the overview last asked the pointer to go (client pixels), -1 before.
extern int16_t LastPointerRequestX, LastPointerRequestY;

// LastPointerRequestX and Y back to -1.
void ResetViewNavigation();

// Command 1110.
void ShowOverviewWindow();
// Command 1112; fromButton 1: started from a button, no wait for the buttons to be released.
void PanViewWithMouse(uint8_t fromButton);

}  // namespace zevo
