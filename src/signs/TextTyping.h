// Typing into the text line editor: the text of the current line is edited in the status
// line with a caret, every key changes the engraved outline in the drawing at once, and a
// caret mark in the drawing shows where the next character goes.
//
// One typing step (TypeTextLine) ends with an exit code that TypeTextLoop acts on:
//   2 Enter (a left click ends typing)      3 Esc, a right click, a view event
//   4, 7 Up, Page Up: previous line         5, 6 Down, Page Down: next existing line
//   10 Backspace at caret 1 (join with the previous line)
//   11 Delete behind the end in group mode (join with the next line)
//   16 F9 help   44 Alt+E list edit   123 / 124 first / last line
//   155 + i pair spacing of the character at caret index i (Ctrl+B, menu item 2)
// Keys arrive as the DOS codes of the key queue (core/MainWindow.h): plain characters,
// or 0 followed by the scan code (Alt+letter by the letter, Ctrl+Home 254, Ctrl+End 255).
//
// Cells read here from other modules: CurrentTextLine, CurrentTextLineNumber, SignParams
// (text/SignText.h), TextGroupMode (text/TextLineBlocks.h), StatusLineEnd.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/ShortString.h"

namespace zevo {

// ---- Module state ----------------------------------------------------------------------

// The edit buffer: the text of the current line being typed, and the caret (1-based,
// 1 ... length + 1).
extern ShortString<100> TypedText;
extern int16_t TypingCaret;
// The exit code of the last typing step.
extern uint8_t TypingExitCode;
// 1 while the caret mark is on screen, from (x1, y1) to (x2, y2) (world).
extern uint8_t CaretMarkShown;
extern float CaretMarkX1, CaretMarkY1, CaretMarkX2, CaretMarkY2;

void ResetTextTyping();

// The longest text the typing accepts: the status line's width in pixels / 8 - 1, at
// most 100.
int16_t MaxTypedLength();

// ---- Typing --------------------------------------------------------------------------------

// Runs typing steps on the current line until Esc (or a right click, a view event) or a
// left click; Enter splits the line (group mode) or opens the next one, the arrows walk
// through the lines, Backspace and Delete at the ends join lines.
void TypeTextLoop();
// One run of typing on the current line until an exit code is set (TypingExitCode).
void TypeTextLine();
// Handles one key of the key queue (the first byte already read; 0 reads the scan code).
void HandleTypingKey(uint8_t key);
// What follows every key: the anchor and the text row shown again and, when the text
// changed, the line erased, drawn with its new text and written, its block shown; then the
// caret mark and the caret bar.
void AfterTypingKey();
// Inserts the code at the caret when the text is shorter than the maximum, and moves the
// caret behind it.
void InsertControlChar(uint8_t code);
// The caret mark for the text before the caret of the current line.
void ShowCaretInDrawing(const std::string& textBeforeCaret);
// Erases the caret mark when shown, then draws the segment (x1, y1)-(x2, y2) lengthened
// by a pixel with strokes of four pixels across its ends, in XOR; kept for erasing.
void DrawCaretMark(float x1, float y1, float x2, float y2);
void EraseCaretMark();
// The context menu of the typing (middle button, F2).
void RunTypingMenu();
// The line after the current one becomes current (a new line when there is none).
void NextTextLine();

// The character chooser in the line's font (F5, menu item 1); tests replace it.
extern TestSeam<void(const std::string& font, uint8_t& code)> ChooseCharacterTestSeam;
// The character offset dialog of the pair at the caret index (Ctrl+B); tests replace it.
extern TestSeam<void(int16_t index)> CharacterOffsetTestSeam;

}  // namespace zevo
