// Splitting, joining and deleting lines of the sign text while the user types. Lines are
// records of "HS01.TMP", so a split or join moves every record behind it one place on or
// back; the lines of the block are placed again by the block rule (NextLinePosition) so
// that the block stays a block. Each operation takes an undo snapshot of the sign text
// first, and does nothing, without a message, where its conditions are not met.
//
// The edit buffer and the caret are those of the typing (signs/TextTyping.h).
#pragma once

#include <cstdint>

namespace zevo {

// Enter in group mode: line n is cut at the caret; the text from the caret on becomes a
// new line n + 1 placed below it, the following lines of the block move down a line and
// every record behind moves one place on. Line n + 1 becomes current with the caret at 1.
void SplitTextLine(int16_t n);
// Delete behind the end: line n + 1 of the same block is appended to line n (at most 100
// characters). Nothing on line 1 or on the last line of a block.
void JoinWithNextLine(int16_t n);
// Backspace at the start: the current line is appended to the line before it, which
// becomes current with the caret behind its old text. Outside group mode, or on the first
// line of a block, only an empty line is joined (deleted).
void JoinWithPreviousLine();
// Removes line a of the block first ... last: the lines behind it in the block move up a
// line (placed after line a - 1), the records behind the block one place back.
void RemoveBlockLine(int16_t a, int16_t first, int16_t last);
// Alt+E in group mode: the texts of n's block edited as a list; the rebuilt sign text is
// written to "HS04.TMP" and replaces "HS01.TMP" only when complete (on a failure the
// backup copy "HS01.BAK" is put back).
void EditBlockAsText(int16_t n);
// Typing menu item 8: the current line removed; line 1 becomes current.
void DeleteCurrentTextLine();
// Typing menu item 6: the current line gets the factory character settings (its text
// stays) and is placed at the top margin, centred on the plate.
void ResetCurrentTextLine();

}  // namespace zevo
