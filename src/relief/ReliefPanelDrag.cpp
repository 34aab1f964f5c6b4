/*
 * Lets the user move a dialog panel by its caption and takes along the button rectangles and text
 * position that the caller keeps separately.
 */
#include "relief/ReliefPanelDrag.h"

#include "core/MainWindow.h"
#include "core/ScreenPixels.h"

namespace zevo {

namespace {

constexpr int16_t kCaptionHeight = 22;

}  // namespace

bool DragDialogPanel(TPopupPanel& panel, TScreenRect& ok, TScreenRect& cancel, int16_t& row, int16_t& column) {
    if (MouseButtons != kMouseLeft || CursorX < panel.X1 || CursorX > panel.X2 || CursorY < panel.Y1 ||
        CursorY > panel.Y1 + kCaptionHeight)
        return false;
    const int16_t x1 = panel.X1, y1 = panel.Y1;
    DragPanel(panel);
    // The shift is measured from the panel after the drag, so a click without movement changes
    // nothing.
    const auto dx = static_cast<int16_t>(panel.X1 - x1), dy = static_cast<int16_t>(panel.Y1 - y1);
    for (TScreenRect* r : {&ok, &cancel}) {
        r->X1 = static_cast<int16_t>(r->X1 + dx);
        r->X2 = static_cast<int16_t>(r->X2 + dx);
        r->Y1 = static_cast<int16_t>(r->Y1 + dy);
        r->Y2 = static_cast<int16_t>(r->Y2 + dy);
    }
    // A text cell is 8 by 16 pixels: a shift of 24 and 32 gives 3 columns and 2 rows.
    row = static_cast<int16_t>(row + dy / 16);
    column = static_cast<int16_t>(column + dx / 8);
    return true;
}

}  // namespace zevo
