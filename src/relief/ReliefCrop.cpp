/*
 * Cuts a relief down to a window of cells, or to the area covered by the active objects, and
 * writes the result as a new relief. The file routines load a raster, pass it through
 * CropReliefRaster and save the output; the cut-out first empties the cells outside the objects
 * and then crops to their box. ReliefStatus carries failures between the steps: it is cleared at
 * the start, and a non-zero value stops the work before anything is saved. The extraction command
 * wraps this in renames, so that the old working relief serves as source and can be put back.
 */
#include "relief/ReliefCrop.h"

#include <algorithm>
#include <cmath>

#include "core/ActiveObjects.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/ContourFill.h"
#include "relief/NewRelief.h"
#include "relief/ReliefCommands.h"
#include "relief/ReliefLoadSave.h"
#include "relief/ScanCrossings.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

int32_t RoundToInt(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// The raw value of a float height for the header's raw range.
int16_t RawOfHeight(float height, float zStep) {
    // Rounds to the nearest step: height 1.26 with zStep 0.5 is 2.52 steps, so 3.
    return static_cast<int16_t>(std::clamp<double>(std::nearbyint(static_cast<double>(height) / zStep), -32767, 32767));
}

}  // namespace

int16_t CropReliefRaster(const TMemoryRelief& source, int32_t col0, int32_t row0, int32_t col1, int32_t row1,
                         bool floor, bool shift, TMemoryRelief& out) {
    // The window is half-open: col0 = 10 and col1 = 60 keep the 50 columns 10 to 59, and rows work
    // alike. Failures come back as the return value, and ReliefStatus is left to the caller. out
    // must not be the source, because it is reset before the cells are copied.
    const TReliefHeader& s = source.Header;
    col0 = std::max(col0, 0);
    row0 = std::max(row0, 0);
    col1 = std::min<int32_t>(col1, s.Columns - 1);
    row1 = std::min<int32_t>(row1, s.Rows - 1);
    const int32_t columns = col1 - col0, rows = row1 - row0;
    if (columns <= 0 || rows <= 0 || !source.HasRows()) return kReliefStatusNothingKept;
    out = TMemoryRelief{};
    // The header goes in before the allocation, which has just this object to take its row and
    // column counts from.
    out.Header = s;
    out.Header.Columns = static_cast<uint16_t>(columns);
    out.Header.Rows = static_cast<uint16_t>(rows);
    if (!AllocReliefRows(out)) return kReliefStatusRowMemory;
    TReliefHeader& h = out.Header;
    // Becomes MinRaw and, in a raw relief, the value of empty cells. Kept cells start at 0, so
    // with floor set the -1 still tells empty cells from the lowest real ones; without it both are
    // 0.
    const int16_t floorRaw = floor ? -1 : 0;
    if (source.IsFloat()) {
        // The limits start crossed, so lo > hi after the loop means that no cell held a height.
        float lo = 9999.999f, hi = -9999.999f;
        for (int32_t r = 0; r < rows; ++r) {
            const float* in = source.FloatRow(row0 + r) + col0;
            std::copy(in, in + columns, out.FloatRow(r));
            for (int32_t c = 0; c < columns; ++c)
                if (in[c] > kFloatReliefEmpty) {
                    lo = std::min(lo, in[c]);
                    hi = std::max(hi, in[c]);
                }
        }
        if (lo > hi) return kReliefStatusNothingKept;
        h.MinHeight = lo;
        h.MaxHeight = hi;
        // Heights from 1.2 to 3.7 with a ZStep of 0.5 give steps 2 and 7: MaxRaw becomes 5 and
        // OriginZ rises by 1.0.
        const int16_t minRaw = RawOfHeight(lo, h.ZStep), maxRaw = RawOfHeight(hi, h.ZStep);
        h.OriginZ += static_cast<float>(minRaw) * h.ZStep;
        h.MaxRaw = static_cast<int16_t>(std::clamp<int32_t>(maxRaw - minRaw, -32767, 32767));
        h.MinRaw = floorRaw;
    } else {
        int32_t lo = 32767, hi = -32767;
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c) {
                const int16_t v = source.RawRow(row0 + r)[col0 + c];
                if (IsEmptyReliefCell(v)) continue;
                lo = std::min<int32_t>(lo, v);
                hi = std::max<int32_t>(hi, v);
            }
        if (lo > hi) return kReliefStatusNothingKept;
        int32_t span = hi - lo;
        int32_t low = lo;
        const bool halve = span > 32767;
        // Moves the base to the lowest kept cell: with lo = 200 and hi = 900 a cell of 350 is
        // stored as 150 and MaxRaw is 700. This must run before the halving, as lo is still
        // counted in the old ZStep.
        h.OriginZ += static_cast<float>(lo) * h.ZStep;
        if (halve) {
            // A span above 32767 steps does not fit a 16-bit range: half the steps, twice
            // the step height, as the range rewrite does.
            span /= 2;
            // With lo = -30000 and hi = 20000 the span 50000 becomes 25000 and low -15000; the top
            // cell is then 10000 + 15000 = 25000, equal to the new MaxRaw.
            low /= 2;
            h.ZStep *= 2.0f;
        }
        h.MinRaw = floorRaw;
        h.MaxRaw = static_cast<int16_t>(span);
        for (int32_t r = 0; r < rows; ++r) {
            const int16_t* in = source.RawRow(row0 + r) + col0;
            int16_t* o = out.RawRow(r);
            for (int32_t c = 0; c < columns; ++c) {
                if (IsEmptyReliefCell(in[c])) {
                    o[c] = floorRaw;
                    continue;
                }
                const int32_t v = halve ? in[c] / 2 : in[c];
                o[c] = static_cast<int16_t>(std::clamp(v - low, 0, span));
            }
        }
        h.MinHeight = static_cast<float>(h.MinRaw) * h.ZStep;
        h.MaxHeight = static_cast<float>(h.MaxRaw) * h.ZStep;
    }
    if (shift) {
        h.OriginX = s.OriginX + static_cast<float>(col0) * s.CellSizeX;
        // Rows count from the top while OriginY lies at the bottom edge, so the origin rises by
        // the rows cut off below: 100 rows with row1 = 80 move it up by 20 cells.
        h.OriginY = s.OriginY + static_cast<float>(s.Rows - row1) * s.CellSizeY;
    }
    return 0;
}

namespace {

void CropFile(const std::string& source, const std::string& target, int32_t col0, int32_t row0, int32_t col1,
              int32_t row1, bool floor, bool shift, bool isFloat) {
    // Cleared first, so that a non-zero value after the load can only come from this run.
    ReliefStatus = 0;
    TMemoryRelief in;
    if (isFloat)
        LoadReliefFloatRows(source, in);
    else
        LoadReliefRaw(source, in);
    if (ReliefStatus != 0) return;
    if (!in.HasRows()) {
        ReliefStatus = kReliefStatusNothingKept;
        return;
    }
    TMemoryRelief out;
    const int16_t status = CropReliefRaster(in, col0, row0, col1, row1, floor, shift, out);
    if (status != 0) {
        ReliefStatus = status;
        return;
    }
    // The source raster is no longer needed, so its memory is released before the save.
    FreeReliefRows(in);
    if (isFloat)
        SaveReliefFloat(out, target, false);
    else
        SaveReliefRaw(out, target, false);
}

}  // namespace

void CropRaw(const std::string& source, const std::string& target, int32_t col0, int32_t row0, int32_t col1,
             int32_t row1, bool floor, bool shift) {
    CropFile(source, target, col0, row0, col1, row1, floor, shift, false);
}

void CropFloat(const std::string& source, const std::string& target, int32_t col0, int32_t row0, int32_t col1,
               int32_t row1, bool floor, bool shift) {
    CropFile(source, target, col0, row0, col1, row1, floor, shift, true);
}

bool CropRelief(const std::string& source, const std::string& target, int32_t col0, int32_t row0, int32_t col1,
                int32_t row1, bool floor, bool shift) {
    CropFile(source, target, col0, row0, col1, row1, floor, shift, FloatReliefMode != 0);
    // Covers loading, cropping and whatever status the save leaves behind.
    return ReliefStatus == 0;
}

// ---- Cut-out -------------------------------------------------------------------------------------

bool KeepCellsUnderObjects(TMemoryRelief& relief, std::vector<TVectorRecord>& records, int32_t count,
                           const TWorldRect& box) {
    // Marks the cells inside the objects' outlines scan line by scan line, then empties every cell
    // left unmarked. With 3 records or fewer nothing is marked and the whole relief ends up empty,
    // which the crop then reports as nothing kept.
    const TReliefHeader& h = relief.Header;
    const size_t cells = static_cast<size_t>(h.Rows) * h.Columns;
    std::vector<uint8_t> keep(cells, 0);
    bool stopped = false;
    if (count > 3 && h.Rows > 0 && h.Columns > 0 && h.CellSizeY > 0.0f && h.CellSizeX > 0.0f) {
        std::vector<TCrossing> crossings(static_cast<size_t>(kCrossingCapacity));
        float yStart = 0, yEnd = 0;
        GetScanRangeY(yStart, yEnd, h, box);
        const double step = h.CellSizeY / 20.0;
        // The count is limited to the records really held, so the search cannot run past the
        // vector.
        const int32_t n0 = std::min<int32_t>(count, static_cast<int32_t>(records.size()));
        for (double y = yStart; y >= yEnd; y -= h.CellSizeY) {
            int32_t n = 0;
            FindCrossingsAtY(records.data(), n0, crossings.data(), n, step, y);
            if (n > 0) {
                const int32_t fromBottom = RoundToInt((y - h.OriginY) / h.CellSizeY);
                if (fromBottom >= 0 && fromBottom < h.Rows) {
                    // Turns the count from the bottom edge into a row index from the top.
                    const int32_t row = h.Rows - 1 - fromBottom;
                    int32_t sx = 0, screenRow = 0;
                    WorldToScreenLong(0, static_cast<float>(y), sx, screenRow);
                    for (;;) {
                        // n serves as the mark for no crossing found, because valid indexes end at
                        // n - 1.
                        int32_t right = n, left = n;
                        TakeLargestCrossing(crossings.data(), n, right);
                        if (right >= n) break;
                        crossings[static_cast<size_t>(right)].Free = 0;
                        // Crossings are paired from the right: 2, 5, 8 and 11 give the spans 8 to
                        // 11 and 2 to 5, so the gap between 5 and 8 stays a hole. Clearing Free is
                        // what makes the next call return the next smaller one; a leftover without
                        // a partner is dropped.
                        TakeLargestCrossing(crossings.data(), n, left);
                        if (left >= n) break;
                        crossings[static_cast<size_t>(left)].Free = 0;
                        int32_t c1 = RoundToInt((crossings[static_cast<size_t>(left)].Coordinate - h.OriginX) /
                                                h.CellSizeX);
                        int32_t c2 = RoundToInt((crossings[static_cast<size_t>(right)].Coordinate - h.OriginX) /
                                                h.CellSizeX);
                        // A span wholly outside the relief is skipped, but its two crossings are
                        // already used up, so the pairing of the rest stays right.
                        if (c1 >= h.Columns || c2 < 0) continue;
                        c1 = std::max(c1, 0);
                        c2 = std::min<int32_t>(c2, h.Columns - 1);
                        // Both c1 and c2 belong to the span, hence the + 1 for the end iterator.
                        std::fill(keep.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(row) * h.Columns + c1),
                                  keep.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(row) * h.Columns + c2 + 1),
                                  uint8_t{1});
                        DrawCellSpanRaw(h, c1, c2, screenRow);
                    }
                }
            }
            // Checked once per scan line. After a stop the rows not yet scanned are emptied as
            // well, so the raster must not be used; the false result makes CutOut return before it
            // saves.
            if (EscapePressed()) {
                stopped = true;
                break;
            }
        }
    }
    for (size_t i = 0; i < cells; ++i) {
        if (keep[i] != 0) continue;
        if (relief.IsFloat())
            relief.Heights[i] = kFloatReliefEmpty;
        else
            relief.Raw[i] = kReliefEmptyCell;
    }
    if (stopped) ReliefStatus = kReliefStatusStopped;
    return !stopped;
}

namespace {

void CutOut(const std::string& source, const std::string& target, std::vector<TVectorRecord>& records, int32_t count,
            const TWorldRect& box, bool shift, bool isFloat) {
    ReliefStatus = 0;
    TMemoryRelief relief;
    if (isFloat)
        LoadReliefFloatRows(source, relief);
    else
        LoadReliefRaw(source, relief);
    if (ReliefStatus != 0) return;
    if (!relief.HasRows()) {
        ReliefStatus = kReliefStatusNothingKept;
        return;
    }
    // ReliefStatus has already been set to stopped by the call.
    if (!KeepCellsUnderObjects(relief, records, count, box)) return;
    TCellWindow w;
    GetBoxCellWindow(relief.Header, box, w);
    TMemoryRelief out;
    // Crops with floor set, so in a raw relief the cells emptied outside the objects are stored as
    // -1.
    const int16_t status = CropReliefRaster(relief, w.Col0, w.Row0, w.Col1, w.Row1, true, shift, out);
    if (status != 0) {
        ReliefStatus = status;
        return;
    }
    if (isFloat)
        SaveReliefFloat(out, target, false);
    else
        SaveReliefRaw(out, target, false);
}

}  // namespace

void CutReliefUnderObjects(const std::string& source, const std::string& target, std::vector<TVectorRecord>& records,
                           int32_t count, const TWorldRect& box, bool shift) {
    CutOut(source, target, records, count, box, shift, false);
}

void CutFloatReliefUnderObjects(const std::string& source, const std::string& target,
                                std::vector<TVectorRecord>& records, int32_t count, const TWorldRect& box) {
    CutOut(source, target, records, count, box, false, true);
}

void ExtractReliefUnderObjects(bool save) {
    std::vector<TVectorRecord> records;
    TWorldRect box{};
    int32_t count = 0;
    LoadActiveObjectsBox(records, box, count);
    const bool isFloat = FloatReliefMode != 0;
    const std::string work = isFloat ? GetFloatReliefPath() : ReliefFileName;
    const std::string bak = isFloat ? MakeBackupName(work) : std::string(kReliefWorkBackupFile);
    // The old backup gives way to the current relief, which then serves both as the source of the
    // cut and as the way back.
    DeleteFileIfExists(bak);
    RenameFileTo(work, bak);
    if (isFloat)
        CutFloatReliefUnderObjects(bak, work, records, count, box);
    else
        CutReliefUnderObjects(bak, work, records, count, box, false);
    // The outlines are not needed any more; the memory is given back before the redraw and the
    // save dialog.
    records.clear();
    records.shrink_to_fit();
    const bool done = ReliefStatus == 0;
    if (done) ActiveBufferInUse = 0;
    if (save && done) {
        RedrawView("", kReliefRedrawMode);
        ChooseAndSaveRelief();
    }
    // A plain successful cut keeps its result as the working relief and leaves the old one under
    // the backup name. After a save or a failure the old relief moves back, which uses up that
    // backup.
    if (save || !done) {
        // The relief from before the command is the working relief again.
        DeleteFileIfExists(work);
        RenameFileTo(bak, work);
    }
}

}  // namespace zevo
