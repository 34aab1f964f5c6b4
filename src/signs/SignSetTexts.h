// The steps the sign-set menu runs around the layout dialogs: the width fitting of the
// sign text lines, the editing of the texts as a list (whole, or a range of lines), the
// plate-limits form, the settings form of the sign sets, and the redraw of the plate with
// its signs. All work on section 68 (TSignSetParams) and on the sign text "HS01.TMP".
//
// The width W the texts are fitted to is PlateWidth - MarginLeft - MarginRight. Fit
// modes: 1 every line compressed to its own length (kind 'T'); 2 one common width factor
// for all lines when the widest is wider than W; 3 per text height a factor that makes
// the widest line of that height exactly W (narrower ones are widened). Lines that are
// invalid or lie on a layer above 50 take no part in measuring.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Fits the widths: with rowsOnly the lines 0 ... RowCount - 1; otherwise, with FitPerSign
// 1, mode 1 over all lines and modes 2 and 3 per sign (groups of RowCount lines, SignCount
// groups); else the mode over all lines.
void FitSignTexts(bool rowsOnly);
// The text list of all sign texts (numbered when NumberedList is 1).
void EditSignSetTexts();
// The text list of a range of lines: asked first (clamped to the line count), stored in
// section 68 (the matrix range or the rows range), listed in "HS05.TMP" and read back.
void EditSignSetTextRange(bool matrix);
// The range question of EditSignSetTextRange on a text of n lines; false when cancelled.
// first and last come in as stored and leave clamped (1 <= first <= last <= n) or typed.
bool AskTextRange(int32_t& first, int32_t& last);
// "HS05.TMP": one line per number of the range, "003:" and so on.
void WriteNumberedTextList(int32_t first, int32_t last);
// The sign frame: plate size, margins and the margin frame; on OK section 68, PlateRect,
// PlateMargins, the view and the store's flags (limits set, tables to defaults).
bool RunSignPlateLimitsDialog();
// NumberedList, FitMode, FitPerSign and MatrixOrder; written to section 68 on OK.
bool RunSignSetSettingsDialog();
// Clears the graphics area, draws the plate filled and the sign texts.
void RedrawPlateAndSigns();

}  // namespace zevo
