// Entry fields: the one line editor every dialog types into (EditFieldAt), the number
// fields built on it, three small one-key fields, and the blink timer of the caret.
//
// A field lies on the character grid (cells of 8 x 16 pixels): column c starts at
// x = 8 c, row r covers y = 16 r + 4 ... 16 r + 15. It edits a text of the DOS code
// page in place (at most 255 characters) and returns an exit code that says how the
// user left it:
//   2 Enter, Tab or the left button      3 Esc, the right button or a view event
//   4 Up  5 Down  6 PgDn  7 PgUp         8 ... 15 F1 ... F8 (9 also the middle button)
//   17 F10 (F9 runs the help and never leaves a field, so 16 never occurs)
//   18 Ctrl+Y (kind 0)                   19 ... 44 Ctrl+K and a letter (kind 0); 44 Alt+E
//   45, 46 Left, Right (kind 3)          47 Delete (kinds 3 and 4)
//   121, 122 Ctrl+Right, Ctrl+Left       123, 124 Ctrl+Home, Ctrl+End
//   125, 126, 127 Ctrl+L, Ctrl+E, Ctrl+S (kind 0)
//   caret + 155 (modulo 256) Ctrl+B (kind 0)
// 0 while the field is open.
//
// Field kinds: 0 free text (with the Ctrl and Alt codes and the symbol inserts);
// 1 upper case (the umlauts of the DOS code page too); 2 a number (a comma becomes a
// point); 3 a number whose Left, Right and Delete leave the field; 4 a number whose
// Delete leaves the field; 6 upper case shown as "*"; 5 and 7 and above as typed.
// Every kind from 2 up replaces its whole text by the first key when that key is a
// digit, ".", "-" or "+", and opens the calculator on Alt+R.
//
// The caret is a bar of two pixel columns drawn in XOR; it blinks (0.5 s on, 0.15 s
// off) by the hundredths of the current second. The fields wait for input without
// spinning: with nothing to do they sleep in the platform's message wait.
#pragma once
#include "core/Hook.h"
#include "core/ScreenLayout.h"

#include <array>
#include <cstdint>
#include <string>

namespace zevo {

// ---- Module state ----------------------------------------------------------------------

// Hundredths of a second (within the current second) at the last blink change.
extern int16_t CaretStamp;
// 1 while the caret bar is drawn.
extern uint8_t CaretShown;

// The calculator (Alt+R in number fields and in the status line): the result text, empty
// when the user cancelled. RunCalculator (ui/Calculator.h); tests put a fake in.
extern TestSeam<void(std::string& result)> RunCalculatorTestSeam;

// ---- Blink timer -------------------------------------------------------------------------

// h := the hundredths of the current second; d := h - stamp (+ 100 when negative).
// False while d < step; otherwise stamp := h and true. A step of 100 or more never
// elapses.
bool TimeStepElapsed(int16_t& stamp, int16_t step);

// ---- The line editor -------------------------------------------------------------------------

inline constexpr uint8_t kExitAccept = 2;
inline constexpr uint8_t kExitCancel = 3;

// Edits the text in the field of `width` cells at (column, row) in the two colour numbers
// until an exit code is set. The caret starts behind the last character unless a start
// caret is given (it is limited to 1 ... length + 1). On return the field shows the text
// without the caret, in the colours it was edited in; the screen under it is not saved.
void EditFieldAt(int16_t column, int16_t row, int16_t width, uint8_t kind, std::string& text,
                 uint16_t backgroundColour, uint16_t textColour, uint8_t& exitCode, int16_t startCaret = INT16_MAX);

// Reads the code of an extended key (its 0 was read already): F1 ... F8 8 ... 15,
// F10 17, Up 4, PgUp 7, Down 5, PgDn 6; F9 runs the help (CallFunctionKeyHook); any other
// key leaves the exit code as it was.
void TranslateListKey(uint8_t& exitCode);

// ---- Number fields ---------------------------------------------------------------------------
//
// Each formats its value into a field of 8 cells (EditSmallIntField: `width` cells), edits
// it white on black as a number (kind 2), reads it back and edits again while the text
// does not read as a number, or, unless the field was left with Esc (3), while the value
// lies outside the limits (with a beep). The result is clamped to the limits and written
// black on white. Esc does not restore the value: the text at that moment, clamped, is the
// result, and the caller decides by the exit code.

// The text is evaluated with arithmetic and the angle suffix W; the limits are rounded to
// the decimals first.
void EditFloatField(float& value, int16_t column, int16_t row, float maximum, float minimum, uint8_t decimals,
                    uint8_t& exitCode);
// The same, but a value outside the limits beeps and is clamped without a new edit.
void EditFloatFieldClamped(float& value, int16_t column, int16_t row, float maximum, float minimum,
                           uint8_t decimals, uint8_t& exitCode);
// EditFloatField with 3 decimals.
void EditFloatField3(float& value, int16_t column, int16_t row, float maximum, float minimum, uint8_t& exitCode);
void EditLongIntField(int32_t& value, int32_t maximum, int32_t minimum, int16_t column, int16_t row,
                      uint8_t& exitCode);
void EditSmallIntField(int16_t& value, int16_t maximum, int16_t minimum, int16_t width, int16_t column, int16_t row,
                       uint8_t& exitCode);

// ---- One-key fields ------------------------------------------------------------------------------

// The letter shown for a yes/no answer: answers are stored as 'J' (yes, also 'Y') and
// 'N', but shown as the first letter of the yes or no text of the message file
// (messages 100 and 101), so that an English user sees Y and N. Other keys show as they are.
std::string AnswerLetter(char key);

// A one-character field shown white on black: a key found among the allowed characters
// (as typed, then upper-cased) becomes the key and leaves with 2; Tab leaves with 5, Enter
// 2, Esc 3, a button as in EditFieldAt, an extended key through TranslateListKey; other
// keys are ignored. Shown black on white on return. A yes/no field (allowed holds 'J' and
// 'N') shows its answer by AnswerLetter and also takes the first letters of the yes and
// no texts, as 'J' and 'N'.
void EditKeyField(char& key, const std::string& allowed, int16_t column, int16_t row, uint8_t& exitCode);

// One answer key of a choice field and the text shown for it (at most 20 characters).
struct TChoiceFieldItem {
    char Key = 0;
    std::string Text;
};
using TChoiceFieldItems = std::array<TChoiceFieldItem, 6>;

// A field that shows the text of the current answer (white on black): a blank answer
// shows a blank, an answer that is none of the keys becomes the character 0 and shows
// nothing. A typed key (upper-cased, "O" taken as "J") equal to one of the keys makes it
// the answer; the field stays open until Enter (2), Tab (5), Esc (3), a button or an
// extended key that TranslateListKey turns into an exit code. Shown black on white on
// return.
void EditChoiceField(char& answer, const TChoiceFieldItems& items, int16_t column, int16_t row, uint8_t& exitCode);

// The yes/no convention of forms, after a field was left: exit code 6 (PgDn) makes the
// answer "N", 7 (PgUp) "J"; 9 (F2 or the middle button) asks with the yes/no menu at
// (x, (row + 1) 16 + 2) and sets the exit code to 0, so that the field stays open.
void HandleYesNoFieldKey(char& answer, uint8_t& exitCode, int16_t x, int16_t row);

// ---- The press that ended a field ----------------------------------------------------------------
//
// A field left by a mouse button (EditFieldAt, EditKeyField, EditChoiceField) notes the
// button state and the pointer's place of the poll that saw the press; a field left any
// other way notes nothing. A form that asks, after a field, which of its areas was
// clicked must take this press: by the time it looks, a short click may be over.

// Reads the mouse like ReadMouse (CursorX, CursorY and MouseButtons). When the last field
// was left by a button, MouseButtons, CursorX and CursorY are that press instead, even if
// the button is up again; the note is then forgotten, so the press counts once.
void ReadMouseAfterField();
// Notes the button state b of the poll that ended a field with the pointer's place of
// that poll, for a form's own field loops; b = 0 forgets the note (a field starts).
void NoteFieldEndPress(uint8_t buttons);
// The buttons of the press that ended the last field (0 when a key ended it).
uint8_t FieldEndPressButtons();
// True when a press ended the last field inside the rectangle (edges included).
bool FieldEndPressInside(const TScreenRect& rect);

// ---- The caret bar, shared with the status line editor -------------------------------------------

// Draws the bar for the caret of a field at (column, row) of `width` cells in XOR and
// remembers where; CaretShown := 1.
void DrawFieldCaret(int16_t column, int16_t row, int16_t caret, int16_t width);
// Paints the bar drawn last in white (copy mode) and forgets it; CaretShown := 0.
void EraseFieldCaret();
// Forgets the bar without drawing (the screen under it was redrawn by other means).
void ForgetFieldCaret();
// One blink step: when the blink time has passed, CaretShown toggles and the remembered
// bar is drawn once more in XOR.
void BlinkFieldCaret();

void ResetEntryFields();

}  // namespace zevo
