// Whose a click is: the hand-back of the main window's buttons to a closed form, the hand-on
// to the loop that takes over, and the waits for their release.
//
// A button the program took the press of stays down for it until it next waits for input
// (WaitMessage, PollIdle, SleepMs), whenever the desktop's release comes: every pass of a
// loop that waits sees the press, and so does the routine a press hands on to (a command a
// click starts, the form a click into a field ends). Likewise a button the program took the
// desktop's release of stays up until it next waits: a second tap that comes with the
// release of the first is not read as one long press. A loop that polls without ever
// pausing gets such a change once it has polled a few hundred times and a quarter of a
// second has passed; a program that is slow (a loaded machine) on its way from its look to
// its next wait still finds the button as it looked. When a form or popup closes, the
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

// A wait for the release of the buttons, open while the object lives: the wait ends where
// the buttons are up. A press that comes after that, when no button is down, stays queued
// (with what follows it) for the loop after the wait, which takes it as its click: a tap
// given while the program was still on its way to its next prompt is that prompt's, not
// taken and let go by the wait on the way. (Should the wait pause with no button down, it
// reads a button as down that the desktop does not, and takes the press as any loop does.)
class ButtonReleaseWait {
public:
    ButtonReleaseWait();
    ~ButtonReleaseWait();
    ButtonReleaseWait(const ButtonReleaseWait&) = delete;
    ButtonReleaseWait& operator=(const ButtonReleaseWait&) = delete;
};

}  // namespace zevo::platform
