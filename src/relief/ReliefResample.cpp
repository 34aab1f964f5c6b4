/*
 * Changes the resolution of a relief: makes its raster coarser by a factor, doubles it, or maps
 * its heights to a number of steps. Reduction and height steps work on a relief in memory, while
 * doubling writes its rows straight to a temporary file. The functions for the current relief move
 * it to its backup name, build the new file under the old name and copy the backup back when that
 * fails, so the workspace keeps a relief. The dialogs at the end turn an entry into a factor or a
 * step count.
 */
#include "relief/ReliefResample.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "relief/NewRelief.h"
#include "relief/ReliefCommands.h"
#include "relief/ReliefFilters.h"
#include "relief/ReliefMargins.h"
#include "relief/ReliefPanelDrag.h"
#include "relief/ReliefTransforms.h"
#include "toolpath/ToolpathServices.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/Waits.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

constexpr int32_t kColumnTableEntries = 32768;
constexpr float kSmallestCellReduction = 0.995f;
constexpr int32_t kMaxRows = 65535;

// With the default rounding mode a half goes to the even neighbour: 500.5 gives 500, 501.5 gives
// 502.
int64_t RoundToInt(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

// The working file of the current kind and its backup.
std::string WorkName() { return FloatReliefMode != 0 ? GetFloatReliefPath() : GetCurrentReliefName(); }
std::string BakName() {
    return FloatReliefMode != 0 ? MakeBackupName(GetFloatReliefPath()) : GetCurrentReliefBakName();
}

// Moves a relief file to its backup name (an old backup goes first).
void MoveToBackup(const std::string& name, const std::string& bak) {
    DeleteFileIfExists(bak);
    RenameFileTo(name, bak);
}

}  // namespace

// ---- Reduction ------------------------------------------------------------------------------------

void ResampleReliefRaster(TMemoryRelief& raster, float factor) {
    // Written as a negation so that a NaN factor is turned away too.
    if (!(factor > 0.0f) || !raster.HasRows()) return;
    // A factor above 1 counts as 1, so the raster cannot grow.
    factor = std::min(factor, 1.0f);
    const TReliefHeader old = raster.Header;
    const int32_t rows = old.Rows, columns = old.Columns;
    const auto newRows = static_cast<int32_t>(std::max<int64_t>(1, RoundToInt(static_cast<double>(rows) * factor)));
    const auto newColumns =
        static_cast<int32_t>(std::max<int64_t>(1, RoundToInt(static_cast<double>(columns) * factor)));
    TMemoryRelief out;
    out.Header = old;
    out.Header.Rows = static_cast<uint16_t>(newRows);
    out.Header.Columns = static_cast<uint16_t>(newColumns);
    // The cell grows by the true ratio of the counts and not by the factor, so the outer size is
    // kept: 1001 columns of 0.1 at 0.5 become 500 of 0.2002.
    out.Header.CellSizeX = static_cast<float>(columns) * old.CellSizeX / static_cast<float>(newColumns);
    out.Header.CellSizeY = static_cast<float>(rows) * old.CellSizeY / static_cast<float>(newRows);
    // Without memory the raster stays whole under its old header; the file functions then save it
    // at its old size.
    if (!AllocReliefRows(out)) return;
    // The last source column of each new column.
    // Entries 0 .. C' + 1 are used; a relief of 32768 columns needs two beyond the table.
    std::vector<int32_t> table(static_cast<size_t>(std::max(kColumnTableEntries, newColumns + 2)), columns - 1);
    // New column k takes the source columns after the entry before it up to its own entry. At 0.5
    // the entries are 0, 2, 4, so column 1 covers source columns 1 and 2; the cap keeps the last
    // entries inside the row.
    for (int32_t k = 0; k <= newColumns + 1; ++k)
        table[static_cast<size_t>(k)] =
            static_cast<int32_t>(std::min<int64_t>(RoundToInt(k / static_cast<double>(factor)), columns - 1));
    std::vector<float> source(static_cast<size_t>(columns)), reduced(static_cast<size_t>(newColumns) + 1);
    int32_t n = 0;
    for (int32_t k = 0; k < rows && n < newRows; ++k) {
        // Rows are picked, not merged: row k is used once k x factor rounds to the wanted row n.
        // At 0.25 the first three are source rows 0, 3 and 6, as 0.5 rounds to 0 and 1.5 to 2.
        if (RoundToInt(static_cast<double>(k) * factor) < n) continue;
        GetReliefRowMm(raster, k, source.data());
        int32_t j = 0;
        for (int32_t i = 0; i <= newColumns; ++i) {
            const int32_t t = table[static_cast<size_t>(i)];
            float v = source[static_cast<size_t>(t)];
            // Across the columns the highest cell wins, so a ridge one cell wide is not averaged
            // away.
            if (j < t) v = *std::max_element(source.begin() + j, source.begin() + t + 1);
            reduced[static_cast<size_t>(i)] = v;
            j = t + 1;
        }
        PutReliefRowMm(out, n, reduced.data());
        ++n;
    }
    raster = std::move(out);
}

bool ResampleReliefFile(const std::string& source, const std::string& target, float factor) {
    ReliefStatus = 0;
    TMemoryRelief relief;
    LoadReliefRaw(source, relief);
    if (ReliefStatus != 0 || !relief.HasRows() || relief.IsFloat()) return false;
    ResampleReliefRaster(relief, factor);
    return SaveReliefRaw(relief, target, false);
}

bool ResampleFloatReliefFile(const std::string& source, const std::string& target, float factor) {
    ReliefStatus = 0;
    TMemoryRelief relief;
    LoadRelief(source, relief);
    if (ReliefStatus != 0 || !relief.HasRows()) return false;
    ResampleReliefRaster(relief, factor);
    // The dropped rows may have held the highest or lowest cell, so the range is taken anew before
    // saving.
    UpdateFilledReliefRange(relief);
    return SaveRelief(relief, target, false);
}

void ResampleReliefByKind(const std::string& source, const std::string& target, float factor) {
    if (FloatReliefMode != 0) {
        ResampleFloatReliefFile(source, target, factor);
        return;
    }
    if (ResampleReliefFile(source, target, factor)) UpdateReliefRawRange(GetCurrentReliefName());
}

// Reads from the backup just made and writes under the old name. The last test goes by the file
// and not by a return value: whatever stopped the reduction, the relief is copied back if nothing
// was written.
void ResampleCurrentRelief(float factor) {
    const std::string work = WorkName(), bak = BakName();
    MoveToBackup(work, bak);
    ResampleReliefByKind(bak, work, factor);
    if (!ReliefFilePresent(work)) CopyWholeFile(bak, work);
}

// ---- Doubling -------------------------------------------------------------------------------------

namespace {

bool IsEmpty(int16_t v) { return IsEmptyReliefCell(v); }
bool IsEmpty(float v) { return v <= kFloatReliefEmpty; }
template <class Cell>
Cell EmptyCell() {
    if constexpr (std::is_same_v<Cell, float>)
        return kFloatReliefEmpty;
    else
        return kReliefEmptyCell;
}
// The sum of whole cells is taken in 32 bits, as 32000 and 32000 give more than 16 can hold. The
// division cuts towards zero, so -3 and 0 give -1.
template <class Cell>
Cell Mean(Cell a, Cell b) {
    if constexpr (std::is_same_v<Cell, float>)
        return (a + b) / 2.0f;
    else
        return static_cast<int16_t>((static_cast<int32_t>(a) + b) / 2);
}
// One empty neighbour makes the result empty; averaging it in would turn the empty marker into a
// false height.
template <class Cell>
Cell MeanOrEmpty(Cell a, Cell b) {
    return IsEmpty(a) || IsEmpty(b) ? EmptyCell<Cell>() : Mean(a, b);
}

// Each source row yields two rows of double width: first the row between it and the one before,
// then the row itself. They are written as they are made, so only the source is held in memory
// whole.
template <class Cell>
bool DoubleFile(const std::string& source, const std::string& target) {
    ReliefStatus = 0;
    TMemoryRelief in;
    constexpr bool isFloat = std::is_same_v<Cell, float>;
    if constexpr (isFloat)
        LoadReliefFloatRows(source, in);
    else
        LoadReliefRaw(source, in);
    if (ReliefStatus != 0 || !in.HasRows()) return false;
    const TReliefHeader& s = in.Header;
    const int32_t columns = s.Columns, wide = 2 * columns;
    // The doubled rows must fit the header's counts and the row buffers.
    if (wide > kMaxDoubledColumns || 2 * s.Rows > kMaxRows) {
        ReliefStatus = kReliefStatusTooWide;
        return false;
    }
    TReliefHeader h = s;
    h.Rows = static_cast<uint16_t>(2 * s.Rows);
    h.Columns = static_cast<uint16_t>(wide);
    h.CellSizeX = s.CellSizeX / 2.0f;
    h.CellSizeY = s.CellSizeY / 2.0f;
    h.RowTable = 0;
    const std::string temporary = target + "~";
    constexpr uint32_t recordSize = sizeof(Cell);
    TFileVar f;
    AssignFile(f, temporary);
    RewriteWithStatus(f, recordSize);
    if (ReliefStatus != 0) return false;
    int32_t written = 0;
    const int32_t headerRecords = kReliefHeaderSize / static_cast<int32_t>(recordSize);
    BlockWriteWithStatus(f, &h, headerRecords, written);
    bool ok = written == headerRecords;
    std::vector<Cell> d(static_cast<size_t>(wide)), p(static_cast<size_t>(wide));
    ReliefProgressStart(std::max<int32_t>(s.Rows, 1));
    for (int32_t r = 0; r < s.Rows && ok; ++r) {
        const Cell* row = isFloat ? reinterpret_cast<const Cell*>(in.FloatRow(r))
                                  : reinterpret_cast<const Cell*>(in.RawRow(r));
        for (int32_t i = 0; i < columns; ++i) {
            // The first column has no left neighbour and stands in for it: cells 10, 20 become 10,
            // 10, 15, 20.
            const Cell v = row[i], left = i == 0 ? v : row[i - 1];
            d[static_cast<size_t>(2 * i)] = MeanOrEmpty(left, v);
            d[static_cast<size_t>(2 * i + 1)] = v;
        }
        // Without a row before it the first row is averaged with itself, so its row between
        // repeats it.
        if (r == 0) p = d;
        // The row between, built over the previous doubled row from left to right.
        for (int32_t i = 0; i < wide; ++i) {
            const auto at = [](std::vector<Cell>& v, int32_t k) -> Cell& { return v[static_cast<size_t>(k)]; };
            const Cell above = at(p, i), here = at(d, i);
            // With 100 above and 200 here the cell is 150. If either is empty the diagonals are
            // tried: above right with here left, then the left cell with here right. The loop's
            // direction matters: p[i + 1] still belongs to the row above, while p[i - 1] is
            // already a finished cell of the new row.
            if (!IsEmpty(above) && !IsEmpty(here)) {
                at(p, i) = Mean(above, here);
            } else if (i > 0 && i < wide - 1) {
                const Cell a = at(p, i + 1), b = at(d, i - 1);
                if (!IsEmpty(a) && !IsEmpty(b))
                    at(p, i) = Mean(a, b);
                else
                    at(p, i) = MeanOrEmpty(at(p, i - 1), at(d, i + 1));
            } else {
                at(p, i) = EmptyCell<Cell>();
            }
        }
        BlockWriteWithStatus(f, p.data(), wide, written);
        ok = written == wide;
        if (ok) {
            BlockWriteWithStatus(f, d.data(), wide, written);
            ok = written == wide;
        }
        // The row between has overwritten p, so it is set to the doubled row again before the next
        // pass.
        p = d;
        ReliefProgressStep(r);
        if (ok && EscapePressed()) {
            ReliefStatus = kReliefStatusStopped;
            ok = false;
        }
    }
    CloseWithStatus(f);
    ok = ok && ReliefStatus == 0;
    // A doubling broken off leaves no half relief behind: the target stays as it was.
    if (!ok) {
        DeleteFileQuiet(temporary);
        return false;
    }
    return ReplaceReliefFileQuiet(temporary, target);
}

}  // namespace

bool DoubleReliefResolution(const std::string& source, const std::string& target) {
    return DoubleFile<int16_t>(source, target);
}

bool DoubleFloatReliefResolution(const std::string& source, const std::string& target) {
    return DoubleFile<float>(source, target);
}

// The kind follows the source file and not FloatReliefMode. The doubled relief goes through a work
// file, deleted in either case; if doubling fails, nothing is smoothed and the target is not
// written.
void RefineReliefFile(const std::string& source, const std::string& target, int32_t kind) {
    const bool isFloat = IsFloatReliefFile(source);
    const bool doubled = isFloat ? DoubleFloatReliefResolution(source, kRefineWorkFile)
                                 : DoubleReliefResolution(source, kRefineWorkFile);
    if (doubled) {
        if (isFloat)
            SmoothFloatReliefFile(kRefineWorkFile, target, static_cast<int16_t>(kind));
        else
            SmoothReliefFile(kRefineWorkFile, target, static_cast<int16_t>(kind));
    }
    DeleteFileQuiet(kRefineWorkFile);
}

void DoubleCurrentResolution(const std::string& name) {
    DeleteRoTmrFiles();
    const bool working = name == WorkName();
    const std::string bak = working ? BakName() : MakeBackupName(name);
    MoveToBackup(name, bak);
    // The kind is read from the backup, because the move has taken the file away from name. After
    // Escape or a size beyond the limits the backup is copied back.
    const bool done =
        IsFloatReliefFile(bak) ? DoubleFloatReliefResolution(bak, name) : DoubleReliefResolution(bak, name);
    if (!done) CopyWholeFile(bak, name);
    if (working) RedrawView("", kReliefRedrawMode);
}

// ---- Height steps ---------------------------------------------------------------------------------

bool MapReliefSteps(TMemoryRelief& relief, int32_t n) {
    if (relief.IsFloat() || !relief.HasRows()) return false;
    TReliefHeader& h = relief.Header;
    const int32_t minRaw = h.MinRaw, span = h.MaxRaw - h.MinRaw;
    if (span <= 0) return false;  // a flat relief has one step already
    // More steps than raw levels cannot exist: a span of 200 allows 201 at most.
    n = std::clamp(n, 1, span + 1);
    for (int16_t& v : relief.Raw) {
        if (IsEmptyReliefCell(v)) continue;
        // Steps become neighbouring raw values upward from MinRaw. With 100 to 300 and 5 steps a
        // cell of 170 gives 70 / 200 x 4 = 1.4, so step 1 and raw 101.
        const double step = std::nearbyint(static_cast<double>(v - minRaw) / span * (n - 1));
        v = static_cast<int16_t>(std::clamp<double>(minRaw + step, -32766, 32767));
    }
    // The highest cell lands on the last step, 104 in that example, so no second pass is needed to
    // find the maximum. ZStep stays, which makes the relief itself lower.
    h.MaxRaw = static_cast<int16_t>(minRaw + (n - 1));
    h.MaxHeight = static_cast<float>(h.MaxRaw) * h.ZStep;
    return true;
}

void ReduceReliefSteps(int32_t n) {
    if (FloatReliefMode != 0 || IsFloatReliefFile(GetCurrentReliefName())) {
        ShowErrorMessage(kMsgStepsNotForFloat);
        return;
    }
    const std::string work = GetCurrentReliefName(), bak = GetCurrentReliefBakName();
    ReliefStatus = 0;
    TMemoryRelief relief;
    LoadReliefRaw(work, relief);
    if (ReliefStatus != 0 || !relief.HasRows() || !MapReliefSteps(relief, n)) return;
    // Done only after the mapping in memory has worked, so that a flat or unreadable relief leaves
    // both files as they are.
    MoveToBackup(work, bak);
    if (!SaveReliefRaw(relief, work, false)) CopyWholeFile(bak, work);
    RedrawInRect("", PlateRect, kReliefRedrawMode);
}

// ---- Dialogs --------------------------------------------------------------------------------------

namespace {

constexpr int16_t kReducePanelWidth = 384, kReducePanelRows = 8;
constexpr int16_t kReduceFieldOffset = 36;  // text columns from the panel's left edge
constexpr uint8_t kExitOk = 8;

// The reduction panel, centred on the screen: three text lines and the value; Enter or OK
// accept, Abbruch or Esc cancel; the caption drags it. False when cancelled.
bool ReducePanel(int16_t firstLine, float& value, float low, float high) {
    int16_t cx = 0, cy = 0;
    GetScreenCentre(cx, cy);
    TPopupPanel panel;
    // Snapped down to the 8 x 16 text cells, as the texts are placed by column and row: a centre
    // of 965 gives 773 and then 768.
    panel.X1 = static_cast<int16_t>(std::max(0, cx - kReducePanelWidth / 2) / 8 * 8);
    panel.Y1 = static_cast<int16_t>(std::max(0, cy - 8 * kReducePanelRows) / 16 * 16);
    panel.X2 = static_cast<int16_t>(panel.X1 + kReducePanelWidth);
    panel.Y2 = static_cast<int16_t>(panel.Y1 + 16 * kReducePanelRows - 1);
    panel.Rows = kReducePanelRows;
    panel.CellAligned = 1;
    OpenPanel(panel);
    TScreenRect cancel, ok;
    DrawDialogCaption(panel.X1, panel.Y1, panel.X2, panel.Y2, GetMessageText(kMsgReduceCaption, -39), ok, cancel);
    const int16_t lines[3] = {firstLine, kMsgReduceLine2, kMsgReduceLine3};
    const auto textColumn = static_cast<int16_t>(panel.X1 / 8 + 1);
    for (int i = 0; i < 3; ++i) {
        const auto line = static_cast<int16_t>(panel.Y1 / 16 + 2 + i);
        WriteTextAt(textColumn, line, PadRight(MessageInCells(lines[i], textColumn, line, 34), 34), kColourFace,
                    kColourBlack, false);
    }
    auto row = static_cast<int16_t>(panel.Y1 / 16 + 5);
    auto column = static_cast<int16_t>(panel.X1 / 8 + kReduceFieldOffset);
    WriteTextAt(column, row, FormatNumber(8, 3, value), kColourWhite, kColourBlack, false);
    SetCopyMode();
    uint8_t exitCode = 0;
    for (;;) {
        EditFloatField(value, column, row, high, low, 3, exitCode);
        if (exitCode != kExitCancel && exitCode < kExitOk) {
            int16_t line = 0;
            CheckPanelClick(panel.X1, static_cast<int16_t>(row * 16), panel.X2, static_cast<int16_t>(row * 16 + 15),
                            row, row, ok, cancel, line, exitCode);
        }
        if (exitCode == kExitCancel || exitCode >= kExitOk || exitCode == kExitAccept) break;
        DragDialogPanel(panel, ok, cancel, row, column);
    }
    HideSoftwareCursor();
    ClosePanel(panel);
    return exitCode != kExitCancel;
}

// Factors at or above the limit end without any file being touched, so an unchanged 100 percent
// does nothing.
void ApplyReduction(float factor, float below) {
    if (!(factor > 0.0f) || !(factor < below)) return;
    DeleteRoTmrFiles();
    ResampleCurrentRelief(factor);
    RedrawView("", kReliefRedrawMode);
}

}  // namespace

void RunReduceByPercent() {
    float value = 100.0f;
    if (!ReducePanel(kMsgReducePercentLine, value, 1.0f, 100.0f)) return;
    ApplyReduction(std::abs(value / 100.0f), 1.0f);
}

void RunReduceToCellSize() {
    TReliefHeader h{};
    ReadReliefHeaderQuiet(WorkName(), h);
    if (ReliefStatus != 0) return;
    float value = h.CellSizeX;
    // The present size is also the lower limit, so cells can only grow. From 0.1 to 0.25 the
    // factor is 0.4, and it holds for both directions although only X is asked.
    if (!ReducePanel(kMsgReduceCellSizeLine, value, h.CellSizeX, 100.0f * h.CellSizeX)) return;
    ApplyReduction(std::abs(h.CellSizeX / value), kSmallestCellReduction);
}

void RunReliefStepsDialog() {
    TReliefHeader h{};
    ReadCurrentReliefHeader(h);
    const auto span = static_cast<float>(h.MaxRaw - h.MinRaw);
    TParamForm form{};
    // The form allows up to 65535 whatever the relief has; MapReliefSteps brings the number down
    // to the levels there are.
    form[0] = MakeParamField(GetMessageText(kMsgStepsField, -39), 'S', 8, span, 1.0f, 65535.0f, 0);
    uint8_t exitCode = 0;
    RunParameterForm(GetMessageText(kMsgStepsTitle, -30) + " " + FormatNumber(0, 0, span), form, 1, 0, 0, exitCode);
    if (exitCode == kExitCancel) return;
    ReduceReliefSteps(static_cast<int32_t>(std::nearbyint(form[0].Value)));
}

}  // namespace zevo
