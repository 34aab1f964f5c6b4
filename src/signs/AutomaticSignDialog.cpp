/*
 * Runs a modal panel in which one field at a time is edited while the sign's plate preview follows
 * the values. A single TSignRowsDialog is handed through all steps: RunAutomaticSignDialog fills
 * it and EditSignRows loops on it. In each pass RunField opens one editor, which leaves its way
 * out in ExitCode, HandleRowsPanelClick may replace Field or ExitCode after a mouse hit, and
 * MoveField turns the code into the next Field. Params is a copy that is written back on confirm,
 * whereas Rows points into the store, so row edits act at once and a cancel has to copy the old
 * rows back.
 */
#include "signs/AutomaticSignDialog.h"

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
#include "signs/SignRowDistribution.h"
#include "signs/SignPanelCells.h"
#include "signs/SignSetLayouts.h"
#include "text/FontList.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "ui/ChoiceMenus.h"
#include "ui/EntryFields.h"
#include "ui/PanelFaces.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int16_t kMsgCaption = 3810;
constexpr int16_t kMsgRowHeader = 3821;
constexpr int16_t kMsgColumnHeaders[3] = {3822, 3823, 3824};
constexpr int16_t kMsgPlateWidth = 3825, kMsgPlateHeight = 3826, kMsgFont = 3827;
constexpr int16_t kMsgRowCount = 3828, kMsgPercent = 3829, kMsgAlignment = 3830;
constexpr int16_t kMsgResetQuestion = 3832, kMsgContinue = 1019;
constexpr int16_t kMsgAlignments[3] = {653, 654, 655};
// Runs parallel to kMsgAlignments: index k joins letter and text, and menu choice k + 1 stands for
// the same pair.
constexpr uint8_t kAlignmentLetters[3] = {'L', 'Z', 'R'};

constexpr uint16_t kUndoSignText = 8;
constexpr uint8_t kExitConfirm = 8;
constexpr uint8_t kExitRowsDown10 = 6, kExitRowsUp10 = 7;

// Columns of the panel, counted from its first text column.
constexpr int16_t kValueColumn = 22;
// The step of 10 is one more than kValueWidth, and kScrollColumn is the next step after 24, which
// puts the buttons right of the last value column.
constexpr int16_t kTableColumns[3] = {4, 14, 24};
constexpr int16_t kValueWidth = 9;
constexpr int16_t kScrollColumn = 34;

int16_t Short(int v) { return static_cast<int16_t>(v); }

// Text cells are 8 pixels wide and 16 high. The 28 pixels added for the rows leave room for the
// title buttons: a panel with Y1 = 0 starts its text at 28 / 16 + 1 = row 2.
int16_t FirstColumn(const TSignRowsDialog& d) { return Short(d.Panel.X1 / 8 + 1); }
int16_t FirstRowOf(const TSignRowsDialog& d) { return Short((d.Panel.Y1 + 28) / 16 + 1); }
// Text rows of the lines: 0 plate width ... 6 alignment, 8 the headers, 9 + k table line k.
int16_t LineRow(const TSignRowsDialog& d, int line) { return Short(FirstRowOf(d) + line); }

// A stored count of 0 counts as 1 here, so the table has at least one row. The unary plus makes a
// temporary, so the reference parameter of clamp does not bind to the member itself.
int32_t RowCountOf(const TSignSetParams& p) { return std::clamp<int32_t>(+p.RowCount, 1, kSignRowItems - 1); }

std::string Value9(float v) { return FormatNumber(kValueWidth, 3, v); }

std::string AlignmentText(uint8_t letter) {
    for (int k = 0; k < 3; ++k)
        if (kAlignmentLetters[k] == letter) return GetMessageText(kMsgAlignments[k], -20);
    // An unknown letter shows as the middle alignment; the stored letter is not corrected.
    return GetMessageText(kMsgAlignments[1], -20);
}

void DrawTable(TSignRowsDialog& d) {
    const int16_t c0 = FirstColumn(d);
    const int32_t count = RowCountOf(d.Params);
    for (int k = 0; k < kSignRowsTableLines; ++k) {
        const int16_t row = LineRow(d, 9 + k);
        const int32_t r = d.FirstRow + k;
        // Cleared even when no row follows, so that lines left from a larger count go blank.
        FillTextCells(c0, row, kScrollColumn, ColourNumberToRgb(kColourFace));
        if (r >= count) continue;
        char number[16];
        std::snprintf(number, sizeof number, "%3d", static_cast<int>(r + 1));
        DrawSignPanelLabel(c0, row, number);
        const TSignRowItem& item = d.Rows[r];
        const float values[3] = {item.Factor, item.Height, item.Gap};
        for (int c = 0; c < 3; ++c) WriteSignPanelValue(Short(c0 + kTableColumns[c]), row, Value9(values[c]));
    }
}

void DrawSettings(TSignRowsDialog& d) {
    const int16_t c0 = FirstColumn(d);
    const int16_t v = Short(c0 + kValueColumn);
    WriteSignPanelValue(v, LineRow(d, 0), Value9(d.Params.PlateWidth));
    WriteSignPanelValue(v, LineRow(d, 1), Value9(d.Params.PlateHeight));
    WriteSignPanelValue(v, LineRow(d, 3), SignFontFieldText(d.Params));
    WriteSignPanelValue(v, LineRow(d, 4), FormatInteger(d.Params.RowCount, kValueWidth));
    WriteSignPanelValue(v, LineRow(d, 5), Value9(d.Params.TextPercent));
    WriteSignPanelValue(v, LineRow(d, 6), AlignmentText(d.Params.RowAlignment));
}

// The row the table field stands for, and its column.
int32_t FieldRow(const TSignRowsDialog& d) { return d.FirstRow + (d.Field - kSignRowsTableField) / 3; }
// Valid for table fields only. With FirstRow 2, field 17 lies 8 past the first table field: 8 / 3
// = 2 gives row 4, and 8 % 3 = 2 gives the gap column.
int FieldColumn(const TSignRowsDialog& d) { return (d.Field - kSignRowsTableField) % 3; }

void RedrawRows(TSignRowsDialog& d) {
    DrawTable(d);
    DrawSignRowsPreview(d.Params, d.Rows);
}

// A table field put back onto the rows that exist.
void KeepFieldOnRows(TSignRowsDialog& d) {
    const int32_t count = RowCountOf(d.Params);
    d.FirstRow = std::clamp<int32_t>(d.FirstRow, 0, std::max<int32_t>(0, count - 1));
    if (d.Field < kSignRowsTableField) return;
    while (d.Field >= kSignRowsTableField + 3 && FieldRow(d) >= count) d.Field = Short(d.Field - 3);
}

int32_t LastFirstRow(const TSignRowsDialog& d) {
    // With 12 rows the last start is 2, which fills all ten lines; with ten rows or fewer it is 0.
    return std::max<int32_t>(0, RowCountOf(d.Params) - kSignRowsTableLines);
}

void ScrollBy(TSignRowsDialog& d, int32_t rows) {
    // Field is left alone, so on the same table line it stands for another row after the scroll.
    // At either end nothing moves and nothing is drawn.
    const int32_t first = std::clamp<int32_t>(d.FirstRow + rows, 0, LastFirstRow(d));
    if (first == d.FirstRow) return;
    d.FirstRow = first;
    DrawTable(d);
}

void ChooseAlignment(TSignRowsDialog& d) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    const TScreenRect field = SignPanelCellRect(Short(FirstColumn(d) + kValueColumn), LineRow(d, 6), 13);
    menu.X = field.X1;
    menu.Y = Short(field.Y2 + 2);
    for (int k = 0; k < 3; ++k) menu.Items[k] = GetMessageText(kMsgAlignments[k], -20);
    RunChoiceMenu(menu);
    if (menu.Choice >= 1 && menu.Choice <= 3) {
        const uint8_t letter = kAlignmentLetters[menu.Choice - 1];
        const bool changed = letter != d.Params.RowAlignment;
        d.Params.RowAlignment = letter;
        d.ExitCode = kExitAccept;
        if (changed) DrawSignRowsPreview(d.Params, d.Rows);
    } else {
        // Choice 0 counts as accepting the field with the alignment unchanged; other values
        // outside 1 to 3 give exit code 0.
        d.ExitCode = menu.Choice == 0 ? kExitAccept : 0;
    }
    DrawSettings(d);
}

void EditTableField(TSignRowsDialog& d) {
    const int32_t r = FieldRow(d);
    // A field below the last row opens no editor. It steps up one line, and exit code 0 keeps the
    // dialog loop going so that the next pass tries again.
    if (r >= RowCountOf(d.Params)) {
        d.ExitCode = 0;
        d.Field = Short(d.Field - 3);
        return;
    }
    ShowSignLineText(r + 1);
    const int c = FieldColumn(d);
    const int16_t column = Short(FirstColumn(d) + kTableColumns[c] + 1);
    const int16_t row = LineRow(d, 9 + (d.Field - kSignRowsTableField) / 3);
    TSignRowItem& item = d.Rows[r];
    const float stored = c == 0 ? item.Factor : c == 1 ? item.Height : item.Gap;
    float value = stored;
    // The extra 0.001 keeps exactly half the plate inside the limit: a plate 100 high allows up to
    // 50.001.
    const float halfPlate = d.Params.PlateHeight / 2.0f + 0.001f;
    if (c == 0)
        EditFloatField3(value, column, row, 20.0f, 0.05f, d.ExitCode);
    else if (c == 1)
        EditFloatField3(value, column, row, halfPlate, 0.1f, d.ExitCode);
    else
        EditFloatField3(value, column, row, halfPlate, 0.0f, d.ExitCode);
    // The panel shows three decimals, so a smaller difference is taken as rounding: 12.3456 coming
    // back as 12.346 differs by 0.0004 and does not set off the row rules.
    if (std::fabs(value - stored) > 0.001f) {
        bool unmet = false;
        if (c == 0) unmet = SetSignRowFactor(d.Params, d.Rows, r, value);
        if (c == 1) unmet = SetSignRowHeight(d.Params, d.Rows, r, value);
        if (c == 2) unmet = SetSignRowGap(d.Params, d.Rows, r, value);
        // Drawn before the warning, so the adjusted values are already on the screen when it
        // appears.
        RedrawRows(d);
        WarnRowsUnmet(unmet);
    }
    // Needed without a change too: it puts the stored value back over what the editor left in the
    // cell.
    DrawTable(d);
}

void RunField(TSignRowsDialog& d) {
    const int16_t v = Short(FirstColumn(d) + kValueColumn + 1);
    switch (d.Field) {
        case 5: {
            const std::string chosen = ChooseFont(d.Params.FontFile.str());
            // An empty choice or a name of 40 characters or more keeps the present font; the field
            // counts as accepted either way.
            if (!chosen.empty() && chosen.size() < 40) SetSignFontFileName(d.Params, chosen);
            d.ExitCode = kExitAccept;
            DrawSettings(d);
            break;
        }
        case 6: {
            int32_t count = d.Params.RowCount;
            // The upper limit is passed before the lower one. Editing a local copy keeps the old
            // count for the comparison below.
            EditLongIntField(count, kSignRowItems - 1, 1, v, LineRow(d, 4), d.ExitCode);
            if (count != d.Params.RowCount) {
                // The order matters: the spreading works from Params and needs the new count, and
                // FirstRow must be back on an existing row before the table is drawn from it.
                d.Params.RowCount = count;
                WarnRowsUnmet(SpreadSignRowsByFactor(d.Params, d.Rows));
                KeepFieldOnRows(d);
                RedrawRows(d);
            }
            DrawSettings(d);
            break;
        }
        case 7: {
            float percent = d.Params.TextPercent;
            EditFloatField3(percent, v, LineRow(d, 5), 99.0f, 10.0f, d.ExitCode);
            if (percent != d.Params.TextPercent) {
                // Set before the scaling, which takes the percentage from Params.
                d.Params.TextPercent = percent;
                WarnRowsUnmet(ScaleRowsToPercent(d.Params, d.Rows));
                RedrawRows(d);
            }
            DrawSettings(d);
            break;
        }
        case 8: ChooseAlignment(d); break;
        default: EditTableField(d); break;
    }
}

// A left click after the field: the first rectangle hit decides.
void HandleRowsPanelClick(TSignRowsDialog& d) {
    ReadMouseAfterField();
    // Without a left click the exit code of the field editor stands and decides the next move.
    if (MouseButtons != kMouseLeft) return;
    // Single steps scroll right here and end with code 0, whereas the ten-row buttons only set a
    // code that MoveField passes on for scrolling.
    if (IsCursorInRect(d.ScrollUp)) return ScrollBy(d, -1), void(d.ExitCode = 0);
    if (IsCursorInRect(d.ScrollUp10)) return void(d.ExitCode = kExitRowsUp10);
    if (IsCursorInRect(d.ScrollDown10)) return void(d.ExitCode = kExitRowsDown10);
    if (IsCursorInRect(d.ScrollDown)) return ScrollBy(d, 1), void(d.ExitCode = 0);
    const int16_t c0 = FirstColumn(d);
    for (int k = 0; k < kSignRowsTableLines; ++k)
        for (int c = 0; c < 3; ++c)
            if (IsCursorInRect(SignPanelCellRect(Short(c0 + kTableColumns[c]), LineRow(d, 9 + k), kValueWidth))) {
                if (d.FirstRow + k < RowCountOf(d.Params)) {
                    d.Field = Short(kSignRowsTableField + 3 * k + c);
                    d.ExitCode = 0;
                }
                return;
            }
    for (int f = 5; f <= 8; ++f)
        if (IsCursorInRect(SignPanelCellRect(Short(c0 + kValueColumn), LineRow(d, f - 2), 13))) {
            d.Field = Short(f);
            d.ExitCode = 0;
            return;
        }
    if (IsCursorInRect(d.Cancel)) return void(d.ExitCode = kExitCancel);
    if (IsCursorInRect(d.Ok)) return void(d.ExitCode = kExitConfirm);
    if (IsCursorInRect(d.Reset)) {
        // Code 0 follows whether the question was answered with Yes or No, so the dialog stays
        // open.
        ResetSignRows(d);
        d.ExitCode = 0;
    }
}

// The next field after the exit code.
void MoveField(TSignRowsDialog& d) {
    TSignPanelFields fields;
    fields.FirstField = kSignRowsFirstField;
    fields.TopField = 6;
    fields.TableField = kSignRowsTableField;
    fields.TableLines = kSignRowsTableLines;
    fields.PageDownExit = kExitRowsDown10;
    fields.PageUpExit = kExitRowsUp10;
    // Scrolling goes through ScrollBy, which limits the first row and redraws the table.
    MoveSignPanelField(d.Field, d.ExitCode, d.FirstRow, RowCountOf(d.Params), fields,
                       [&d](int32_t rows) { ScrollBy(d, rows); });
    // The move may land on a table line without a row; this brings the field back onto one.
    KeepFieldOnRows(d);
}

}  // namespace

std::vector<TWorldRect> SignRowRects(const TSignSetParams& p, const TSignRowItem* rows) {
    std::vector<TWorldRect> rects;
    // A count of zero or less gives an empty list, and the upper limit keeps the index inside the
    // row table.
    const int32_t count = std::clamp<int32_t>(+p.RowCount, 0, kSignRowItems);
    rects.reserve(static_cast<size_t>(count));
    // Marks where the space of the next row begins; each row takes half its gap, its height and
    // half its gap again. From y = 90, height 20 and gap 4 give top 88, bottom 68 and a new y of
    // 66. If the next gap is 6, its top is 63, so the rectangles stand 5 apart, the mean of both
    // gaps.
    float y = p.PlateHeight - p.MarginTop;
    for (int32_t i = 0; i < count; ++i) {
        const float top = y - rows[i].Gap / 2.0f;
        const float bottom = top - rows[i].Height;
        TWorldRect r;
        r.X1 = p.MarginLeft;
        r.X2 = p.PlateWidth - p.MarginRight;
        r.Y1 = bottom;
        r.Y2 = top;
        rects.push_back(r);
        y = bottom - rows[i].Gap / 2.0f;
    }
    return rects;
}

void DrawSignRowsPreview(const TSignSetParams& p, const TSignRowItem* rows) {
    DrawSignPlatePreview(p, SignRowRects(p, rows), p.RowAlignment);
}

// Also places the button rectangles that HandleRowsPanelClick tests, so it has to run before
// EditSignRows.
void DrawSignRowsPanel(TSignRowsDialog& d) {
    const TPopupPanel& panel = d.Panel;
    const std::string caption = GetMessageText(kMsgCaption, -30) + "  [" + std::to_string(d.SignNumber) + "/" +
                                std::to_string(d.SignCount) + "]";
    DrawPanelFace(panel.X1, panel.Y1, panel.X2, panel.Y2, caption, 8, panel.X2 - 70);
    MakeCancelButton(Short(panel.X2 - 26), Short(panel.Y1 + 4), d.Cancel);
    MakeOkButton(Short(panel.X2 - 48), Short(panel.Y1 + 4), d.Ok);
    d.Reset.Visible = 1;
    MakeBitmapButton(d.Reset, Short(panel.X2 - 70), Short(panel.Y1 + 4), "_REPARATUR");
    const int16_t c0 = FirstColumn(d);
    const int16_t labels[7] = {kMsgPlateWidth, kMsgPlateHeight, 0, kMsgFont, kMsgRowCount, kMsgPercent, kMsgAlignment};
    for (int line = 0; line < 7; ++line)
        if (labels[line] != 0) DrawSignPanelLabel(c0, LineRow(d, line), GetMessageText(labels[line], -21));
    DrawSeparatorLine(panel.X1 + 4, 16 * LineRow(d, 2) + 10, panel.X2 - 4);
    DrawSeparatorLine(panel.X1 + 4, 16 * LineRow(d, 7) + 10, panel.X2 - 4);
    const int16_t headerRow = LineRow(d, 8);
    DrawSignPanelLabel(c0, headerRow, GetMessageText(kMsgRowHeader, -3));
    for (int c = 0; c < 3; ++c) {
        const std::string text = GetMessageText(kMsgColumnHeaders[c], -kValueWidth);
        // Aligns the header with the right end of its column: a text of 5 characters starts 9 - 5
        // = 4 cells in.
        DrawSignPanelLabel(Short(c0 + kTableColumns[c] + kValueWidth - static_cast<int>(text.size())), headerRow, text);
    }
    const int16_t bx = Short(8 * (c0 + kScrollColumn) + 2);
    d.ScrollUp.Visible = d.ScrollUp10.Visible = d.ScrollDown10.Visible = d.ScrollDown.Visible = 1;
    MakeBitmapButton(d.ScrollUp, bx, Short(16 * LineRow(d, 9) + 2), "_BUPFEILAUF");
    MakeBitmapButton(d.ScrollUp10, bx, Short(16 * LineRow(d, 11) + 2), "DPfeilAuf");
    MakeBitmapButton(d.ScrollDown10, bx, Short(16 * LineRow(d, 14) + 2), "DPfeilAb");
    MakeBitmapButton(d.ScrollDown, bx, Short(16 * LineRow(d, 16) + 2), "_BUPFEILAB");
    DrawSettings(d);
    DrawTable(d);
}

bool ResetSignRows(TSignRowsDialog& d) {
    if (!AskYesNoTwoLines(GetMessageText(kMsgResetQuestion, -39), GetMessageText(kMsgContinue, -39))) return false;
    // Both settings and rows are handed over for the defaults, hence the redraw of the whole panel
    // and not just the table. The rows change in the store at once.
    DefaultSignRows(d.Params, d.Rows);
    DrawSignRowsPreview(d.Params, d.Rows);
    DrawSignRowsPanel(d);
    return true;
}

std::string SignLineText(int32_t n) {
    TTextLine line{};
    ReadTextLineFromFile(n, line);
    const std::string text = line.Text.str();
    if (text == kSignLinePlaceholder) return SignLineNumberText(n);
    return text;
}

void ShowSignLineText(int32_t n) { ShowStatusText(SignLineText(n)); }

void EditSignRows(TSignRowsDialog& d) {
    d.Field = 6;
    d.FirstRow = 0;
    d.ExitCode = 0;
    SwitchToArrowCursor();
    DrawSignRowsPreview(d.Params, d.Rows);
    ShowSignLineText(1);
    while (d.ExitCode != kExitCancel && d.ExitCode != kExitConfirm) {
        RunField(d);
        // A cancel code together with ViewEvent means that the view ended the field, not the user.
        // Nothing is written, and the caller's loop starts the editing again.
        if (d.ExitCode == kExitCancel && ViewEvent) return;
        if (d.ExitCode != kExitCancel && d.ExitCode != kExitConfirm) HandleRowsPanelClick(d);
        // Tested again because the click just handled may have hit the OK or Cancel button.
        if (d.ExitCode == kExitCancel || d.ExitCode == kExitConfirm) break;
        MoveField(d);
    }
    if (d.ExitCode == kExitConfirm) {
        // Has to precede the two writes below, or the snapshot would already hold the new sign
        // lines.
        TakeUndoSnapshot(kUndoSignText);
        WriteParamSection(kSignLayoutSection, &d.Params, sizeof d.Params);
        LayOutSignColumns(d.Rows, d.Params);
    }
}

bool RunAutomaticSignDialog(int32_t signNumber, int32_t signCount) {
    // Comes first because the row table and the flags used below belong to the store.
    NewSignSetStore();
    TSignRowsDialog d;
    d.SignNumber = signNumber;
    d.SignCount = signCount;
    ReadParamSection(kSignLayoutSection, &d.Params, sizeof d.Params);
    d.Rows = SignRowTable();
    if (SignSetStore->RowsNeedDefaults) {
        DefaultSignRows(d.Params, d.Rows);
        // Cleared so that one request fills in the defaults once.
        SignSetStore->RowsNeedDefaults = 0;
    }
    PlateRect = SignSetStore->SignPlate;
    SetViewWindow(PlateRect);
    OpenSignPanel(d.Panel);
    // Taken after the defaults are set, so a cancel returns to them and not to what was there
    // before. The whole table is copied, not just RowCount rows, because a larger count brings
    // further rows into use.
    const std::vector<TSignRowItem> kept(d.Rows, d.Rows + kSignRowItems);
    do {
        // Reset before each round; a value left from the last one would make a plain cancel look
        // like a view event.
        ViewEvent = 0;
        DrawSignRowsPanel(d);
        EditSignRows(d);
    } while (ViewEvent && d.ExitCode != kExitConfirm);
    // Params needs no such step, since it is this dialog's own copy and was not written.
    if (d.ExitCode == kExitCancel) std::copy(kept.begin(), kept.end(), d.Rows);
    CloseSignPanel(d.Panel);
    return d.ExitCode != kExitCancel;
}

}  // namespace zevo
