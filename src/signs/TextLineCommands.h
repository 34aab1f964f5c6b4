// The commands that lead from the drawing into the sign text: a click on a text line opens
// the editor on it (41, 45), and a frame of selected objects becomes a new text line
// fitted into it (1383).
#pragma once

#include <cstdint>

namespace zevo {

// 41, the default command of a click in the graphic area: the object selection on the
// current layer's file (SelectFromCurrentLayer with the flags), then EditTextLineAtCursor
// with the layer that was current before.
void EditTextLineAtPoint(uint8_t flags);
// 45 after the selection menu, and after the selection of a click: nothing while objects
// are active. The line at the cursor (on CurrentLayer; with Control on any layer) is
// edited (EditTextLines), and the layer becomes current again afterwards. No line found:
// error message 42 when the current layer holds no records and there are no text lines.
void EditTextLineAtCursor(uint8_t layer);
// 1383: the taken objects' bounds become a new left-aligned line of kind 'B' (height and
// width of the bounds) in the font of the current line, edited at once; then the question
// 484 deletes the objects (yes) or puts them back (no).
void RunTextInFrameCommand();
// The new line of RunTextInFrameCommand for the bounds (x1, y1)-(x2, y2), written as record
// n of "HS01.TMP" with a cleared frame and made current. n is the line count, raised by one
// first when the current line has text (1 for an empty sign text).
int16_t WriteFrameTextLine(float x1, float y1, float x2, float y2);

}  // namespace zevo
