// Clicks that belong to a closed form: the hand-back of the main window's buttons.
//
// A button the program took the press of stays down for it until it next waits for input
// (WaitMessage, PollIdle, SleepMs), whenever the desktop's release comes: every pass of a
// loop that waits sees the press, and so does the routine a press hands on to (a command a
// click starts, the form a click into a field ends). A loop that polls without ever pausing
// gets the release a quarter of a second after the press. When a form or popup closes, the
// presses inside it are its own: they are handed back and reach nothing beneath it. After a
// modal dialog every press taken before it is handed back, and the pointer and buttons are
// taken as they are now: the dialog had their events.
#pragma once

#include <cstdint>

namespace zevo::platform {

// Hands back the buttons whose press the program took inside the rectangle (client pixels,
// right and bottom exclusive) and has not seen released. From now on the program reads
// them up; their release only moves the pointer, and a move at the head of the queue says
// so at the next peek. The flags (MK_LBUTTON, MK_RBUTTON, MK_MBUTTON) of the buttons handed
// back; 0 for none.
uint32_t HandBackButtons(int left, int top, int right, int bottom);

// The presses the program took and is still holding were not for the loop that took them
// (a loop that ends on a click elsewhere): they stay down through the next wait, so that
// the loop that takes over and waits before it looks sees them, whenever the desktop's
// release came.
void HandOnButtons();

}  // namespace zevo::platform
