// The drag of the relief dialogs' panels by their caption: the panel moves in whole text
// cells, so that the fields written on text rows and columns stay on them.
#pragma once

#include <cstdint>

#include "core/ScreenLayout.h"
#include "ui/Panels.h"

namespace zevo {

// While the left button holds the caption strip of the (cell-aligned) panel: moves it,
// and its OK and Abbruch buttons and the text row and column the caller keeps for its
// fields with it. True when the button was in the strip (the panel may not have moved).
bool DragDialogPanel(TPopupPanel& panel, TScreenRect& ok, TScreenRect& cancel, int16_t& row, int16_t& column);

}  // namespace zevo
