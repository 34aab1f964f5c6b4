/*
 * Keeps a float raster in memory beside the relief working file and combines the two cell by cell
 * when the work is done. Opening takes the grid from the file's header and fills the raster with
 * the empty value; callers then select rows through the shared pointer FloatRowBuffer and write
 * heights. Closing merges the raster into the file by a combine mode, saves a snapshot if asked,
 * and frees the rows. ReliefStatus links the steps: opening resets it, and a value other than 0
 * makes closing skip merge and snapshot.
 */
#include "relief/FloatReliefWork.h"

#include <algorithm>
#include <cstring>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/WorkFiles.h"
#include "relief/NewRelief.h"
#include "relief/ReliefWork.h"
#include "relief/ScanCrossings.h"
#include "toolpath/ToolpathServices.h"

namespace zevo {

// Points into the Cells of the raster whose row was selected last and owns nothing; FreeFloatWork
// clears it before that memory goes.
float* FloatRowBuffer = nullptr;

void ResetFloatReliefWork() { FloatRowBuffer = nullptr; }

namespace {

// The merge opens the file in records of 4 bytes, so the header's size is counted in such records
// too.
constexpr int32_t kHeaderLongs = kReliefHeaderSize / 4;

bool IsEmpty(float v) { return v <= kFloatReliefEmpty; }

void PointAtRow(TFloatReliefWork& raster, int32_t index) {
    if (raster.RowTable.empty()) {
        FloatRowBuffer = nullptr;
        return;
    }
    // A row outside the raster selects the nearest edge row instead of failing.
    index = std::clamp<int32_t>(index, 0, static_cast<int32_t>(raster.RowTable.size()) - 1);
    FloatRowBuffer = raster.RowTable[static_cast<size_t>(index)];
}

// ---- One row of the merge: the file cells by the mode ---------------------------------------

struct HeightRange {
    float lo = 0.0f;
    float hi = 0.0f;
    bool any = false;
    void Take(float v) {
        // Empty cells are left out, as their value would otherwise become the minimum of the
        // relief.
        if (IsEmpty(v)) return;
        if (!any) {
            lo = hi = v;
            any = true;
        } else {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
};

template <typename Combine>
void CombineRow(float* file, const float* work, int32_t count, HeightRange& range, Combine combine) {
    for (int32_t c = 0; c < count; ++c) {
        // An empty work cell leaves the file cell as it is, but that file cell still counts in the
        // range, so the range covers untouched heights too.
        if (!IsEmpty(work[c])) file[c] = combine(file[c], work[c]);
        range.Take(file[c]);
    }
}

void MergeRow(uint8_t mode, float* file, float* work, int32_t count, float maxBefore, HeightRange& range) {
    switch (mode) {
        case kCombineCopy: CombineRow(file, work, count, range, [](float, float w) { return w; }); break;
        case kCombineOr: CombineRow(file, work, count, range, [](float f, float w) { return w > f ? w : f; }); break;
        case kCombineAnd: CombineRow(file, work, count, range, [](float f, float w) { return w < f ? w : f; }); break;
        case kCombineNegate: CombineRow(file, work, count, range, [](float, float w) { return -w; }); break;
        case kCombineAdd: CombineRow(file, work, count, range, [](float f, float w) { return f + w; }); break;
        case kCombineSub: CombineRow(file, work, count, range, [](float f, float w) { return f - w; }); break;
        case kCombineInvert:
            // The work cell serves only as a mask here: with a maximum of 10 before the merge, a
            // file height of 3 becomes 7 wherever the work cell is not empty.
            CombineRow(file, work, count, range, [maxBefore](float f, float) { return maxBefore - f; });
            break;
        case kCombineScale: CombineRow(file, work, count, range, [](float f, float w) { return f * w; }); break;
        case kCombineMinusOr:
            CombineRow(file, work, count, range, [](float f, float w) { return -w < f ? -w : f; });
            break;
        default:
            // A mode below kCombineAndClear without a case of its own changes no file cell and
            // only gathers the range.
            if (mode < kCombineAndClear) {
                CombineRow(file, work, count, range, [](float f, float) { return f; });
                break;
            }
            // Empty work cells become 0 in the raster itself, so its snapshot holds them
            // as the merge used them.
            for (int32_t c = 0; c < count; ++c)
                if (IsEmpty(work[c])) work[c] = 0.0f;
            // No work cell is empty any more, so the minimum applies across the whole row: a file
            // height of 5 over a formerly empty cell drops to 0, while a file height of -2 stays.
            CombineRow(file, work, count, range, [](float f, float w) { return w < f ? w : f; });
            break;
    }
}

}  // namespace

// ---- Opening and rows ---------------------------------------------------------------------------------

void OpenFloatReliefWork(TFloatReliefWork& raster) {
    ReliefStatus = 0;
    FreeFloatWork(raster);
    const std::string path = GetFloatReliefPath();
    ReadReliefHeaderQuiet(path, raster.Header);
    // A header that promises more cells than the file holds is refused before any rows are
    // allocated for it.
    if (ReliefStatus == 0 && raster.Header.Rows > 0 && raster.Header.Columns > 0 &&
        ReliefFileBytes(raster.Header, 4) > ReliefFileSizeOnDisk(path))
        ReliefStatus = kReliefStatusBlock;
    // Cells start empty, so those never written leave the file unchanged in the modes that skip
    // empty cells.
    if (ReliefStatus == 0 && !AllocFloatReliefRows(raster, kFloatReliefEmpty)) ReliefStatus = kReliefStatusRowMemory;
    PointAtRow(raster, 0);
}

int32_t FloatWorkRowAtY(const TReliefHeader& h, float y) { return GridRowAtY(h, y); }

void SelectFloatRowAtY(TFloatReliefWork& raster, float y) { PointAtRow(raster, FloatWorkRowAtY(raster.Header, y)); }

// ---- Closing: merge, snapshot, free -------------------------------------------------------------------

void CloseFloatReliefWork(TFloatReliefWork& raster, bool snapshot, uint8_t mode) {
    if (ReliefStatus == 0) {
        MergeFloatReliefWork(raster, mode);
        // The snapshot comes after the merge because the merge may change the raster; a merge that
        // was stopped or failed with a status saves none.
        if (snapshot && ReliefStatus == 0) SaveFloatReliefSnapshot(raster);
    }
    // Runs whatever the status, so the rows are released after a failed opening or merge too.
    FreeFloatWork(raster);
}

void MergeFloatReliefWork(TFloatReliefWork& raster, uint8_t mode) {
    // The kCombineInactive flag is stripped, since with it set the mode would match none of the
    // plain cases.
    mode &= static_cast<uint8_t>(~kCombineInactive);
    if (raster.RowTable.empty()) return;
    // Stage 1: the working file and its header.
    TFileVar f;
    AssignFile(f, GetFloatReliefPath());
    ResetWithStatus(f, 4, 2);
    if (!f.IsOpen()) return;
    TReliefHeader header{};
    ReadHeaderRecords(f, header);
    const int64_t fileColumns = header.Columns;
    // The narrower of the two widths is merged. File cells beyond it are read and written back
    // unchanged, and do not count in the range.
    const int32_t columns = std::min<int32_t>(raster.Header.Columns, header.Columns);
    const int64_t rows = std::min<int64_t>(header.Rows, static_cast<int64_t>(raster.RowTable.size()));
    // Taken before the header gets its new range, because inverting needs the maximum from before
    // the merge.
    const float maxBefore = header.MaxHeight;
    std::vector<float> buffer(static_cast<size_t>(fileColumns));
    HeightRange range;

    // Stage 2: file row j (top first) with raster row Rows - 1 - j, never past either.
    for (int64_t j = 0; j < rows && fileColumns > 0; ++j) {
        // With 10 columns, file row 3 starts 30 records after the header.
        const int64_t record = kHeaderLongs + j * fileColumns;
        SeekFile(f, record);
        int32_t read = 0;
        BlockReadWithStatus(f, buffer.data(), static_cast<int32_t>(fileColumns), read);
        if (read < fileColumns) break;
        // The file runs from the top and the raster from the bottom: with 100 raster rows, file
        // row 0 meets raster row 99.
        float* work = raster.RowTable[static_cast<size_t>(raster.RowTable.size() - 1 - j)];
        MergeRow(mode, buffer.data(), work, columns, maxBefore, range);
        // Reading moved the file position to the next row, so it is set back to overwrite the same
        // one.
        SeekFile(f, record);
        int32_t written = 0;
        BlockWriteWithStatus(f, buffer.data(), static_cast<int32_t>(fileColumns), written);
        // Escape is polled on every fourth row, after the write; the rows merged until then stay
        // in the file.
        if (j % 4 == 0 && ReliefEscPressed()) {
            ReliefStatus = kReliefStatusStopped;
            break;
        }
        if (written < fileColumns) break;
    }

    // Stage 3: the range of the heights visited into the header.
    if (range.any) {
        header.MinHeight = range.lo;
        header.MaxHeight = range.hi;
    }
    WriteHeaderRecords(f, header);
    CloseWithStatus(f);
}

void SaveFloatReliefSnapshot(const TFloatReliefWork& raster) {
    // A limit of 0 or less turns the disk check off; otherwise the snapshot is silently left out
    // when the free space less the reserve is under the limit.
    if (SnapshotDiskLimit > 0) {
        const int64_t reserve = ReliefWorkDiskFreeTestSeam(0) - kSnapshotDiskReserve;
        if (reserve < SnapshotDiskLimit) return;
    }
    TFileVar f;
    AssignFile(f, kReliefRunSnapshotFile);
    RewriteWithStatus(f, 4);
    if (!f.IsOpen()) return;
    WriteHeaderRecords(f, raster.Header);
    const int32_t columns = raster.Header.Columns;
    // Rows go out in table order, row 0 first, not in the reversed order the merge uses.
    for (size_t r = 0; r < raster.RowTable.size() && columns > 0; ++r) {
        int32_t written = 0;
        BlockWriteWithStatus(f, raster.RowTable[r], columns, written);
        if (written < columns) break;
    }
    CloseWithStatus(f);
}

void FreeFloatWork(TFloatReliefWork& raster) {
    const float* first = raster.Cells.data();
    const float* end = first + raster.Cells.size();
    // Tested before the cells are freed, and cleared only when it points into this raster, so a
    // row selected in another raster stays selected.
    if (FloatRowBuffer && FloatRowBuffer >= first && FloatRowBuffer < end) FloatRowBuffer = nullptr;
    FreeFloatReliefRows(raster);
    raster.Header.RowTable = 0;
}

}  // namespace zevo
