// The commands that lead from a click in the drawing to the sign text: a click selects
// drawing objects as usual and, when it was on a text line, opens the editor on it.
#pragma once

#include <cstdint>

namespace zevo {

// 41, the default command of a click in the graphic area: the object selection on the
// current layer's file (SelectFromCurrentLayer with the flags), then EditTextLineAtCursor
// with the layer that was current before.
void EditTextLineAtPoint(uint8_t flags);
// 45 after the selection menu, and after the selection of a click: nothing while objects
// are active. Without text lines nothing can be hit: when the current layer holds no
// records either, error message 42. The editing of a line that was hit is not available
// yet (the text-line editor does not exist yet).
void EditTextLineAtCursor(uint8_t layer);

}  // namespace zevo
