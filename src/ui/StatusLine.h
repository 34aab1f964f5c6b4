// The status line: the strip of the header between the menu bar and the graphics view,
// left of the graphics toolbar. Interactive commands show their prompt there, let the
// user type numbers into it (or click in the view), show short readouts in a box at its
// right end, and clear it when they are done.
//
// Geometry (pixels): the strip spans x 0 ... StatusLineEnd and y 17 ... HeaderHeight - 1.
// The prompt's top is at y 18; typed input uses text row 2 (y 32 ... 47) from column
// StatusFieldColumn; the readout box lies at the strip's right end, y 19 ... 31. Rows
// from 2 up of WriteStatusLine are label texts at (8, 16 (row + 1) + 5).
//
// Typing into the strip is one step at a time (EditStatusLineText): while nothing is
// typed a step is a pointer-tracking step, so the cursor moves in the view and the keys
// act as buttons (Enter, J, O, Y the left one; Esc, N the right one); once a character
// is typed the keys edit the text. The caller repeats the step until MouseButtons is set:
// 2 accept, 4 cancel (the right button, Esc or a view event), 1 the middle button.
#pragma once

#include <cstdint>
#include <string>

#include "core/MainWindow.h"

namespace zevo {

// The top edge of the readout box (y).
inline constexpr int kStatusReadoutTop = 19;

// ---- Module state ----------------------------------------------------------------------

// First text column of the typed input (1 after ShowStatusText and whenever the toolbar
// is laid out again).
extern int16_t StatusFieldColumn;
// Width of the typed input in characters: StatusLineEnd div 8 - StatusFieldColumn, at
// least 1.
extern int16_t StatusFieldWidth;
// Caret in the typed input, 1-based.
extern int16_t StatusCursor;
// Width in pixels of the readout drawn last (0 after ClearStatusLine).
extern int16_t StatusValueWidth;
// 0 the header was cleared as a whole; 1 the strip was cleared; bit 2 added by
// WriteStatusLine. The screen layout and the command loop set it too.
extern uint8_t StatusLineUsed;

// The right end of the strip: the left edge of the toolbar buttons minus one. Set by the
// toolbar layout (ui/GraphicToolbar.h).
extern int16_t StatusLineEnd;

// ---- Prompts and readouts ------------------------------------------------------------------

// Clears the strip and writes the prompt (with one blank in front unless it starts with
// one) black at (0, 21); the typed input starts empty at column 1 with the room of the
// strip; PenUpPending := 1.
void ShowStatusText(const std::string& prompt);
// The readout box: the text in the label font ending 8 pixels before the icon (a 16 x 16
// bitmap resource; "PosRel", "PosAbs", "AnzeigWi") or the strip's end. The white box
// under it never shrinks while the strip stays.
void ShowStatusValue(const std::string& icon, const std::string& text);
// ShowStatusValue without an icon.
void ShowStatusHint(const std::string& text);
// An empty white field with a sunken edge over the strip; StatusLineUsed := 1. Lays the
// toolbar out again when the typed input would need more room than the strip has.
void ClearStatusLine();
// Fills the strip with the header colour, draws the black line under the header across
// the window and lays the toolbar out again; StatusLineUsed := 0.
void ClearHeaderArea();
void ClearHeader();
// After a command: ClearStatusLine while the menu bar is hidden (MenuBarFlags 0),
// otherwise ClearHeader when the strip was used.
void RestoreStatusLine();
// Row 1 with a background other than white: the text at text cell (1, 2) on that
// background; otherwise the text as a label in row `row`. A row of 0 or less clears the
// strip first and writes into row |row|. A text wider than the strip first widens it over
// the toolbar's slots as far as it needs (WidenStatusLine); what still does not fit is cut
// at the strip's end.
void WriteStatusLine(int16_t row, const std::string& text, uint16_t background, uint16_t textColour);

// ---- Typing into the strip -----------------------------------------------------------------

// One step of typing into the strip (see above); the caller repeats it until MouseButtons
// is not 0. LastKeyCode holds the key read in the step (255 none); for an extended key
// its code with LastKeyExtended 1.
void EditStatusLineText(std::string& text);
// Waits until the buttons are up, then runs tracking steps until a button is down (or a
// key stands for one).
void WaitForViewClick();
// The prompt with an integer field of 8 cells in the strip: the value clamped to the
// limits; the edit repeats while the text does not read as an integer and, with a beep,
// while it was accepted (exit code 2) outside the limits. Esc (exit code 3) restores the
// value on entry. The strip is cleared on return.
void EditIntegerStatusLine(const std::string& prompt, int16_t& value, int16_t maximum, int16_t minimum,
                           uint8_t& exitCode);
// The prompt with a number field (EditFloatField, white on black) in the strip; true
// unless the user cancelled. The value is not restored on a cancel.
bool InputFloatStatusLine(const std::string& prompt, float& value, uint8_t decimals, float maximum, float minimum);

// ---- The command loop's default command --------------------------------------------------------

// Unless ViewEvent is set: CommandCode := 41 (search), the toolbar's search button drawn
// pressed (active while bit 1 of MenuBarFlags is set) and bit 0x10 of DisplayFlags set.
void EnterDefaultCommandMode();

// Whether the pointer has just come onto the status-line strip (x 0 ... StatusLineEnd,
// y 17 ... HeaderHeight - 1): off the strip state := 0; on it a state of 0 becomes 2,
// others stay. Callers start with 1, so a pointer already on the strip must leave first.
void CheckCursorOverStatusLine(int16_t& state);

void ResetStatusLine();

}  // namespace zevo
