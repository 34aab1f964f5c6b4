// Small services the dialog kit and the commands share: waits for a key, a click or a
// yes/no answer, the signal sounds for errors, and texts in the character grid of the
// main window.
//
// Every wait pumps the window's messages. A wait that has nothing to do sleeps in the
// platform's message wait (a few milliseconds at a time), so no wait spins a core; with
// scripted input a wait that finds nothing left to consume throws ScriptExhausted.
// WaitMouseButtonsUp and TrimTrailingBlanks are in core/Messages.h.
//
// The character grid: cells of 8 x 16 pixels; column c starts at x = 8 c, row r at
// y = 16 r + 1. Characters 1 to 31 of a text are drawn as small pictures (arrows, a
// check, a flag ...), so that texts can carry key symbols.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"

namespace zevo {

// The signal setting: 1 a simple beep, 2 the exclamation beep, 3 silent (no sound
// events either); other values no beep, but sound events play.

// ---- Waits -----------------------------------------------------------------------------

// Until a key waits, a mouse button is down or ViewEvent is 1; then the key queue is
// cleared.
void WaitForKeyOrClick();
// The same, ending also when the tick count has passed the start by ms milliseconds
// (without input this wait ends by itself, scripted or not); then one waiting key is
// consumed, not the whole queue.
void WaitForKeyOrClickTimed(int32_t ms);
// Clears the key queue and waits for a key (upper-cased) or a button: true for J, O, Y,
// Enter and the left button; false for any other key (an extended key too) and any
// other button.
bool WaitForYesNo();
// MouseButtons after polling the window.
uint8_t ReadMouseButtons();

// ---- Signals -----------------------------------------------------------------------------

// SoundMode 1: the simple beep; 2: the exclamation beep; otherwise silent.
void SignalBeep();
// Unless SoundMode is 3: sound event 99 (which has no sound), and SignalBeep when it
// played nothing.
void SignalError();

// ---- Texts in character cells (texts in the DOS code page) ---------------------------------

// Draws the characters at x, x + 8, x + 16 ...: 32 and above with DrawCharAt in the
// selected font, "_" as a line from (x + 1, y + 8) to (x + 8, y + 8), 1 to 31 as the
// small pictures (pixels of the grey 12, rows y to y + 6); 0 and the other control
// characters take their cell and draw nothing.
void DrawTextCells(int x, int y, const std::string& text);
// A text on a filled background from (8 column, 16 row + 4) to (8 column + 8 length - 1,
// 16 row + 15): background A and text B, highlighted the other way round; background
// colour 260 is drawn as the value 0xC8C0C0. Nothing for an empty text. Sets
// PenUpPending.
void WriteTextAt(int16_t column, int16_t row, const std::string& text, uint16_t colourA, uint16_t colourB,
                 bool highlighted);
// The text in B (highlighted: A) without background; copy mode afterwards.
void WriteTextAtTransparent(int16_t column, int16_t row, const std::string& text, uint16_t colourA,
                            uint16_t colourB, bool highlighted);
// WriteTextAt not highlighted, then copy mode.
void WriteTextCell(int16_t column, int16_t row, const std::string& text, uint16_t colourA, uint16_t colourB);
// The text in the colour value B (highlighted: A) without background; copy mode afterwards.
void WriteTextAtRgb(int16_t column, int16_t row, const std::string& text, uint32_t valueA, uint32_t valueB,
                    bool highlighted);
// Told every text that WriteTextAt, WriteTextAtTransparent and WriteTextAtRgb put on the
// screen, with its column and row (empty: nothing); tests read the dialogs through it.
extern TestSeam<void(int16_t column, int16_t row, const std::string& text)> CellTextWrittenTestSeam;
// A solid rectangle in the colour value from (8 column, 16 row + 4) to
// (8 column + 8 length - 1, 16 row + 15).
void FillTextCells(int16_t column, int16_t row, int16_t length, uint32_t value);


// FormatWorkTime (core/NumberFormat.h) at text cell (1, 1), black on the face colour, not
// highlighted.
void ShowWorkTime();

}  // namespace zevo
