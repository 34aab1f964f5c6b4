// The sign columns dialog: a column set laid out on its plate. ColumnCount columns stand
// side by side, each with SignsPerColumn signs of one height and one gap, under an
// optional header and above an optional footer. A panel at the right edge edits the font,
// the counts, the sign height or the text percentage, the header and footer sizes and, in
// a table of five visible columns, each column's width, gap and alignment; the preview
// shows every sign while the values change.
//
// Fields: 0 font, 1 ColumnCount, 2 SignsPerColumn, 3 SignHeight, 4 TextPercent,
// 5 HeaderHeight, 6 HeaderGap, 7 FooterGap, 8 FooterHeight, and 9 + 3k + c for table line
// k (0 ... 4) and c (0 width, 1 gap, 2 alignment). Exit codes move between them as in the
// rows dialog, with five lines instead of ten.
//
// Cancel puts the column table, the sign height and the sign gap back as they were when
// the dialog opened and writes nothing. OK takes an undo snapshot of the sign text,
// writes the settings as section 68 and the signs as the lines of "HS01.TMP"
// (LayOutSignMatrix).
#pragma once

#include <cstdint>
#include <vector>

#include "core/ScreenLayout.h"
#include "core/TextSections.h"
#include "signs/SignSetStore.h"
#include "ui/Panels.h"

namespace zevo {

inline constexpr int16_t kSignColumnsTableField = 9;
inline constexpr int16_t kSignColumnsTableLines = 5;
inline constexpr int16_t kSignColumnsLastField = kSignColumnsTableField + 3 * kSignColumnsTableLines - 1;  // 23
// The warning of a sign height that needs more than 99 % of the usable height.
inline constexpr int16_t kMsgColumnPercentCut = 3833;

struct TSignColumnsDialog {
    TSignSetParams Params{};             // working copy of section 68
    TSignColumnItem* Columns = nullptr;  // the store's column table
    int16_t Field = 1;
    int32_t FirstColumn = 0;             // the first column shown in the table
    uint8_t ExitCode = 0;
    TPopupPanel Panel;
    TScreenRect Ok, Cancel;
    TScreenRect ScrollUp, ScrollUp5, ScrollDown5, ScrollDown;
};

// Runs the dialog; true unless it was cancelled.
bool RunSignColumnsDialog();
// Runs the fields until the exit code is 3 or 8 (or a view event ended a field).
void EditSignColumns(TSignColumnsDialog& d);
// The panel with its labels, values and table from d.FirstColumn.
void DrawSignColumnsPanel(TSignColumnsDialog& d);
// The plate in light green with its frame, the header, every sign column by column and
// the footer as numbered rectangles (SignColumnRects), and the four margins.
void DrawSignColumnsPreview(const TSignColumnItem* columns, const TSignSetParams& p, float gap, float height);
// The rectangles in drawing order: the header (HeaderHeight > 0), SignsPerColumn signs
// of each column from the top, the footer (FooterHeight > 0).
std::vector<TWorldRect> SignColumnRects(const TSignColumnItem* columns, const TSignSetParams& p, float gap,
                                        float height);

// A typed sign height h (or changed header and footer sizes with the current height):
// TextPercent := n h 100 / U; above 99 it becomes 99 with message 3833 and h the height
// 99 % allows. The store's SignHeight becomes h and SignGap (U - n h) / (n - 1), 0 for one
// sign per column. True when the percentage was cut.
bool SetColumnSignHeight(TSignSetParams& p, TSignSetStore& store, float h);
// TextPercent changed: SignHeight := U x TextPercent / 100 / n and SignGap as above.
void SetColumnSignPercent(const TSignSetParams& p, TSignSetStore& store);
// Column j gets width v; the free gaps of the first ColumnCount - 1 columns and then the
// other free widths give or take the difference. What they cannot give is cut from v
// (error signal). Returns the width column j got.
float SetColumnWidth(const TSignSetParams& p, TSignColumnItem* columns, int j, float v);
// Column j (not the last) gets gap v; the free widths (down to 1.0 each) and then the
// other free gaps give or take the difference; the rest is cut from v (error signal).
// Returns the gap column j got; the last column's gap stays 0.
float SetColumnGap(const TSignSetParams& p, TSignColumnItem* columns, int j, float v);
// After a field that ended with exit code 2: a list "free" / "fixed" at the field (text
// column and row, width 8) sets the flag; its exit code becomes the field's (1 becomes
// 2). Nothing when the left button is down outside the field. True when the flag changed.
bool ChooseColumnFixed(uint8_t& flag, int16_t column, int16_t row, uint8_t& exitCode);

}  // namespace zevo
