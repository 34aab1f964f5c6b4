// The layer-choice panel: a code-drawn panel with one button per layer that shows the
// layer's number, the name of the tool of the same number (layer n is cut with tool n)
// and the layer's record count and text lines. The user picks one layer, or marks several
// and confirms; what a click does depends on the kind of the panel:
//
//   kind  title  action button (area -1)   left click on a layer button
//    0    189    the current layer         becomes CurrentLayer, true; the current layer
//                                          again, area -1 or -3: false
//    1    189    the current layer         as kind 0; the second button of a layer
//                                          toggles its flag; the result is whether a flag
//                                          was toggled
//    2    188    192 "OK"                  toggles the flag; -1, -3 true; a click outside
//                                          the panel cancels (the panel is centred)
//    3    644    the current layer         as kind 0
//    4    190    the current layer         becomes CurrentLayer, true (also the current
//                                          layer); -1, -3 cancel
//    5    191    the current layer         as kind 0
//    6    194    134 "Loeschen"            toggles the flag (a flagged layer is crossed
//                                          out); -1, -3 true
//    7    740    193 "ExportFr"            toggles; -1, -3 true; with more than two text
//                                          lines a text field edits the text (67
//                                          characters, upper case)
//    8    741    193 "ExpGrafi"            toggles; -1, -3 true
//    9    524    192 "OK"                  toggles; -1, -3 true
//   10    188    the current layer         becomes CurrentLayer, true; -1, -3 nothing
//   11    2354   192 "OK"                  toggles; -1, -3 true
//   12    188    192 "OK"                  toggles; -1, -3 true
//
// Click areas: -4 the text field, -3 the OK area below the columns, -2 "Abbruch" (Esc),
// -1 the action button, 0 ... MaxLayer the layer buttons, tested in this order. The
// right button (or Esc) and "Abbruch" cancel, F1 confirms (true).
//
// The panel keeps a flag for each of the 51 layers the settings allow. On return the
// flags go back to the caller, except after a cancel of a kind that toggles flags
// without choosing (2, 6, 7, 8, 9, 11, 12): a cancelled choice leaves the caller's
// flags as they were. Kind 1 toggles take effect at once and always go back.
//
// Cells read here: MaxLayer, CurrentLayer, LayerRecordCount (core/VectorChannels.h),
// ActiveBufferInUse (core/ActiveObjects.h), LayerVisible (core/LayerVisibility.h).
#pragma once

#include <cstdint>
#include <vector>

#include "core/LayerVisibility.h"
#include "core/ScreenLayout.h"
#include "core/ShortString.h"
#include "core/ToolRecord.h"
#include "text/SignText.h"
#include "ui/Panels.h"

namespace zevo {

// The open panel, allocated when it opens and freed when it closes.
struct TLayerChoicePanel {
    TPopupPanel Panel;
    std::vector<TToolRecord> ToolTable;     // a copy of the tool table, for the names
    uint8_t LayerFlags[kLayerFlagCount] = {};
    int16_t Kind = 0;
    int16_t Left = 0;              // the panel's left edge, where the columns start
    int16_t TitleY = 0;            // the panel's top + 14
    int16_t ExtraButtonWidth = 0;  // 4 in kind 1, else 0 (in character cells)
    int16_t ExtraButtonChars = 0;  // 3 in kind 1 (the second buttons), else 0
    int16_t RowHeight = 20;
    int16_t RowsPerColumn = 0;     // (MaxLayer + 1) / 2, one more when MaxLayer is even
    int16_t TextLines = 0;
    ShortString<255> Text;
    TLayerTextCounts TextCounts{};
    TScreenRect TextFieldRect, OkAreaRect, EscButton, ActionButton;  // areas -4 ... -1
    TScreenRect LayerButtons[kLayerFlagCount];
    TScreenRect ExtraButtons[kLayerFlagCount];
};

// The panel while it is open; nullptr before the first and after each run.
extern TLayerChoicePanel* LayerChoicePanel;

// Runs the panel of the kind over the flags; textLines adds rows (kind 7: more than two
// show the text field), text is given and given back cut to textLength. True when a
// layer was chosen or the choice confirmed (see the table above).
bool RunLayerChoicePanel(uint8_t kind, uint8_t (&flags)[kLayerFlagCount], int16_t textLines,
                         ShortString<255>& text, uint8_t textLength);
// RunLayerChoicePanel with no text lines and an empty text.
bool ChooseLayers(uint8_t kind, uint8_t (&flags)[kLayerFlagCount]);
// The panel of kind 4 over LayerVisible with the given layer shown as the current one;
// true and the chosen layer when one was clicked. CurrentLayer stays as it was.
bool ChooseLayer(uint16_t& layer);

// The number of layer buttons in each of the two columns for a highest layer.
int16_t LayerRowsPerColumn(int maxLayer);

// No panel open (a panel left open by an interrupted run is freed).
void ResetLayerChoicePanel();

}  // namespace zevo
