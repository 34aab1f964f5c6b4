/*
 * Rewrites the heights of the current relief file: a range of heights set to one level, or every
 * second row moved by one cell. The levelling first collects the range with the mouse, then lets
 * the user correct it, then rewrites the file; each step runs only if the one before gave
 * something usable. Both rewrites go through ReliefRowRewrite in the order Begin, Create, one read
 * and one write per row, Finish, with PutBack when a row fails or Escape is pressed. The fill menu
 * at the end leads to these commands and to the tilts.
 */
#include "relief/ReliefLevelling.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "relief/ReliefPicking.h"
#include "relief/ReliefRowRewrite.h"
#include "relief/ReliefTilt.h"
#include "relief/ReliefView.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/PanelFaces.h"
#include "ui/Palettes.h"
#include "ui/Panels.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint8_t kReliefRedraw = 7;
constexpr uint8_t kPreselected = 2;
constexpr int16_t kItemLength = 20;

// A raw height as mm in the dialog and back.
float RawToMm(const TReliefHeader& h, double raw) { return static_cast<float>(raw * h.ZStep + h.OriginZ); }
// The inverse of RawToMm: with OriginZ 5 and ZStep 0.5, 10 mm gives raw 10. The clamp stops at
// -32767, so -32768 never comes out of an entry.
int16_t MmToRaw(const TReliefHeader& h, float mm) {
    const double raw = std::nearbyint((static_cast<double>(mm) - h.OriginZ) / h.ZStep);
    return static_cast<int16_t>(std::clamp(raw, -32767.0, 32767.0));
}

// "ZMin=" or "ZMax=" and the height in mm at the text column, in the colours of its level.
void ShowRangeEnd(const TReliefHeader& h, const char* label, int16_t column, int16_t raw) {
    // Unlike RawToMm, which always adds OriginZ, this follows the ReliefZAbsolute setting, as the
    // cell readout does.
    const float mm = raw * h.ZStep + (ReliefZAbsolute != 0 ? h.OriginZ : 0.0f);
    const int32_t level = ReliefGreyLevel(raw, h.MinRaw, ReliefColourScale(h.MaxRaw, h.MinRaw));
    WriteTextAt(column, 2, label + FormatNumber(7, 3, mm), static_cast<uint16_t>(level),
                static_cast<uint16_t>(ReadoutTextColour(level)), false);
}

}  // namespace

// ---- Levelling a height range -------------------------------------------------------------------

void SweepHeightRange(int16_t& minRaw, int16_t& maxRaw, int16_t& raw) {
    ReliefCellFile file;
    // A minimum above the maximum means that no range was collected; LevelHeightRange tests for
    // exactly this when the file could not be opened.
    minRaw = 1;
    maxRaw = 0;
    if (!file.Ok()) return;
    const TReliefHeader& h = file.Header();
    // The ends start reversed so that swept cells pull them into place. In a relief of 0 to 500
    // they begin as 500 and 0; sweeping cells of 120 and 90 leaves 90 and 120.
    minRaw = h.MaxRaw;
    maxRaw = h.MinRaw;
    const float scale = ReliefColourScale(h.MaxRaw, h.MinRaw);
    WriteStatusLine(0, GetMessageText(kMsgSweep1, -39) + " " + GetMessageText(kMsgSweep2, -39), kColourWhite, kColourBlack);
    // -2 differs from the -1 set before each pick, so the first round is not taken for a repeat.
    int32_t lastColumn = -2, lastRow = -2;
    while ((GetMouseButtons() & kMouseRight) == 0) {
        int32_t column = -1, row = -1;
        PickReliefCell(h.Rows, h.Columns, column, h.OriginX, h.OriginY, h.CellSizeX, h.CellSizeY, row);
        // A cell is looked at only when the cursor enters it, so the left button has to be down at
        // that moment for its height to count.
        if (column == lastColumn && row == lastRow) continue;
        lastColumn = column;
        lastRow = row;
        if (column < 0) continue;
        raw = file.Cell(row, column);
        ShowReliefCellShortReadout(h, column, row, ReliefZAbsolute != 0, ReliefGreyLevel(raw, h.MinRaw, scale), 1, 2,
                                   raw);
        if ((GetMouseButtons() & kMouseLeft) == 0) continue;
        if (raw < minRaw) {
            minRaw = raw;
            ShowRangeEnd(h, "ZMin=", 41, minRaw);
        }
        if (raw > maxRaw) {
            maxRaw = raw;
            ShowRangeEnd(h, "ZMax=", 56, maxRaw);
        }
    }
}

void EditLevelRange(int16_t& minRaw, int16_t& maxRaw, int16_t& level, uint8_t& exitCode) {
    TReliefHeader h{};
    exitCode = kExitCancel;
    if (!ReadReliefFileHeader(ReliefFileName, h)) return;
    // The level is proposed halfway between the ends: 90 and 120 give 105, converted to mm.
    float values[3] = {RawToMm(h, minRaw), RawToMm(h, maxRaw), RawToMm(h, (minRaw + maxRaw) / 2.0)};
    const float low = RawToMm(h, -32767.0), high = RawToMm(h, 32767.0);
    const float lows[3] = {low, low, low}, highs[3] = {high, high, high};
    TPopupPanel panel;
    TScreenRect cancel, ok;
    OpenDialogPanel(panel, 0, 50, 8, GetMessageText(kMsgLevelCaption, 39), cancel, ok);
    // Rows 2 to 6 take messages 451 to 455 in turn, so the message numbers must stay consecutive.
    for (int16_t row = 2; row <= 6; ++row)
        WriteTextAt(1, row, GetMessageText(static_cast<int16_t>(449 + row), 39), kColourFace, kColourBlack, false);
    for (int i = 0; i < 3; ++i)
        WriteTextAt(40, static_cast<int16_t>(4 + i), FormatNumber(8, 3, values[i]), kColourWhite, kColourBlack, false);
    SetCopyMode();
    exitCode = EditReliefFields(panel, ok, cancel, 4, values, lows, highs, 3, true);
    HideSoftwareCursor();
    ClosePanel(panel);
    // The values are handed back whatever the exit code, so the caller has to test exitCode before
    // using them.
    minRaw = MmToRaw(h, values[0]);
    maxRaw = MmToRaw(h, values[1]);
    level = MmToRaw(h, values[2]);
}

// Both ends of the range belong to it. The lowest and highest values are taken after the
// replacement and carried from row to row, so the caller must set them before the first row.
void LevelRow(int16_t* cells, int32_t count, int16_t minRaw, int16_t maxRaw, int16_t level, int16_t& lowest,
              int16_t& highest) {
    int16_t low = lowest, high = highest;
    for (int32_t c = 0; c < count; ++c) {
        int16_t& v = cells[c];
        if (v >= minRaw && v <= maxRaw) v = level;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    lowest = low;
    highest = high;
}

bool LevelReliefRange(int16_t minRaw, int16_t maxRaw, int16_t level) {
    ReliefRowRewrite rewrite;
    if (!rewrite.Begin()) return false;
    TReliefHeader h = rewrite.Source();
    if (!rewrite.Create(h)) return false;
    std::vector<int16_t> row(h.Columns);
    // Starting from the opposite ends lets the range shrink: in heights of 0 to 500, setting 400
    // to 500 to level 300 leaves a highest value below 400.
    int16_t lowest = h.MaxRaw, highest = h.MinRaw;
    StartProgress(std::max(h.Rows - 1, 1));
    for (int32_t r = 0; r < h.Rows; ++r) {
        if (!rewrite.ReadRow(row.data(), h.Columns)) {
            rewrite.PutBack();
            ShowErrorMessage(kMsgReadFailed);
            return false;
        }
        LevelRow(row.data(), h.Columns, minRaw, maxRaw, level, lowest, highest);
        if (!rewrite.WriteRow(row.data(), h.Columns)) {
            rewrite.PutBack();
            ShowErrorMessage(kMsgWriteFailed);
            return false;
        }
        StepProgressBar(r);
        // Escape is asked after every row and ends the work without a message, unlike a failed
        // read or write.
        if (EscapePressed()) {
            rewrite.PutBack();
            return false;
        }
    }
    // The new range is known only after the last row, so the header passed to Create still holds
    // the old one and Finish gets the measured one.
    h.MinRaw = lowest;
    h.MaxRaw = highest;
    return rewrite.Finish(h);
}

void LevelHeightRange() {
    int16_t minRaw = 0, maxRaw = 0, raw = 0, level = 0;
    SweepHeightRange(minRaw, maxRaw, raw);
    // Nothing was swept, or the relief could not be opened; only the header line is cleared.
    if (maxRaw < minRaw) {
        ClearHeader();
        return;
    }
    uint8_t exitCode = 0;
    EditLevelRange(minRaw, maxRaw, level, exitCode);
    if (exitCode == kExitCancel) return;
    LevelReliefRange(minRaw, maxRaw, level);
    // The view is redrawn whether or not the rewrite succeeded, as the result is not asked for.
    RedrawView("", kReliefRedraw);
    ClearStatusLine();
}

// ---- Staggered rows ----------------------------------------------------------------------------

void StaggerRow(const int16_t* cells, int32_t count, bool shift, int16_t* out) {
    // out must have room for count + 1 cells. The added cell repeats an edge: 1, 2, 3 becomes 1,
    // 1, 2, 3 when shifted and 1, 2, 3, 3 otherwise, so all rows end up equally long.
    if (count <= 0) return;
    if (shift) {
        for (int32_t c = count; c >= 1; --c) out[c] = cells[c - 1];
        out[0] = cells[0];
    } else {
        std::copy(cells, cells + count, out);
        out[count] = cells[count - 1];
    }
}

bool StaggerReliefRows(int kind) {
    TReliefHeader before{};
    // Checked before Begin, so a relief that is too wide is refused before the rewrite starts. If
    // the header cannot be read here, Begin decides.
    if (ReadReliefFileHeader(ReliefFileName, before) && before.Columns >= kReliefRowCells) {
        ShowErrorMessage(kMsgTiltLimit);  // one column more does not fit the header
        return false;
    }
    ReliefRowRewrite rewrite;
    if (!rewrite.Begin()) {
        ShowErrorMessage(kMsgReadFailed);
        return false;
    }
    TReliefHeader h = rewrite.Source();
    const int32_t columns = h.Columns;
    // The same limit again, now on the header the rewrite itself works from, which is the one that
    // counts for the new width.
    if (columns >= kReliefRowCells) {
        rewrite.PutBack();
        ShowErrorMessage(kMsgTiltLimit);
        return false;
    }
    h.Columns = static_cast<uint16_t>(columns + 1);
    if (!rewrite.Create(h)) return false;
    std::vector<int16_t> row(static_cast<size_t>(columns) + 1), out(static_cast<size_t>(columns) + 1);
    StartProgress(std::max(h.Rows - 1, 1));
    for (int32_t r = 0; r < h.Rows; ++r) {
        if (!rewrite.ReadRow(row.data(), columns)) {
            rewrite.PutBack();
            ShowErrorMessage(kMsgReadFailed);
            return false;
        }
        // Kind 0 shifts rows 0, 2, 4 and so on, kind 1 rows 1, 3, 5. The other rows keep their
        // place and grow at the right end.
        StaggerRow(row.data(), columns, (r % 2 == 0) == (kind == 0), out.data());
        if (!rewrite.WriteRow(out.data(), columns + 1)) {
            rewrite.PutBack();
            ShowErrorMessage(kMsgWriteFailed);
            return false;
        }
        StepProgressBar(r);
        if (EscapePressed()) {
            rewrite.PutBack();
            return false;
        }
    }
    // The rows gain only copies of their own cells, so MinRaw and MaxRaw still hold and the header
    // needs no new range.
    return rewrite.Finish(h);
}

void RunStaggerRowsMenu() {
    TPopupPanel panel;
    panel.X1 = 0;
    panel.X2 = 336;
    panel.Y1 = static_cast<int16_t>(GraphicArea.Y1 + 17);
    panel.Y2 = static_cast<int16_t>(GraphicArea.Y1 + 113);
    // Text lines are 16 pixels high, so the 96 pixels of the panel give 96 / 16 + 1 = 7 rows.
    panel.Rows = static_cast<int16_t>((panel.Y2 - panel.Y1) / 16 + 1);
    OpenPanel(panel);
    DrawPanelBox(panel.X1, panel.Y1, panel.X2, panel.Y2, GetMessageText(kMsgStaggerCaption, 20));
    WriteTextAt(1, 6, PadRight(MessageInCells(kMsgStaggerEven, 1, 6, 20), 20), kColourFace, kColourBlack, false);
    WriteTextAt(1, 7, PadRight(MessageInCells(kMsgStaggerOdd, 1, 7, 20), 20), kColourFace, kColourBlack, false);
    WriteTextAt(1, 8, GetMessageText(kMsgStaggerNote, 39), kColourFace, kColourBlack, false);
    DeleteRoTmrFiles();
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = panel.X2;
    menu.Y = panel.Y1;
    menu.Title = " ";
    menu.Items[0] = GetMessageText(kMsgStaggerEven, -kItemLength);
    menu.Items[1] = GetMessageText(kMsgStaggerOdd, -kItemLength);
    menu.ItemStates[0] = kPreselected;
    RunChoiceMenu(menu);
    // The panel explains the choices, so it stays open while the menu runs and closes before the
    // relief is rewritten and redrawn.
    ClosePanel(panel);
    // Choices 1 and 2 become kinds 0 and 1; anything else leaves the file alone.
    if (menu.Choice == 1 || menu.Choice == 2) {
        StaggerReliefRows(menu.Choice - 1);
        RedrawView("", kReliefRedraw);
    }
}

// ---- The menu -----------------------------------------------------------------------------------

void RunReliefFillMenu() {
    if (!ReliefFilePresent(ReliefFileName)) {
        ShowErrorMessage(kMsgNoReliefFile);
        return;
    }
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgFillTitle, -kItemLength);
    // The order is tied to the switch below: entry 0 is choice 1, and so on up to choice 7. An
    // entry added or moved here needs its case changed too.
    const int16_t items[] = {kMsgLevelRange, 1339, 1340, 1341, 1342, 1343, kMsgStaggerCaption};
    for (size_t i = 0; i < std::size(items); ++i) menu.Items[i] = GetMessageText(items[i], -kItemLength);
    menu.ItemStates[0] = kPreselected;
    RunChoiceMenu(menu);
    switch (menu.Choice) {
        case 1: LevelHeightRange(); break;
        case 2: RunReliefTiltCommand(kLevelAlongX); break;
        case 3: RunReliefTiltCommand(kLevelAlongY); break;
        case 4: RunReliefTiltCommand(kLevelThreePoints); break;
        case 5: RunReliefTiltCommand(kTiltByRises); break;
        case 6: RunReliefTiltCommand(kTiltByAngle); break;
        case 7: RunStaggerRowsMenu(); break;
        default: break;
    }
}

}  // namespace zevo
