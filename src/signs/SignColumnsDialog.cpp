/*
 * Runs a modal panel for signs set out in columns on a plate, with a live preview, and lays the
 * result out on confirmation. RunSignColumnsDialog loads a local copy of the parameters and points
 * the dialog at the shared column table; EditSignColumns then loops over running a field, reading
 * a click and moving on. Sign height and gap live in SignSetStore and columns in the shared table,
 * so edits act there at once and Cancel must copy the old values back. SetColumnWidth and
 * SetColumnGap take the room for a change from the items not marked fixed. The parameters are
 * written back only on confirmation, before the layout is made.
 */
#include "signs/SignColumnsDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "platform/Dc.h"
#include "signs/AutomaticSignDialog.h"
#include "signs/SignPanelCells.h"
#include "signs/SignSetLayouts.h"
#include "text/FontList.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "ui/ChoiceMenus.h"
#include "ui/EntryFields.h"
#include "ui/PanelFaces.h"
#include "ui/ParamForms.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int16_t kMsgCaption = 3838;
constexpr int16_t kMsgPlateWidth = 3825, kMsgPlateHeight = 3826, kMsgFont = 3827;
constexpr int16_t kMsgSettings[8] = {3839, 3840, 3841, 3842, 3843, 3844, 3845, 3846};
constexpr int16_t kMsgNumberHeader = 3834;
constexpr int16_t kMsgColumnHeaders[3] = {3835, 3836, 3837};
constexpr int16_t kMsgFree = 3847, kMsgFixed = 3848;
constexpr int16_t kMsgAlignments[3] = {653, 654, 655};
// Runs parallel to kMsgAlignments: the menu choice minus one indexes both arrays, so their order
// must stay the same.
constexpr uint8_t kAlignmentLetters[3] = {'L', 'Z', 'R'};

constexpr uint16_t kUndoSignText = 8;
// The dialog's own exit codes: 8 ends the loop in EditSignColumns as OK, while 6 and 7 travel on
// to MoveField as the page-down and page-up exits.
constexpr uint8_t kExitConfirm = 8;
constexpr uint8_t kExitColumnsDown5 = 6, kExitColumnsUp5 = 7;
constexpr float kDefaultColumnShare = 0.8f;

constexpr uint16_t kActiveColour = 274, kInactiveColour = 7;
constexpr uint16_t kFixedMarkColour = 12, kFreeMarkColour = 274;

// Columns of the panel, counted from its first text column.
constexpr int16_t kValueColumn = 22;
constexpr int16_t kValueWidth = 9;
// Each value takes 9 cells and its free or fixed mark the cell after it: the width fills 4 to 12
// with its mark at 13, the gap 15 to 23 with its mark at 24.
constexpr int16_t kTableColumns[3] = {4, 15, 26};  // width, gap, alignment
constexpr int16_t kAlignmentWidth = 7;
// Also the number of cells DrawTable clears in a line, so a table column placed at or beyond it
// would not be wiped and would run into the scroll buttons.
constexpr int16_t kScrollColumn = 34;
// Text lines of the panel: 0 plate width, 1 plate height, 3 + f field f (0 ... 8),
// 13 the table headers, 14 + k table line k.
constexpr int kHeaderLine = 13, kTableLine = 14;

int16_t Short(int v) { return static_cast<int16_t>(v); }

// Cells are 8 pixels wide and 16 high. The division drops the remainder, so a panel edge at X1 =
// 100 gives 12 + 1 = column 13.
int16_t FirstTextColumn(const TSignColumnsDialog& d) { return Short(d.Panel.X1 / 8 + 1); }
int16_t LineRow(const TSignColumnsDialog& d, int line) { return Short((d.Panel.Y1 + 28) / 16 + 1 + line); }

// The stored count may be out of range, so code that walks the columns takes it from here. At
// least 1 keeps count - 1 a valid index and the division in RunField away from zero. The unary
// plus makes a copy, because std::clamp takes references and the section is packed.
int32_t ColumnCountOf(const TSignSetParams& p) { return std::clamp<int32_t>(+p.ColumnCount, 1, kSignColumnItems - 1); }
// At least 1, because the height calculations divide by it.
int32_t SignsOf(const TSignSetParams& p) { return std::max<int32_t>(1, +p.SignsPerColumn); }

std::string Value9(float v) { return FormatNumber(kValueWidth, 3, v); }

// An unknown letter shows the same text as 'Z', the middle entry.
std::string AlignmentText(uint8_t letter) {
    for (int k = 0; k < 3; ++k)
        if (kAlignmentLetters[k] == letter) return GetMessageText(kMsgAlignments[k], -kAlignmentWidth);
    return GetMessageText(kMsgAlignments[1], -kAlignmentWidth);
}

// Fields 5 ... 8 (the section is packed: by value, never by reference).
float SettingOf(const TSignSetParams& p, int field) {
    switch (field) {
        case 5: return p.HeaderHeight;
        case 6: return p.HeaderGap;
        case 7: return p.FooterGap;
        default: return p.FooterHeight;
    }
}

void SetSetting(TSignSetParams& p, int field, float value) {
    switch (field) {
        case 5: p.HeaderHeight = value; break;
        case 6: p.HeaderGap = value; break;
        case 7: p.FooterGap = value; break;
        default: p.FooterHeight = value; break;
    }
}

void DrawTable(TSignColumnsDialog& d) {
    const int16_t c0 = FirstTextColumn(d);
    const int32_t count = ColumnCountOf(d.Params);
    for (int k = 0; k < kSignColumnsTableLines; ++k) {
        const int16_t row = LineRow(d, kTableLine + k);
        const int32_t j = d.FirstColumn + k;
        // Cleared before the test for existing columns, so lines left over after the count shrinks
        // go blank.
        FillTextCells(c0, row, kScrollColumn, ColourNumberToRgb(kColourFace));
        if (j >= count) continue;
        TSignColumnItem& item = d.Columns[j];
        // Drawing also changes the data: nothing stands to the right of the last column, so its
        // gap is set to zero, even when a smaller count has just made it the last one.
        if (j == count - 1) item.Gap = 0;
        char number[16];
        std::snprintf(number, sizeof number, "%3d", static_cast<int>(j + 1));
        DrawSignPanelLabel(c0, row, number);
        const float values[2] = {item.Width, item.Gap};
        const uint8_t fixed[2] = {item.WidthFixed, item.GapFixed};
        for (int c = 0; c < 2; ++c) {
            const int16_t at = Short(c0 + kTableColumns[c]);
            WriteSignPanelValue(at, row, Value9(values[c]));
            WriteTextAtTransparent(Short(at + kValueWidth), row, fixed[c] ? "!" : "~", kColourWhite,
                                   fixed[c] ? kFixedMarkColour : kFreeMarkColour, false);
        }
        WriteSignPanelValue(Short(c0 + kTableColumns[2]), row, AlignmentText(item.Alignment));
    }
}

void DrawSettings(TSignColumnsDialog& d) {
    const int16_t v = Short(FirstTextColumn(d) + kValueColumn);
    const TSignSetParams& p = d.Params;
    WriteSignPanelValue(v, LineRow(d, 0), Value9(p.PlateWidth));
    WriteSignPanelValue(v, LineRow(d, 1), Value9(p.PlateHeight));
    WriteSignPanelValue(v, LineRow(d, 3), SignFontFieldText(p));
    WriteSignPanelValue(v, LineRow(d, 4), FormatInteger(p.ColumnCount, kValueWidth));
    WriteSignPanelValue(v, LineRow(d, 5), FormatInteger(p.SignsPerColumn, kValueWidth));
    // Sign height comes from the shared store, not from the parameters, which hold it as a
    // percentage.
    WriteSignPanelValue(v, LineRow(d, 6), Value9(SignSetStore->SignHeight));
    WriteSignPanelValue(v, LineRow(d, 7), Value9(p.TextPercent));
    // A header height of 0 greys the header gap as well, since SignColumnRects then leaves that
    // gap out.
    const uint16_t header = p.HeaderHeight != 0 ? kActiveColour : kInactiveColour;
    const uint16_t footer = p.FooterHeight != 0 ? kActiveColour : kInactiveColour;
    WriteSignPanelValue(v, LineRow(d, 8), Value9(p.HeaderHeight), header);
    WriteSignPanelValue(v, LineRow(d, 9), Value9(p.HeaderGap), header);
    WriteSignPanelValue(v, LineRow(d, 10), Value9(p.FooterGap), footer);
    WriteSignPanelValue(v, LineRow(d, 11), Value9(p.FooterHeight), footer);
}

void Redraw(TSignColumnsDialog& d) {
    DrawSignColumnsPreview(d.Columns, d.Params, SignSetStore->SignGap, SignSetStore->SignHeight);
    DrawSettings(d);
    DrawTable(d);
}

int32_t FieldColumn(const TSignColumnsDialog& d) { return d.FirstColumn + (d.Field - kSignColumnsTableField) / 3; }
int FieldKind(const TSignColumnsDialog& d) { return (d.Field - kSignColumnsTableField) % 3; }
int FieldLine(const TSignColumnsDialog& d) { return (d.Field - kSignColumnsTableField) / 3; }

int32_t LastFirstColumn(const TSignColumnsDialog& d) {
    // The furthest scroll position that still fills the table; 0 when all columns fit.
    return std::max<int32_t>(0, ColumnCountOf(d.Params) - kSignColumnsTableLines);
}

// A table field put back onto the columns that exist.
void KeepFieldOnColumns(TSignColumnsDialog& d) {
    // Must come before the loop, because FieldColumn counts from FirstColumn.
    d.FirstColumn = std::clamp<int32_t>(d.FirstColumn, 0, LastFirstColumn(d));
    if (d.Field < kSignColumnsTableField) return;
    // Steps of 3 move up a line and keep the kind of field, so a gap field stays a gap field. The
    // first table line is the stop.
    while (d.Field >= kSignColumnsTableField + 3 && FieldColumn(d) >= ColumnCountOf(d.Params))
        d.Field = Short(d.Field - 3);
}

void ScrollBy(TSignColumnsDialog& d, int32_t columns) {
    const int32_t first = std::clamp<int32_t>(d.FirstColumn + columns, 0, LastFirstColumn(d));
    // At either end nothing moves and nothing is redrawn.
    if (first == d.FirstColumn) return;
    d.FirstColumn = first;
    DrawTable(d);
}

// The counts changed: the default columns, and with a new sign count the sign height and
// gap from the percentage.
void CountsChanged(TSignColumnsDialog& d, bool signs) {
    // Replaces the whole column set, so widths and gaps entered before a change of either count
    // are lost. The percentage stays as it is and a new sign count gets its height from it.
    DefaultSignColumns(d.Params, SignSetStore->ColumnShare, d.Columns);
    if (signs) {
        SignSetStore->SignHeight = ColumnSignHeightFromPercent(d.Params);
        SignSetStore->SignGap = ColumnSignGapFromPercent(d.Params);
    }
    KeepFieldOnColumns(d);
    Redraw(d);
}

void ChooseColumnAlignment(TSignColumnsDialog& d, TSignColumnItem& item, int16_t column, int16_t row) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    const TScreenRect field = SignPanelCellRect(column, row, kAlignmentWidth);
    menu.X = field.X1;
    menu.Y = Short(field.Y2 + 2);
    for (int k = 0; k < 3; ++k) menu.Items[k] = GetMessageText(kMsgAlignments[k], -20);
    RunChoiceMenu(menu);
    if (menu.Choice >= 1 && menu.Choice <= 3) {
        const uint8_t letter = kAlignmentLetters[menu.Choice - 1];
        const bool changed = letter != item.Alignment;
        item.Alignment = letter;
        // A choice counts as accepting the field even when the letter is the same; a full redraw
        // follows only when it differs.
        d.ExitCode = kExitAccept;
        if (changed) Redraw(d);
    } else {
        d.ExitCode = menu.Choice == 0 ? kExitAccept : 0;
    }
    DrawTable(d);
}

void EditTableField(TSignColumnsDialog& d) {
    const int32_t j = FieldColumn(d);
    const int32_t count = ColumnCountOf(d.Params);
    // The line has no column: step one line up without editing, and let the dialog loop come round
    // again with code 0.
    if (j >= count) {
        d.ExitCode = 0;
        d.Field = Short(d.Field - 3);
        return;
    }
    ShowSignLineText(j + 1);
    const int c = FieldKind(d);
    const int16_t column = Short(FirstTextColumn(d) + kTableColumns[c]);
    const int16_t row = LineRow(d, kTableLine + FieldLine(d));
    TSignColumnItem& item = d.Columns[j];
    if (c == 2) return ChooseColumnAlignment(d, item, column, row);
    const float halfPlate = d.Params.PlateWidth / 2.0f + 0.001f;
    const float stored = c == 0 ? item.Width : item.Gap;
    float value = stored;
    EditFloatField3(value, Short(column + 1), row, halfPlate, c == 0 ? 0.05f : 0.01f, d.ExitCode);
    uint8_t& flag = c == 0 ? item.WidthFixed : item.GapFixed;
    // Runs after the value entry and writes the flag straight into the column. It must stand
    // before the test below, which also looks at its result.
    const bool flagChanged = ChooseColumnFixed(flag, column, row, d.ExitCode);
    // Half of the last digit shown: a stored 12.3456 that comes back as 12.346 differs by 0.0004
    // and counts as untouched, so the other columns are not shifted by mere rounding.
    if (flagChanged || std::fabs(value - stored) > 0.0005f) {
        if (c == 0)
            item.Width = SetColumnWidth(d.Params, d.Columns, j, value);
        else
            item.Gap = SetColumnGap(d.Params, d.Columns, j, value);
        Redraw(d);
    } else {
        DrawTable(d);
    }
}

void RunField(TSignColumnsDialog& d) {
    const int16_t v = Short(FirstTextColumn(d) + kValueColumn + 1);
    TSignSetParams& p = d.Params;
    const int16_t row = LineRow(d, d.Field + 3);
    const float halfPlate = p.PlateHeight / 2.0f + 0.001f;
    switch (d.Field) {
        case 0: {
            const std::string chosen = ChooseFont(p.FontFile.str());
            // An empty name means nothing was chosen, and a name of 40 characters or more is
            // ignored; either way the old font stays and the field ends as accepted.
            if (!chosen.empty() && chosen.size() < 40) SetSignFontFileName(p, chosen);
            d.ExitCode = kExitAccept;
            DrawSettings(d);
            break;
        }
        case 1:
        case 2: {
            int16_t value = Short(d.Field == 1 ? p.ColumnCount : p.SignsPerColumn);
            // The limit for signs falls as columns rise: 8 columns allow 500 signs each, 30
            // columns allow 133.
            const int16_t maximum = d.Field == 1 ? 100 : Short(4000 / ColumnCountOf(p));
            EditSmallIntField(value, maximum, 1, kValueWidth - 1, v, row, d.ExitCode);
            if (value != (d.Field == 1 ? p.ColumnCount : p.SignsPerColumn)) {
                if (d.Field == 1)
                    p.ColumnCount = value;
                else
                    p.SignsPerColumn = value;
                CountsChanged(d, d.Field == 2);
            }
            DrawSettings(d);
            break;
        }
        case 3: {
            float h = SignSetStore->SignHeight;
            EditFloatField3(h, v, row, halfPlate, 0.1f, d.ExitCode);
            if (h != SignSetStore->SignHeight) {
                // Updates the percentage and the gap too and may lower the height, so the fields
                // are redrawn from the store and not from h.
                SetColumnSignHeight(p, *SignSetStore, h);
                Redraw(d);
            }
            DrawSettings(d);
            break;
        }
        case 4: {
            float percent = p.TextPercent;
            EditFloatField3(percent, v, row, 99.0f, 10.0f, d.ExitCode);
            if (percent != p.TextPercent) {
                p.TextPercent = percent;
                // The reverse of field 3: here the percentage leads, and height and gap follow.
                SetColumnSignPercent(p, *SignSetStore);
                Redraw(d);
            }
            DrawSettings(d);
            break;
        }
        case 5:
        case 6:
        case 7:
        case 8: {
            float value = SettingOf(p, d.Field);
            EditFloatField3(value, v, row, halfPlate, 0.0f, d.ExitCode);
            if (value != SettingOf(p, d.Field)) {
                SetSetting(p, d.Field, value);
                // Header and footer change the usable height. Passing the unchanged sign height
                // again keeps it and refreshes percentage and gap: 4 signs of 40 fill 80 percent
                // of 200, but 88.9 percent of 180, and each gap falls from 13.3 to 6.7.
                SetColumnSignHeight(p, *SignSetStore, SignSetStore->SignHeight);
                Redraw(d);
            }
            DrawSettings(d);
            break;
        }
        default: EditTableField(d); break;
    }
}

// A left click after the field: the first rectangle hit decides.
void HandleColumnsPanelClick(TSignColumnsDialog& d) {
    // Reads the mouse as the field left it. A hit replaces the field's exit code: 0 for a newly
    // picked field or a single scroll step, a code of its own for paging, Cancel and OK. With no
    // hit the code stays and MoveField acts on it.
    ReadMouseAfterField();
    if (MouseButtons != kMouseLeft) return;
    if (IsCursorInRect(d.ScrollUp)) return ScrollBy(d, -1), void(d.ExitCode = 0);
    if (IsCursorInRect(d.ScrollUp5)) return void(d.ExitCode = kExitColumnsUp5);
    if (IsCursorInRect(d.ScrollDown5)) return void(d.ExitCode = kExitColumnsDown5);
    if (IsCursorInRect(d.ScrollDown)) return ScrollBy(d, 1), void(d.ExitCode = 0);
    const int16_t c0 = FirstTextColumn(d);
    for (int k = 0; k < kSignColumnsTableLines; ++k)
        for (int c = 0; c < 3; ++c)
            if (IsCursorInRect(SignPanelCellRect(Short(c0 + kTableColumns[c]), LineRow(d, kTableLine + k),
                                                 c == 2 ? kAlignmentWidth : kValueWidth))) {
                // A click on an empty table line is swallowed, leaving field and exit code as they
                // were.
                if (d.FirstColumn + k < ColumnCountOf(d.Params)) {
                    d.Field = Short(kSignColumnsTableField + 3 * k + c);
                    d.ExitCode = 0;
                }
                return;
            }
    for (int f = 0; f <= 8; ++f)
        if (IsCursorInRect(SignPanelCellRect(Short(c0 + kValueColumn), LineRow(d, f + 3), 13))) {
            d.Field = Short(f);
            d.ExitCode = 0;
            return;
        }
    if (IsCursorInRect(d.Cancel)) return void(d.ExitCode = kExitCancel);
    if (IsCursorInRect(d.Ok)) return void(d.ExitCode = kExitConfirm);
}

void MoveField(TSignColumnsDialog& d) {
    // Describes this dialog's field numbers to the shared mover, which scrolls through the
    // callback. The correction at the end is needed because field and first column may both have
    // changed.
    TSignPanelFields fields;
    fields.FirstField = 0;
    fields.TopField = 1;
    fields.TableField = kSignColumnsTableField;
    fields.TableLines = kSignColumnsTableLines;
    fields.PageDownExit = kExitColumnsDown5;
    fields.PageUpExit = kExitColumnsUp5;
    MoveSignPanelField(d.Field, d.ExitCode, d.FirstColumn, ColumnCountOf(d.Params), fields,
                       [&d](int32_t columns) { ScrollBy(d, columns); });
    KeepFieldOnColumns(d);
}

TWorldRect MakeRect(float x1, float y1, float x2, float y2) {
    TWorldRect r;
    r.X1 = x1;
    r.Y1 = y1;
    r.X2 = x2;
    r.Y2 = y2;
    return r;
}

}  // namespace

// ---- Heights and widths --------------------------------------------------------------------

bool SetColumnSignHeight(TSignSetParams& p, TSignSetStore& store, float h) {
    const int32_t signs = SignsOf(p);
    const float n = static_cast<float>(signs);
    const float usable = UsableColumnHeight(p);
    bool cut = false;
    // With 5 signs of 30 in a usable 200 this gives 75 percent. No usable height gives 100, which
    // leads into the cut below.
    p.TextPercent = usable > 0 ? n * h * 100.0f / usable : 100.0f;
    if (p.TextPercent > 99.0f) {
        ShowWarning(GetMessageText(kMsgColumnPercentCut, -39));
        p.TextPercent = 99.0f;
        // The height asked for does not fit, so it is derived again from the capped percentage;
        // the gap below then uses the reduced height.
        h = ColumnSignHeightFromPercent(p);
        cut = true;
    }
    store.SignHeight = h;
    // What the signs leave over is shared among the n - 1 gaps: (200 - 150) / 4 = 12.5. A single
    // sign has no gap, and the test avoids a division by zero.
    store.SignGap = signs > 1 ? (usable - n * h) / (n - 1.0f) : 0.0f;
    return cut;
}

void SetColumnSignPercent(const TSignSetParams& p, TSignSetStore& store) {
    const int32_t signs = SignsOf(p);
    const float n = static_cast<float>(signs);
    const float usable = UsableColumnHeight(p);
    // 80 percent of a usable 200 over 4 signs gives a height of 40 and leaves 40 for three gaps,
    // 13.3 each.
    const float h = usable * p.TextPercent / 100.0f / n;
    store.SignHeight = h;
    store.SignGap = signs > 1 ? (usable - n * h) / (n - 1.0f) : 0.0f;
}

namespace {

struct TFreeShares {
    int Gaps = 0;  // free gaps among the first ColumnCount - 1 columns
    float GapSum = 0;
    int Widths = 0;  // free widths among the first ColumnCount columns
    float WidthSum = 0;
};

// Counts and sums what may still give way. The callers mark the edited item fixed beforehand, so
// it never pays for its own change. The last column's gap is left out because it is always zero.
TFreeShares FreeShares(const TSignColumnItem* columns, int32_t count) {
    TFreeShares s;
    for (int32_t i = 0; i < count; ++i) {
        if (columns[i].WidthFixed == 0) {
            ++s.Widths;
            s.WidthSum += columns[i].Width;
        }
        if (i < count - 1 && columns[i].GapFixed == 0) {
            ++s.Gaps;
            s.GapSum += columns[i].Gap;
        }
    }
    return s;
}

// Spreads a change as the same amount on each free gap, not in proportion to its size; a negative
// amount shrinks them.
void ShiftFreeGaps(TSignColumnItem* columns, int32_t count, float by) {
    for (int32_t i = 0; i < count - 1; ++i)
        if (columns[i].GapFixed == 0) columns[i].Gap += by;
}

void SetFreeGaps(TSignColumnItem* columns, int32_t count, float to) {
    for (int32_t i = 0; i < count - 1; ++i)
        if (columns[i].GapFixed == 0) columns[i].Gap = to;
}

void ShiftFreeWidths(TSignColumnItem* columns, int32_t count, float by) {
    for (int32_t i = 0; i < count; ++i)
        if (columns[i].WidthFixed == 0) columns[i].Width += by;
}

void SetFreeWidths(TSignColumnItem* columns, int32_t count, float to) {
    for (int32_t i = 0; i < count; ++i)
        if (columns[i].WidthFixed == 0) columns[i].Width = to;
}

}  // namespace

// Keeps the total width by taking growth first from the free gaps, then from the free widths. With
// free widths 50, 50, 50 and gaps 10, 10, setting the first to 80 needs 30: the gaps give 20 and
// drop to 0, the other two widths give 5 each, and the total stays 170. Returns the width really
// set.
float SetColumnWidth(const TSignSetParams& p, TSignColumnItem* columns, int j, float v) {
    const int32_t count = ColumnCountOf(p);
    if (j < 0 || j >= count) return v;
    TSignColumnItem& item = columns[j];
    const uint8_t keptFlag = item.WidthFixed;
    // Takes the column out of the free widths while the others are shifted; its own flag comes
    // back at the end.
    item.WidthFixed = 1;
    const TFreeShares s = FreeShares(columns, count);
    float d = v - item.Width;
    if (s.Gaps > 0) {
        // A narrower column makes d negative and lands here too, so the free gaps grow. Without
        // free gaps the others stay as they are and the total shrinks.
        if (d < s.GapSum) {
            ShiftFreeGaps(columns, count, -d / static_cast<float>(s.Gaps));
            d = 0;
        } else {
            d -= s.GapSum;
            SetFreeGaps(columns, count, 0.0f);
        }
    }
    if (d > 0) {
        if (s.Widths > 0 && d < s.WidthSum) {
            ShiftFreeWidths(columns, count, -d / static_cast<float>(s.Widths));
        } else {
            // Only the part nobody could give is cut. In the example above, asking for 200 needs
            // 150; the gaps give 20, the widths cannot give 130, so the column ends at 70.
            v -= d;
            SignalError();
        }
    }
    item.WidthFixed = keptFlag;
    item.Width = v;
    return v;
}

// The counterpart of SetColumnWidth with the order reversed: free widths pay first, then the other
// free gaps. With three free widths of 20, raising a gap from 10 to 25 takes 5 from each width.
// Returns the gap really set.
float SetColumnGap(const TSignSetParams& p, TSignColumnItem* columns, int j, float v) {
    const int32_t count = ColumnCountOf(p);
    if (j < 0 || j >= count) return v;
    TSignColumnItem& item = columns[j];
    // The last column has no neighbour to its right, so whatever was entered, its gap is 0.
    if (j == count - 1) {
        item.Gap = 0;
        return 0;
    }
    const uint8_t keptFlag = item.GapFixed;
    item.GapFixed = 1;
    const TFreeShares s = FreeShares(columns, count);
    float d = v - item.Gap;
    if (s.Widths > 0) {
        const float w = static_cast<float>(s.Widths);
        // One unit per free width is held back, so three widths of 20 can give less than 57 in
        // this branch.
        if (s.WidthSum - w > d) {
            ShiftFreeWidths(columns, count, -d / w);
            d = 0;
        } else if (w < s.WidthSum) {
            // The widths give all they can and end at 1 each: with three of 20 and d = 60, they
            // give 57 and 3 remains for the gaps. Widths averaging 1 or less are left alone.
            d -= s.WidthSum - w;
            SetFreeWidths(columns, count, 1.0f);
        }
    }
    if (d > 0) {
        if (s.Gaps > 0 && d < s.GapSum) {
            ShiftFreeGaps(columns, count, -d / static_cast<float>(s.Gaps));
        } else {
            v -= d;
            SignalError();
        }
    }
    item.GapFixed = keptFlag;
    item.Gap = v;
    return v;
}

bool ChooseColumnFixed(uint8_t& flag, int16_t column, int16_t row, uint8_t& exitCode) {
    if (exitCode != kExitAccept) return false;
    // A click outside the value and its mark has another target; returning here leaves it for
    // HandleColumnsPanelClick.
    if (MouseButtons == kMouseLeft && !IsCursorInRect(SignPanelCellRect(column, row, kValueWidth + 1))) return false;
    TChoiceList list;
    list.Column = column;
    list.Row = row;
    list.Width = 8;
    list.Items[0] = GetMessageText(kMsgFree, -8);
    list.Items[1] = GetMessageText(kMsgFixed, -8);
    list.Selected = flag == 0 ? 1 : 2;
    RunChoiceList(list, true);
    const uint8_t chosen = list.Selected == 2 && list.ExitCode != kExitCancel ? 1 : 0;
    // The list's code 1 becomes the dialog's accept code; any other code is handed on to the
    // dialog unchanged.
    exitCode = list.ExitCode == 1 ? kExitAccept : list.ExitCode;
    // Compared as yes or no, so a stored flag other than 0 or 1 is not taken for a change.
    const bool changed = (chosen != 0) != (flag != 0);
    flag = chosen;
    return changed;
}

// ---- Preview and panel -------------------------------------------------------------------------

std::vector<TWorldRect> SignColumnRects(const TSignColumnItem* columns, const TSignSetParams& p, float gap,
                                        float height) {
    std::vector<TWorldRect> rects;
    const int32_t count = ColumnCountOf(p);
    // Unlike SignsOf this allows 0, which draws no signs at all, and it caps the signs drawn per
    // column at kSignRowItems.
    const int32_t signs = std::clamp<int32_t>(+p.SignsPerColumn, 0, kSignRowItems);
    // Y grows upwards, so the layout starts at the top margin and subtracts. Plate height 300, top
    // margin 10, header 20 and header gap 5 put the header at 270 to 290 and the first sign's top
    // at 265.
    float y = p.PlateHeight - p.MarginTop;
    if (p.HeaderHeight > 0) {
        rects.push_back(MakeRect(p.MarginLeft, y - p.HeaderHeight, p.PlateWidth - p.MarginRight, y));
        y = y - p.HeaderHeight - p.HeaderGap;
    }
    float x = p.MarginLeft;
    for (int32_t c = 0; c < count; ++c) {
        float top = y;
        for (int32_t k = 0; k < signs; ++k) {
            rects.push_back(MakeRect(x, top - height, x + columns[c].Width, top));
            top -= height + gap;
        }
        x += columns[c].Width + columns[c].Gap;
    }
    // The footer stands on the bottom margin whatever the signs above it take up, and comes last
    // in the list.
    if (p.FooterHeight > 0)
        rects.push_back(
            MakeRect(p.MarginLeft, p.MarginBottom, p.PlateWidth - p.MarginRight, p.MarginBottom + p.FooterHeight));
    return rects;
}

void DrawSignColumnsPreview(const TSignColumnItem* columns, const TSignSetParams& p, float gap, float height) {
    DrawSignPlatePreview(p, SignColumnRects(columns, p, gap, height), 'Z');
}

void DrawSignColumnsPanel(TSignColumnsDialog& d) {
    const TPopupPanel& panel = d.Panel;
    DrawPanelFace(panel.X1, panel.Y1, panel.X2, panel.Y2, GetMessageText(kMsgCaption, -30), 8, panel.X2 - 48);
    MakeCancelButton(Short(panel.X2 - 26), Short(panel.Y1 + 4), d.Cancel);
    MakeOkButton(Short(panel.X2 - 48), Short(panel.Y1 + 4), d.Ok);
    const int16_t c0 = FirstTextColumn(d);
    DrawSignPanelLabel(c0, LineRow(d, 0), GetMessageText(kMsgPlateWidth, -21));
    DrawSignPanelLabel(c0, LineRow(d, 1), GetMessageText(kMsgPlateHeight, -21));
    DrawSignPanelLabel(c0, LineRow(d, 3), GetMessageText(kMsgFont, -21));
    for (int i = 0; i < 8; ++i) DrawSignPanelLabel(c0, LineRow(d, 4 + i), GetMessageText(kMsgSettings[i], -21));
    DrawSeparatorLine(panel.X1 + 4, 16 * LineRow(d, 2) + 10, panel.X2 - 4);
    DrawSeparatorLine(panel.X1 + 4, 16 * LineRow(d, 12) + 10, panel.X2 - 4);
    const int16_t headerRow = LineRow(d, kHeaderLine);
    DrawSignPanelLabel(c0, headerRow, GetMessageText(kMsgNumberHeader, -3));
    for (int c = 0; c < 2; ++c) {
        const std::string text = GetMessageText(kMsgColumnHeaders[c], -kValueWidth);
        // Right-aligns the header over its numbers: six characters over the width column start at
        // 4 + 9 - 6 = 7, so they end where the values end.
        DrawSignPanelLabel(Short(c0 + kTableColumns[c] + kValueWidth - static_cast<int>(text.size())), headerRow, text);
    }
    DrawSignPanelLabel(Short(c0 + kTableColumns[2]), headerRow, GetMessageText(kMsgColumnHeaders[2], -kAlignmentWidth));
    const int16_t bx = Short(8 * (c0 + kScrollColumn) + 2);
    d.ScrollUp.Visible = d.ScrollUp5.Visible = d.ScrollDown5.Visible = d.ScrollDown.Visible = 1;
    MakeBitmapButton(d.ScrollUp, bx, Short(16 * LineRow(d, kTableLine) + 2), "_BUPFEILAUF");
    MakeBitmapButton(d.ScrollUp5, bx, Short(16 * LineRow(d, kTableLine + 1) + 2), "DPfeilAuf");
    MakeBitmapButton(d.ScrollDown5, bx, Short(16 * LineRow(d, kTableLine + 3) + 2), "DPfeilAb");
    MakeBitmapButton(d.ScrollDown, bx, Short(16 * LineRow(d, kTableLine + 4) + 2), "_BUPFEILAB");
    DrawSettings(d);
    DrawTable(d);
}

// Starts on the column count field and loops until Cancel or OK. It draws the preview and panel
// itself, so the caller can simply call it again after a view change.
void EditSignColumns(TSignColumnsDialog& d) {
    d.Field = 1;
    d.FirstColumn = 0;
    d.ExitCode = 0;
    SwitchToArrowCursor();
    DrawSignColumnsPreview(d.Columns, d.Params, SignSetStore->SignGap, SignSetStore->SignHeight);
    DrawSignColumnsPanel(d);
    ShowSignLineText(1);
    while (d.ExitCode != kExitCancel && d.ExitCode != kExitConfirm) {
        RunField(d);
        // Cancel together with ViewEvent is a change of view, not a dismissal: the caller sees
        // ViewEvent and starts the editor again with the edits kept.
        if (d.ExitCode == kExitCancel && ViewEvent) return;
        if (d.ExitCode != kExitCancel && d.ExitCode != kExitConfirm) HandleColumnsPanelClick(d);
        if (d.ExitCode == kExitCancel || d.ExitCode == kExitConfirm) break;
        MoveField(d);
    }
    if (d.ExitCode == kExitConfirm) {
        // The snapshot must be taken before the layout changes the drawing, or undo would have
        // nothing earlier to return to.
        TakeUndoSnapshot(kUndoSignText);
        WriteParamSection(kSignLayoutSection, &d.Params, sizeof d.Params);
        LayOutSignMatrix(d.Columns, d.Params, SignSetStore->SignGap, SignSetStore->SignHeight);
    }
}

bool RunSignColumnsDialog() {
    NewSignSetStore();
    TSignColumnsDialog d;
    ReadParamSection(kSignLayoutSection, &d.Params, sizeof d.Params);
    // Points into the shared table, so each edit changes it directly; that is why a copy is kept
    // for Cancel.
    d.Columns = SignColumnTable();
    SignSetStore->ColumnShare = kDefaultColumnShare;
    if (SignSetStore->ColumnsNeedDefaults) {
        // Filled in before the copy is taken, so Cancel goes back to these defaults and not to an
        // unfilled table.
        DefaultSignColumns(d.Params, SignSetStore->ColumnShare, d.Columns);
        SignSetStore->ColumnsNeedDefaults = 0;
    }
    // What Cancel puts back.
    const std::vector<TSignColumnItem> keptColumns(d.Columns, d.Columns + kSignColumnItems);
    // Has to be read before height and gap are worked out again from the percentage below.
    const float keptHeight = SignSetStore->SignHeight, keptGap = SignSetStore->SignGap;
    PlateRect = SignSetStore->SignPlate;
    SetViewWindow(PlateRect);
    SignSetStore->SignHeight = ColumnSignHeightFromPercent(d.Params);
    SignSetStore->SignGap = ColumnSignGapFromPercent(d.Params);
    OpenSignPanel(d.Panel);
    do {
        ViewEvent = 0;
        d.FirstColumn = 0;
        // Repeats while a view change ended the editor; an OK ends the loop even if ViewEvent is
        // set.
        EditSignColumns(d);
    } while (ViewEvent && d.ExitCode != kExitConfirm);
    // The parameters need no restoring, since d.Params is a local copy that was not written back.
    if (d.ExitCode == kExitCancel) {
        std::copy(keptColumns.begin(), keptColumns.end(), d.Columns);
        SignSetStore->SignHeight = keptHeight;
        SignSetStore->SignGap = keptGap;
    }
    CloseSignPanel(d.Panel);
    return d.ExitCode != kExitCancel;
}

}  // namespace zevo
