/*
 * Edits the 16-bit relief working file in place with the mouse, cell by cell with a brush or as a
 * straight ramp between two picked cells. The menu routine makes the undo copy and then starts a
 * brush loop for each choice; that loop reads the cell under the mouse, asks BrushCellValue for
 * the new height, writes it and marks it on screen. The ramp goes through a buffer of one row,
 * which is written back on each change of row and once more by the caller at the end.
 */
#include "relief/ReliefCellEdit.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenPixels.h"
#include "core/WorkFiles.h"
#include "relief/ReliefPicking.h"
#include "relief/ReliefRowRewrite.h"
#include "relief/ReliefTilt.h"
#include "relief/ReliefView.h"
#include "ui/ChoiceMenus.h"
#include "ui/Palettes.h"
#include "ui/StatusLine.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint8_t kPreselected = 2;
constexpr int16_t kItemLength = 20;
constexpr int kCellEditItems = 8;

// In the default rounding mode nearbyint takes halves to the even neighbour, so 5.5 and 6.5 both
// give 6.
int32_t Rounded(double v) { return static_cast<int32_t>(std::nearbyint(v)); }
// Half a cell in screen pixels: a CellSizeX of 0.5 at a ViewScaleX of 10 gives 2.5, rounded to 2.
// Very small cells give 0.
int32_t HalfCellX(const TReliefHeader& h) { return Rounded(h.CellSizeX * static_cast<double>(ViewScaleX) / 2.0); }
int32_t HalfCellY(const TReliefHeader& h) { return Rounded(h.CellSizeY * static_cast<double>(ViewScaleY) / 2.0); }

void MarkCell(const TReliefHeader& h, int32_t column, int32_t row, int32_t level, int32_t hx, int32_t hy) {
    DrawReliefCellRect(h, column, row, static_cast<uint16_t>(level), hx, hy, hx, hy);
}

// A pick that ended with the left button on a cell of the relief.
bool PickCell(const std::string& prompt, bool rubberLine, float& x, float& y, int32_t& column, int32_t& row,
              int16_t& raw) {
    // The grey level is dropped here; callers work it out again from the raw value with their own
    // scale.
    int32_t level = 0;
    // A pick can succeed without hitting a cell, which leaves a negative column or row. Rejecting
    // it here lets callers use both as indexes.
    return PickReliefCellWithReadout(prompt, x, y, rubberLine, ReliefZAbsolute != 0, column, row, raw, level) &&
           column >= 0 && row >= 0;
}

}  // namespace

// On false, value is not touched. Kinds 3 to 6 return true even when the result equals c, so such
// a cell is still written and marked.
bool BrushCellValue(int kind, int16_t c, int16_t ref, int16_t maxRaw, int16_t& value) {
    int32_t v = c;
    switch (kind) {
        case 0:
            if (c == ref) return false;
            v = ref;
            break;
        case 1:
            if (c >= ref) return false;
            v = ref;
            break;
        case 2:
            if (c <= ref) return false;
            v = ref;
            break;
        case 3: v = std::min<int32_t>(c + ref, maxRaw); break;
        case 4: v = std::max<int32_t>(c - ref, 0); break;
        // A fifth of the way up to maxRaw: c = 100 with maxRaw = 1000 gives 100 + 180 = 280. The
        // division truncates, so a cell fewer than 5 steps away stays where it is.
        case 5: v = c + (maxRaw - c) / 5; break;
        case 6: v = c - c / 5; break;
        default: return false;
    }
    // The lower bound is -32767, so -32768 is never produced.
    value = static_cast<int16_t>(std::clamp<int32_t>(v, -32767, 32767));
    return true;
}

// Makes no undo copy of its own; the caller must have made one. The first pick supplies the
// reference height, then the loop paints until the right button alone is down.
void PaintReliefCells(int kind) {
    float x = 0.0f, y = 0.0f;
    int32_t refColumn = 0, refRow = 0;
    int16_t ref = 0;
    if (!PickCell("", false, x, y, refColumn, refRow, ref) || (GetMouseButtons() & kMouseRight) != 0) return;
    SignalBeep();
    // Without this wait the click that picked the reference cell would already count as the first
    // brush stroke.
    WaitMouseButtonsUp();
    ReliefCellFile file;
    if (!file.Ok()) return;
    const TReliefHeader& h = file.Header();
    const int32_t hx = HalfCellX(h), hy = HalfCellY(h);
    const float scale = ReliefColourScale(h.MaxRaw, h.MinRaw);
    const int32_t refLevel = ReliefGreyLevel(ref, h.MinRaw, scale);
    int32_t lastColumn = -1, lastRow = -1;
    uint8_t lastButtons = 0xFF;
    while (GetMouseButtons() != kMouseRight) {
        int32_t column = -1, row = -1;
        PickReliefCell(h.Rows, h.Columns, column, h.OriginX, h.OriginY, h.CellSizeX, h.CellSizeY, row);
        const uint8_t buttons = GetMouseButtons();
        // A cell is handled once per visit or change of buttons. Without this test kinds 3 to 6
        // would add their step again on every turn of the loop while the button is held.
        if (column < 0 || (column == lastColumn && row == lastRow && buttons == lastButtons)) continue;
        lastColumn = column;
        lastRow = row;
        lastButtons = buttons;
        const int16_t c = file.Cell(row, column);
        int16_t value = c;
        // With the left button up, or when the kind leaves the cell alone, the readout is still
        // refreshed, so moving the mouse works as a probe.
        if ((buttons & kMouseLeft) == 0 || !BrushCellValue(kind, c, ref, h.MaxRaw, value)) {
            ShowReliefCellShortReadout(h, column, row, ReliefZAbsolute != 0, ReliefGreyLevel(c, h.MinRaw, scale), 1, 2,
                                       c);
            continue;
        }
        file.Write(row, column, 1, &value);
        // Kinds 0 to 2 write ref itself, so the level computed before the loop applies; the other
        // kinds need one for each value.
        const int32_t level = kind <= 2 ? refLevel : ReliefGreyLevel(value, h.MinRaw, scale);
        ShowReliefCellShortReadout(h, column, row, ReliefZAbsolute != 0, level, 1, 2, value);
        MarkCell(h, column, row, level, hx, hy);
        SignalBeep();
    }
}

void RunReliefCellEditMenu() {
    if (!ReliefFilePresent(ReliefFileName)) {
        ShowErrorMessage(kMsgNoReliefFile);
        return;
    }
    HideSoftwareCursor();
    CursorShape = 4;
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.Title = GetMessageText(kMsgCellEditTitle, -kItemLength);
    for (int i = 0; i < kCellEditItems; ++i)
        menu.Items[i] = GetMessageText(static_cast<int16_t>(kMsgCellEditFirstItem + i), -kItemLength);
    // Copied once, before the loop, so a single undo takes back everything painted until the menu
    // closes.
    CopyWholeFile(ReliefFileName, kReliefWorkBackupFile);
    for (;;) {
        menu.X = CursorX;
        menu.Y = static_cast<int16_t>(CursorY - 32);
        SetChoiceMenuStates(menu, 1);
        // Has to follow SetChoiceMenuStates, which sets the states of the items and would
        // overwrite this one.
        menu.ItemStates[0] = kPreselected;
        RunChoiceMenu(menu);
        if (menu.Choice == 0) break;
        HideSoftwareCursor();
        CursorShape = 4;
        if (menu.Choice == 1) {
            int16_t raw = 0;
            int32_t level = 0;
            PickReliefPoint(raw, level, ReliefZAbsolute != 0);
        } else if (menu.Choice >= 2 && menu.Choice <= kCellEditItems) {
            // Choice 1 is the plain readout, so choices 2 to 8 map to brush kinds 0 to 6.
            PaintReliefCells(menu.Choice - 2);
        }
        WaitMouseButtonsUp();
    }
}

// ---- Ramps --------------------------------------------------------------------------------------

void SwitchRampRow(TRampRows& rows, int32_t r) {
    const int32_t columns = rows.File->Header().Columns;
    // The old row goes out before the buffer is reused, otherwise its changes would be lost.
    if (rows.Held >= 0) rows.File->Write(rows.Held, 0, columns, rows.Cells.data());
    rows.Cells.assign(static_cast<size_t>(columns), 0);
    // A failed read leaves Held at -1, so the zeros in the buffer can never be written over a real
    // row.
    rows.Held = rows.File->Read(r, 0, columns, rows.Cells.data()) ? r : -1;
}

void DrawReliefRamp(TRampRows& rows, int32_t column1, int32_t row1, int16_t raw1, int32_t column2, int32_t row2,
                    int16_t raw2) {
    const TReliefHeader& h = rows.File->Header();
    const auto set = [&](int32_t column, int32_t row, int32_t value) {
        if (row != rows.Held) SwitchRampRow(rows, row);
        // Held differs from row here when the row could not be read; that cell is skipped, and the
        // next cell on the row tries the read again.
        if (rows.Held != row || column < 0 || column >= h.Columns) return;
        rows.Cells[static_cast<size_t>(column)] = static_cast<int16_t>(value);
        const int32_t level = ReliefGreyLevel(value, h.MinRaw, rows.Scale);
        MarkCell(h, column, row, level, rows.HalfX, rows.HalfY);
    };
    const int32_t dc = column2 - column1, dr = row2 - row1;
    // n is the signed step count along the longer axis, so neighbouring steps never leave a gap.
    // On a tie dr is used, which gives the same cells.
    const int32_t n = std::abs(dc) > std::abs(dr) ? dc : dr;
    if (std::abs(n) <= 1) {
        set(column2, row2, raw2);
        return;
    }
    const int32_t s = n > 0 ? 1 : -1;
    // Both end cells are left out. From column 10, row 5, raw 100 to column 6, row 7, raw 300, n
    // is -4 and t runs -1, -2, -3; at t = -2 the signs cancel and give column 8, row 6, raw 200.
    for (int32_t t = s; t != n; t += s) {
        const int32_t r = Rounded(static_cast<double>(t) * dr / n + row1);
        const int32_t c = Rounded(static_cast<double>(t) * dc / n + column1);
        set(c, r, Rounded(static_cast<double>(t) * (raw2 - raw1) / n + raw1));
    }
}

void RunTwoPointReliefEdit() {
    if (!ReliefFilePresent(ReliefFileName)) {
        ShowErrorMessage(kMsgNoReliefFile);
        return;
    }
    HideSoftwareCursor();
    CursorShape = 4;
    const std::string prompt = GetMessageText(kMsgPickReliefPoint, -39);
    float x = 0.0f, y = 0.0f;
    int32_t column1 = 0, row1 = 0, column2 = 0, row2 = 0;
    int16_t raw1 = 0, raw2 = 0;
    if (PickCell("1. " + prompt, false, x, y, column1, row1, raw1)) {
        SignalBeep();
        WaitMouseButtonsUp();
        // x and y still hold what the first pick left in them and go into this pick together with
        // the rubber line flag.
        if (PickCell("2. " + prompt, true, x, y, column2, row2, raw2)) {
            SignalBeep();
            // Copied after both picks, so a cancelled command leaves the earlier undo copy intact.
            CopyWholeFile(ReliefFileName, kReliefWorkBackupFile);
            ReliefCellFile file;
            if (file.Ok()) {
                const TReliefHeader& h = file.Header();
                TRampRows rows;
                rows.File = &file;
                rows.HalfX = HalfCellX(h);
                rows.HalfY = HalfCellY(h);
                rows.Scale = ReliefColourScale(h.MaxRaw, h.MinRaw);
                DrawReliefRamp(rows, column1, row1, raw1, column2, row2, raw2);
                // DrawReliefRamp leaves its last row in the buffer; without this write that row
                // would be marked on screen but missing from the file.
                if (rows.Held >= 0) file.Write(rows.Held, 0, h.Columns, rows.Cells.data());
                SignalBeep();
            }
        }
    }
    WaitMouseButtonsUp();
    ClearStatusLine();
}

}  // namespace zevo
