// The controller dialog of the NC output: the 113 controller names in a scrolling list
// beside a panel of the general NC settings, and the parameter forms of the dialects.
//
// The dialog works on a copy of the NC parameter block (section 14) read at its start;
// the panel editor and the forms change that copy, and it is written back once, when the
// dialog ends, OK or cancel, with the highlighted dialect as LastDialect.
//
// Layout (pixels, x = ScreenWidth - 544, y = 65): the panel from (x, y) to
// (ScreenWidth, 342) with two title lines (messages 2833 and 2834); the list of 15 rows
// of 16 pixels from (x + 4, y + 33) to x + 202, framed from y + 32 down to 338, its
// scroll column left of x + 220 (the single arrows move one row, the
// double arrows a page of 15; held, they repeat after 0.4 s every 0.05 s); the nine
// rows of the settings panel right of it (caption, and the value 29 columns further);
// the buttons "Parameter", "OK" and "ABBRUCH" (101 x 28) at ScreenWidth - 315, - 210 and
// - 105 near the bottom. Enter, J, O and Y act as the left button, Esc and N as the
// right one (cancel).
#pragma once

#include <cstdint>

#include "core/NcParamBlock.h"
#include "core/ScreenLayout.h"

namespace zevo {

inline constexpr int16_t kNoDialectChosen = -1;
inline constexpr int kDialectListRows = 15;
inline constexpr int kDialectListLastTop = 99;  // top row of the list scrolled to its end

// Where the dialog's parts lie on the screen (for the dialog itself and its tests).
struct TDialectDialogLayout {
    TScreenRect panel, list, lineUp, lineDown, pageUp, pageDown, parameter, ok, cancel;
    int16_t captionColumn = 0, valueColumn = 0, firstPanelRow = 0;  // text cells of the panel rows
};
TDialectDialogLayout DialectDialogLayout();
// The pixel y of the top of list row j (0..14) and of panel row i (1..9).
int16_t DialectListRowY(int row);
int16_t DialectPanelRowY(int row);

// Runs the dialog: dialect := the highlighted dialect on OK, kNoDialectChosen on cancel.
// A stored LastDialect outside 0..112 highlights dialect 0. A dialect 2 with a numbering
// mode other than 1 or 3 gets mode 1 and the warning of messages 3313 and 3314.
void ChooseNcDialect(int16_t& dialect);

// The full parameter form of the highlighted dialect of the block (its record and the
// dialect's own fields of the block); cancelled: nothing changes.
void EditDialectParameters(TNcDialectRecord& record, TNcParamBlock& block, int dialect);
// Dialect 100: the tool-change code only.
void EditDialectParametersSimple(TNcDialectRecord& record);
// The dialects whose SpecialForm byte is set: the tool-change code and the signs of the B
// and C words (stored as 1.0 for 0 or above, -1.0 below 0).
void EditDialectParametersSpecial(TNcDialectRecord& record);

}  // namespace zevo
