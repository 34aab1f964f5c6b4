// The automatic sign dialog: one rows sign laid out on its plate. A panel at the right
// edge of the window edits the font, the number of rows, the text percentage, the
// alignment and, in a table of ten visible rows, each row's factor, height and gap; the
// rules of signs/SignRowDistribution.h keep the rows consistent and the preview shows
// every row as a rectangle on the plate while the values change.
//
// Fields: 5 font, 6 RowCount, 7 TextPercent, 8 RowAlignment, and 9 + 3k + c for table
// line k (0 ... 9) and column c (0 factor, 1 height, 2 gap). Exit codes of the field
// editors move between them (2 and 10 next, 9 previous, 4 and 5 a line up and down, 6 and
// 7 ten rows down and up); 3 cancels, 8 confirms.
//
// Cancel puts the row table back as it was when the dialog opened and writes nothing. OK
// takes an undo snapshot of the sign text, writes the settings as section 68 and the rows
// as the lines of "HS01.TMP" (LayOutSignColumns). The row table stays in the store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ScreenLayout.h"
#include "core/TextSections.h"
#include "signs/SignSetStore.h"
#include "ui/Panels.h"

namespace zevo {

inline constexpr int16_t kSignRowsFirstField = 5;
inline constexpr int16_t kSignRowsTableField = 9;
inline constexpr int16_t kSignRowsTableLines = 10;
inline constexpr int16_t kSignRowsLastField = kSignRowsTableField + 3 * kSignRowsTableLines - 1;  // 38

// The dialog's state while it runs.
struct TSignRowsDialog {
    TSignSetParams Params{};       // working copy of section 68
    TSignRowItem* Rows = nullptr;  // the store's row table
    int32_t SignNumber = 1, SignCount = 1;
    int16_t Field = 6;
    int32_t FirstRow = 0;          // the first row shown in the table
    uint8_t ExitCode = 0;
    TPopupPanel Panel;
    TScreenRect Ok, Cancel, Reset;
    TScreenRect ScrollUp, ScrollUp10, ScrollDown10, ScrollDown;
};

// Runs the dialog; true unless it was cancelled. The two numbers appear in the title only.
bool RunAutomaticSignDialog(int32_t signNumber, int32_t signCount);
// Runs the fields until the exit code is 3 or 8 (or a view event ended a field).
void EditSignRows(TSignRowsDialog& d);
// The panel with its labels, values and table from d.FirstRow.
void DrawSignRowsPanel(TSignRowsDialog& d);
// The plate in light green with its frame, each row's rectangle (SignRowRects) in light
// red, outlined and numbered, and the four margins as dimension lines.
void DrawSignRowsPreview(const TSignSetParams& p, const TSignRowItem* rows);
// The rectangles of the first RowCount rows, from the top: x from the left margin to the
// plate width less the right margin; y from top - height to top, where the first top is
// PlateHeight - MarginTop - Gap / 2 and each next one lies half a gap below the bottom
// of the one before, then half its own gap lower.
std::vector<TWorldRect> SignRowRects(const TSignSetParams& p, const TSignRowItem* rows);
// Asks message 3832 and 1019; on Yes the default rows, and the preview and the panel
// drawn again. True when reset.
bool ResetSignRows(TSignRowsDialog& d);
// The status line: the text of sign line n of "HS01.TMP" (a new default line beyond the
// line count); the placeholder of the sign sets shows as "<", n 3 wide with leading
// zeros, ">".
void ShowSignLineText(int32_t n);
std::string SignLineText(int32_t n);

}  // namespace zevo
