// The text line editor: the interactive editor of the sign text "HS01.TMP". One line is
// current (CurrentTextLine, CurrentTextLineNumber); the side menu (block 20) shows its
// fields and changes them through the field dialogs (signs/TextLineFields.h); a click
// picks another line, or makes a new one on an empty place; a change goes through
// ApplyTextLineChange (text/TextLineBlocks.h), so that group mode and the block rule act
// the same way for every field.
//
// The editor runs its own command loop and ends on any code of 9900 or more; it writes the
// current line back before every command that reads the file, and at its exit removes the
// lines without text and stores line 1's settings as the default line (section 38).
//
// Typing into the line is signs/TextTyping.h.
#pragma once

#include <cstdint>
#include <span>

#include "core/CommandTable.h"
#include "core/Hook.h"

namespace zevo {

// Side-menu block of the editor.
inline constexpr int16_t kTextEditorMenuBlock = 20;
// The most lines a sign text holds; a click that would make one more is refused.
inline constexpr int16_t kMaxSignTextLines = 4000;
// The message of a refused new line (the sign text is full).
inline constexpr int16_t kMsgSignTextFull = 4992;

// Undo snapshot of the sign text, menu bar flags 2, RunTextLineEditor (0), menu bar flags
// 7, the side-menu flag set.
void EditTextLines();
// Mode 0 starts on CurrentTextLineNumber as stored (an empty sign text starts with line 1
// on the current layer); mode 2 on the line the caller has just written.
void RunTextLineEditor(int16_t mode);
// A number beyond the line count adds that line: a copy of CurrentTextLine with no text,
// placed where the next line of a block would follow it, and the header written;
// otherwise the line is read into CurrentTextLine.
void ReadOrAddCurrentLine();
// Line 1 with its position at 0, 0 and no text (kind 'T' as 'V') as the default line of
// section 38, unless it is unusable.
void StoreDefaultTextLine();
// The current line in the captions of side-menu block 20.
void ShowTextLineFields();
// TextGroupMode := on, the block frame redrawn for it; CommandCode := 0.
void SetGroupMode(bool on);
// Code 41 in the editor: picks the line under the click, or makes a new one there.
void PickTextLineOrPosition();
// Codes 632, 1101, 1102, 1105, 1106, 1107, 1111 and 1349 of the editor.
void RunEditorViewCommand(uint16_t code);
// The editor's command table (core/CommandTable.h): each code runs the routine of its row
// (noted in the routine trace as TCommandLoop::TextLineEditor); for the menu check and
// the crawl.
std::span<const CommandRow> TextLineEditorCommandTable();
// Zooms to the current line (error 78 when it has no text).
void ZoomToTextLine();
// Erases the block frame and the position marker when shown.
void MarksOff();
// The block frame and the position marker of the current line drawn again.
void ShowCurrentLineMarks();

// The line under a click (FindTextLineAtClick on "HS01.TMP"); tests replace it.
extern TestSeam<int16_t(float& x, float& y)> PickTextLineAtClickTestSeam;

// Forgets the code of the line being run (module reset).
void ResetTextLineEditorCommand();

}  // namespace zevo
