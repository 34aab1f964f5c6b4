#include "relief/ReliefWork.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "core/HelperThreads.h"
#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/SystemServices.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "toolpath/ToolpathServices.h"
#include "ui/ChoiceMenus.h"
#include "platform/SystemInfo.h"

namespace zevo {

int32_t SnapshotDiskLimit = 0;
int32_t ReliefWorkThreads = 0;
int32_t ReliefMergeBlockRows = 0;
TestSeam<int64_t(int16_t)> ReliefWorkDiskFreeTestSeam{GetDiskFree};

void ResetReliefWork() {
    SnapshotDiskLimit = 0;
    ReliefWorkThreads = 0;
    ReliefMergeBlockRows = 0;
}

namespace {

constexpr uint16_t kHeaderCells = kReliefHeaderSize / 2;
constexpr int32_t kMaxCell = 32767;
// A block of the merge holds about this many cells of the working file (1 MiB): the
// block stays in the processor's cache between the read, the merge and the write.
constexpr int64_t kMergeBlockCells = int64_t{1} << 19;
// The checked block operations move at most this many cells per call.
constexpr int64_t kCellsPerBlockCall = 65535;

int16_t Limited(int64_t raw) { return static_cast<int16_t>(std::clamp<int64_t>(raw, -kMaxCell, kMaxCell)); }
// The same limits for the sum or difference of two cells.
int16_t Limited32(int32_t raw) { return static_cast<int16_t>(std::clamp<int32_t>(raw, -kMaxCell, kMaxCell)); }

// round(v) as a 64-bit number; NaN gives the empty value, infinities the limits.
int64_t RoundRaw(double v) {
    if (std::isnan(v)) return kReliefEmptyCell;
    return static_cast<int64_t>(std::nearbyint(std::clamp(v, -1e15, 1e15)));
}

// Points ChannelBuffer2 at a row of the raster (or at nothing).
void PointAtRow(TReliefWork& raster, int32_t index) {
    if (raster.RowTable.empty()) {
        ChannelBuffer2 = nullptr;
        ChannelBuffer2Cells = 0;
        return;
    }
    index = std::clamp<int32_t>(index, 0, static_cast<int32_t>(raster.RowTable.size()) - 1);
    ChannelBuffer2 = raster.RowTable[static_cast<size_t>(index)];
    ChannelBuffer2Cells = raster.Header.Columns;
}

// The cell of the current row, or nullptr for a column outside it.
int16_t* CurrentCell(int32_t column) {
    if (!ChannelBuffer2 || column < 0 || column >= ChannelBuffer2Cells) return nullptr;
    return ChannelBuffer2 + column;
}

// The bytes of the cells and the row table of a raster with this header.
int64_t RasterBytes(const TReliefHeader& h) {
    const int64_t cells = static_cast<int64_t>(h.Rows) * h.Columns;
    if (cells == 0) return 0;
    return cells * 2 + static_cast<int64_t>(h.Rows) * static_cast<int64_t>(sizeof(int16_t*));
}

// Allocates the row table and the cells for the header; false (and the cells freed) when
// the memory cannot be had.
bool AllocateCells(TReliefWork& raster) {
    const TReliefHeader& h = raster.Header;
    const int64_t cells = static_cast<int64_t>(h.Rows) * h.Columns;
    raster.Cells.clear();
    raster.RowTable.clear();
    if (cells == 0) return true;
    try {
        if (RasterBytes(h) > GetFreeMemory()) throw std::bad_alloc();
        raster.Cells.resize(static_cast<size_t>(cells));
        raster.RowTable.resize(h.Rows);
    } catch (const std::bad_alloc&) {
        std::vector<int16_t>().swap(raster.Cells);
        std::vector<int16_t*>().swap(raster.RowTable);
        return false;
    }
    for (size_t r = 0; r < h.Rows; ++r) raster.RowTable[r] = raster.Cells.data() + r * h.Columns;
    return true;
}

// ---- Stage 2 of the merge: one row of cells by the mode ----------------------------------------
// Each combiner gives the new file cell for a work cell that is not empty; the row loop
// keeps the file cell where the work cell is empty and tracks the range.

struct RowRange {
    int32_t lo = kMaxCell;
    int32_t hi = -kMaxCell;
};

// Written without branches so that the compiler can work on many cells at once.
template <typename Combine>
void CombineRow(int16_t* file, const int16_t* work, int32_t count, RowRange& range, Combine combine) {
    int16_t lo = static_cast<int16_t>(range.lo);
    int16_t hi = static_cast<int16_t>(range.hi);
    for (int32_t c = 0; c < count; ++c) {
        const int16_t w = work[c];
        const int16_t f = file[c];
        const int16_t combined = combine(f, w);
        const int16_t v = w >= kReliefEmptyLimit ? combined : f;
        file[c] = v;
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    range.lo = lo;
    range.hi = hi;
}

// ADD (the mode most functions use) on eight cells at a time, where the processor has
// SSE2: a saturating 16-bit sum raised to -32767 equals the 32-bit sum limited to
// -32767..32767. Returns the cells done (a multiple of 8); CombineRow does the rest.
int32_t AddCellsWide(int16_t* file, const int16_t* work, int32_t count, RowRange& range) {
#if defined(__SSE2__)
    const int32_t wide = count & ~7;
    if (wide == 0) return 0;
    const __m128i lowest = _mm_set1_epi16(-kMaxCell);
    __m128i lo = _mm_set1_epi16(static_cast<int16_t>(range.lo));
    __m128i hi = _mm_set1_epi16(static_cast<int16_t>(range.hi));
    for (int32_t c = 0; c < wide; c += 8) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(work + c));
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(file + c));
        const __m128i sum = _mm_max_epi16(_mm_adds_epi16(f, w), lowest);
        const __m128i filled = _mm_cmpgt_epi16(w, lowest);  // work cell not empty
        const __m128i v = _mm_or_si128(_mm_and_si128(filled, sum), _mm_andnot_si128(filled, f));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(file + c), v);
        lo = _mm_min_epi16(lo, v);
        hi = _mm_max_epi16(hi, v);
    }
    alignas(16) int16_t los[8], his[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(los), lo);
    _mm_store_si128(reinterpret_cast<__m128i*>(his), hi);
    range.lo = *std::min_element(los, los + 8);
    range.hi = *std::max_element(his, his + 8);
    return wide;
#else
    (void)file, (void)work, (void)count, (void)range;
    return 0;
#endif
}

void MergeRow(uint8_t mode, int16_t* file, int16_t* work, int32_t count, int16_t maxRawBefore, float zStep,
              RowRange& range) {
    switch (mode) {
        case kCombineCopy: CombineRow(file, work, count, range, [](int16_t, int16_t w) { return w; }); break;
        case kCombineOr:
            CombineRow(file, work, count, range, [](int16_t f, int16_t w) { return w > f ? w : f; });
            break;
        case kCombineAnd:
            CombineRow(file, work, count, range, [](int16_t f, int16_t w) { return w < f ? w : f; });
            break;
        case kCombineNegate:
            CombineRow(file, work, count, range, [](int16_t, int16_t w) { return static_cast<int16_t>(-w); });
            break;
        case kCombineAdd: {
            const int32_t done = AddCellsWide(file, work, count, range);
            CombineRow(file + done, work + done, count - done, range,
                       [](int16_t f, int16_t w) { return Limited32(static_cast<int32_t>(f) + w); });
            break;
        }
        case kCombineSub:
            CombineRow(file, work, count, range,
                       [](int16_t f, int16_t w) { return Limited32(static_cast<int32_t>(f) - w); });
            break;
        case kCombineInvert:
            CombineRow(file, work, count, range,
                       [maxRawBefore](int16_t f, int16_t) { return Limited32(static_cast<int32_t>(maxRawBefore) - f); });
            break;
        case kCombineScale:
            CombineRow(file, work, count, range, [zStep](int16_t f, int16_t w) {
                const int32_t product = static_cast<int32_t>(f) * w;
                return Limited(RoundRaw(static_cast<float>(product) * zStep));
            });
            break;
        case kCombineMinusOr:
            CombineRow(file, work, count, range, [](int16_t f, int16_t w) {
                const int16_t m = static_cast<int16_t>(-w);
                return m < f ? m : f;
            });
            break;
        default:
            if (mode < kCombineAndClear) {
                CombineRow(file, work, count, range, [](int16_t f, int16_t) { return f; });
                break;
            }
            // The empty work cells become 0 in the raster itself, so that its snapshot
            // holds them as the merge used them.
            for (int32_t c = 0; c < count; ++c)
                if (work[c] < kReliefEmptyLimit) work[c] = 0;
            CombineRow(file, work, count, range, [](int16_t f, int16_t w) { return w < f ? w : f; });
            break;
    }
}

// ---- Stage 2 of the merge: blocks of rows ---------------------------------------------------------
// The merge reads the working file a block of rows at a time, merges the rows of the
// block (on several threads when asked) and writes the block back in place. Rows are merged in the
// file's order and each row tracks its own range, so cells, range and Esc handling are
// those of a merge one row at a time.

int32_t MergeThreads() {
    if (ReliefWorkThreads == 0) return 1;
    const int32_t n =
        ReliefWorkThreads > 0 ? ReliefWorkThreads : static_cast<int32_t>(platform::UsableCpuCount());
    return std::max(n, 1);
}

// Moves count cells between cells and the file of a disk channel of two-byte records, from
// its position on, in pieces of whole rows of `columns` cells that the checked block
// operations take. Returns the cells moved; fewer at the end of the file or after a
// failure (which the checked operation reported).
int64_t MoveChannelCells(uint8_t channel, int16_t* cells, int64_t count, int64_t columns, bool write) {
    if (channel < 1 || channel > 8 || ChannelKinds[channel - 1] == 0 || columns <= 0) return 0;
    TFileVar& f = ChannelFiles[channel - 1];
    const int64_t piece = std::max<int64_t>(kCellsPerBlockCall / columns, 1) * columns;
    int64_t moved = 0;
    while (moved < count) {
        const auto n = static_cast<uint16_t>(std::min(piece, count - moved));
        uint16_t done = 0;
        if (write)
            BlockWriteChecked(f, cells + moved, n, done);
        else
            BlockReadChecked(f, cells + moved, n, done);
        moved += done;
        if (done < n) break;
    }
    return moved;
}

// The work cells of a merge. Raster row Rows - 1 - j pairs with file row j; Ready makes
// the raster rows of file rows first .. first + count - 1 available to Row, which threads
// may call at the same time.
class WorkRowSource {
public:
    WorkRowSource(int64_t rows, int32_t columns) : Rows(rows), Columns(columns) {}
    virtual ~WorkRowSource() = default;
    // False when the rows could not be read (the failure is reported).
    virtual bool Ready(int64_t first, int64_t count) = 0;
    virtual int16_t* Row(int64_t fileRow) = 0;

    const int64_t Rows;
    const int32_t Columns;
};

// The rows of a raster in memory.
class RasterRows final : public WorkRowSource {
public:
    explicit RasterRows(TReliefWork& raster)
        : WorkRowSource(static_cast<int64_t>(raster.RowTable.size()), raster.Header.Columns), raster_(raster) {}
    bool Ready(int64_t, int64_t) override { return true; }
    int16_t* Row(int64_t fileRow) override { return raster_.RowTable[static_cast<size_t>(Rows - 1 - fileRow)]; }

private:
    TReliefWork& raster_;
};

// The rows of a snapshot file (rows lowest first after the header), read a block at a
// time through a channel open on it; cells past the end of the file are 0.
class SnapshotRows final : public WorkRowSource {
public:
    SnapshotRows(uint8_t channel, int64_t rows, int32_t columns) : WorkRowSource(rows, columns), channel_(channel) {}
    bool Ready(int64_t first, int64_t count) override {
        lowest_ = Rows - first - count;
        const int64_t cells = count * Columns;
        if (static_cast<int64_t>(cells_.size()) < cells) cells_.resize(static_cast<size_t>(cells));
        SeekReliefChannel(channel_, kHeaderCells + lowest_ * Columns);
        const int64_t moved = MoveChannelCells(channel_, cells_.data(), cells, Columns, false);
        std::fill(cells_.begin() + moved, cells_.begin() + cells, int16_t{0});
        return CalcErrorCode == 0;
    }
    int16_t* Row(int64_t fileRow) override { return cells_.data() + (Rows - 1 - fileRow - lowest_) * Columns; }

private:
    uint8_t channel_;
    int64_t lowest_ = 0;
    std::vector<int16_t> cells_;
};

// What the rows of a block are merged with.
struct MergeTerms {
    uint8_t mode;
    int32_t columns;       // cells merged per row
    int64_t fileColumns;   // cells per row of the file block
    int16_t maxRawBefore;
    float zStep;
};

// Merges file rows first .. first + count - 1, held in fileCells, with their work rows on
// up to MergeThreads() threads; ranges[k] := the range of row first + k.
void MergeBlock(const MergeTerms& t, int16_t* fileCells, WorkRowSource& work, int64_t first, int64_t count,
                RowRange* ranges) {
    const int32_t wanted = MergeThreads();
    const int64_t chunk = std::max<int64_t>(count / (int64_t{wanted} * 4), 1);
    std::atomic<int64_t> next{0};
    auto run = [&] {
        for (int64_t k = next.fetch_add(chunk); k < count; k = next.fetch_add(chunk))
            for (const int64_t end = std::min(count, k + chunk); k < end; ++k) {
                ranges[k] = RowRange{};
                MergeRow(t.mode, fileCells + k * t.fileColumns, work.Row(first + k), t.columns, t.maxRawBefore,
                         t.zStep, ranges[k]);
            }
    };
    const int64_t threads = std::min<int64_t>(wanted, (count + chunk - 1) / chunk);
    HelperThreads pool = StartHelperThreads(threads, [&](long long) { run(); });
    run();
    JoinHelperThreads(pool);
}

// True when the merge leaves file rows first .. first + count - 1 as they are: every work
// cell of them empty, in a mode that keeps the file cell where the work cell is empty.
bool KeepsFileRows(const MergeTerms& t, WorkRowSource& work, int64_t first, int64_t count) {
    if (t.mode >= kCombineAndClear) return false;
    for (int64_t k = 0; k < count; ++k) {
        const int16_t* row = work.Row(first + k);
        if (std::any_of(row, row + t.columns, [](int16_t w) { return w >= kReliefEmptyLimit; })) return false;
    }
    return true;
}

// The merge of the work rows into the working file (MergeReliefWork).
void MergeIntoWorkingFile(WorkRowSource& work, uint8_t mode) {
    // Stage 1: the working file and its header.
    int16_t headerCells[kHeaderCells] = {};
    ChannelBuffer2Hold hold(headerCells, kHeaderCells);
    uint8_t channel = 0;
    OpenChannel(ReliefFileName, 11, channel, 2);
    if (channel == 0) return;
    TReliefHeader header{};
    uint16_t read = 0;
    ReadChannel(channel, kHeaderCells, read);
    std::memcpy(static_cast<void*>(&header), headerCells, static_cast<size_t>(read) * 2);
    const MergeTerms terms{static_cast<uint8_t>(mode & ~kCombineInactive), std::min<int32_t>(work.Columns, header.Columns),
                           header.Columns, header.MaxRaw, header.ZStep};
    const int64_t fileColumns = terms.fileColumns;
    const int64_t rows = fileColumns > 0 ? std::min<int64_t>(header.Rows, work.Rows) : 0;
    RowRange range;

    // Stage 2: file row j (top first) with raster row Rows - 1 - j, never past either.
    const int64_t blockRows = std::min(
        rows, ReliefMergeBlockRows > 0 ? ReliefMergeBlockRows : std::max<int64_t>(kMergeBlockCells / std::max<int64_t>(fileColumns, 1), 1));
    std::vector<int16_t> fileCells(static_cast<size_t>(blockRows * fileColumns));
    std::vector<RowRange> ranges(static_cast<size_t>(blockRows));
    for (int64_t first = 0; first < rows; first += blockRows) {
        const int64_t count = std::min(blockRows, rows - first);
        const int64_t record = kHeaderCells + first * fileColumns;
        SeekReliefChannel(channel, record);
        // A row read short ends the merge before it.
        const int64_t whole = MoveChannelCells(channel, fileCells.data(), count * fileColumns, fileColumns, false) / fileColumns;
        if (whole == 0 || !work.Ready(first, whole)) break;
        // Esc is polled as after rows 0, 4, 8 ...; the rows up to the one where it was
        // confirmed are merged and written.
        int64_t merged = whole;
        bool cancelled = false;
        for (int64_t j = first; j < first + whole && !cancelled; ++j)
            if (j % 4 == 0 && ReliefEscPressed()) {
                merged = j - first + 1;
                cancelled = true;
            }
        // Rows the merge leaves as they are count for the range but are not written back.
        const bool kept = KeepsFileRows(terms, work, first, merged);
        MergeBlock(terms, fileCells.data(), work, first, merged, ranges.data());
        int64_t written = merged * fileColumns;
        if (!kept) {
            SeekReliefChannel(channel, record);
            written = MoveChannelCells(channel, fileCells.data(), merged * fileColumns, fileColumns, true);
        }
        // A write that fails stops after the row it failed in, which counts for the range.
        const int64_t counted = std::min(merged, written / fileColumns + 1);
        for (int64_t k = 0; k < counted; ++k) {
            range.lo = std::min(range.lo, ranges[static_cast<size_t>(k)].lo);
            range.hi = std::max(range.hi, ranges[static_cast<size_t>(k)].hi);
        }
        if (cancelled && counted == merged) {
            CalcErrorCode = kErrCancelled;
            break;
        }
        if (written < merged * fileColumns || whole < count) break;
    }

    // Stage 3: the range of the cells visited into the header. Without a cell visited the
    // header keeps its range rather than taking the reversed start values.
    if (range.lo <= range.hi) {
        header.MinRaw = static_cast<int16_t>(range.lo);
        header.MaxRaw = static_cast<int16_t>(range.hi);
    }
    std::memcpy(headerCells, &header, sizeof header);
    SeekReliefChannel(channel, 0);
    uint16_t written = 0;
    WriteChannel(channel, kHeaderCells, written);
    CloseChannel(channel);
}

}  // namespace

// ---- Names ---------------------------------------------------------------------------------------

std::string GetReliefSnapshotName(int32_t property) {
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, property);
    std::string number(digits, ec == std::errc() ? end : digits);
    if (number.size() < 6) number.insert(0, 6 - number.size(), '0');
    return WorkFilePath("RO" + number + ".TMR");
}

// ---- Opening and cells -----------------------------------------------------------------------------

void OpenReliefWork(TReliefWork& raster, int32_t& snapshotFlag) {
    CalcErrorCode = 0;
    ReadCurrentReliefHeader(raster.Header);
    AllocReliefWorkRows(raster);
    snapshotFlag = 0;
    FillReliefWork(raster, kReliefEmptyCell);
}

void AllocReliefWorkRows(TReliefWork& raster) {
    // A damaged header must not size the raster: the working file holds every row it names.
    if (raster.Header.Rows > 0 && raster.Header.Columns > 0 &&
        ReliefFileBytes(raster.Header, 2) > ReliefFileSizeOnDisk(ReliefFileName)) {
        raster.Cells.clear();
        raster.RowTable.clear();
        CalcErrorCode = kErrBlock;
        return;
    }
    if (!AllocateCells(raster)) CalcErrorCode = kReliefStatusRowMemory;
}

void FillReliefWork(TReliefWork& raster, int16_t value) {
    std::fill(raster.Cells.begin(), raster.Cells.end(), value);
    PointAtRow(raster, 0);
}

int32_t ReliefWorkRowAtY(const TReliefHeader& header, float y) {
    const double v = (static_cast<double>(y) - header.OriginY) / header.CellSizeY;
    const int32_t last = std::max<int32_t>(header.Rows - 1, 0);
    return !(v >= 0.0) ? 0 : v >= last ? last : static_cast<int32_t>(std::nearbyint(v));
}

void SelectReliefWorkRow(TReliefWork& raster, int32_t& index, float y) {
    index = ReliefWorkRowAtY(raster.Header, y);
    PointAtRow(raster, index);
}

void SelectWorkRowAtY(TReliefWork& raster, float y) {
    int32_t index = 0;
    SelectReliefWorkRow(raster, index, y);
}

void SelectScanRowAtY(TReliefWork& raster, float y) { SelectWorkRowAtY(raster, y); }

void SelectWorkRow(TReliefWork& raster, int32_t index) { PointAtRow(raster, index); }

void RaiseCellTo(float height, int32_t column, float zStep) {
    RaiseRowCellTo(ChannelBuffer2, ChannelBuffer2Cells, height, column, zStep);
}

void RaiseRowCellTo(int16_t* row, int32_t columns, float height, int32_t column, float zStep) {
    if (!row || column < 0 || column >= columns) return;
    const int64_t raw = RoundRaw(static_cast<double>(height / zStep));
    if (raw > row[column]) row[column] = Limited(raw);
}

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// The quotients, their rounding in the current mode (as nearbyint) and the limits four
// cells at a time; the comparison with each cell one by one.
[[gnu::target("avx2")]] int32_t RaiseRowCellsAvx2(int16_t* row, int32_t columns, const float* heights,
                                                   const int32_t* at, int32_t n, float zStep) {
    const __m128 step = _mm_set1_ps(zStep);
    const __m256d low = _mm256_set1_pd(-1e15), high = _mm256_set1_pd(1e15);
    int32_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m256d v = _mm256_cvtps_pd(_mm_div_ps(_mm_loadu_ps(heights + k), step));
        // std::clamp(v, low, high) for a number; not a number stays so and is told apart below.
        const __m256d limited = _mm256_min_pd(high, _mm256_max_pd(low, v));
        alignas(32) double rounded[4];
        _mm256_store_pd(rounded, _mm256_round_pd(limited, _MM_FROUND_CUR_DIRECTION | _MM_FROUND_NO_EXC));
        for (int32_t l = 0; l < 4; ++l) {
            const int32_t column = at[k + l];
            if (column < 0 || column >= columns) continue;
            const int64_t raw = std::isnan(rounded[l]) ? kReliefEmptyCell : static_cast<int64_t>(rounded[l]);
            if (raw > row[column]) row[column] = Limited(raw);
        }
    }
    return k;
}
#endif

}  // namespace

void RaiseRowCellsTo(int16_t* row, int32_t columns, const float* heights, const int32_t* at, int32_t n, float zStep) {
    if (!row) return;
    int32_t k = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) k = RaiseRowCellsAvx2(row, columns, heights, at, n, zStep);
#endif
    for (; k < n; ++k) RaiseRowCellTo(row, columns, heights[k], at[k], zStep);
}

void LowerCellTo(float height, int32_t column, float zStep) {
    int16_t* cell = CurrentCell(column);
    if (!cell) return;
    const int64_t raw = RoundRaw(static_cast<double>(height / zStep));
    if (raw < *cell || *cell == kReliefEmptyCell) *cell = Limited(raw);
}

void RaiseCellTracked(float height, int32_t column, TReliefHeader& header) {
    int16_t* cell = CurrentCell(column);
    if (!cell) return;
    const int16_t raw = Limited(RoundRaw(static_cast<double>((height - header.OriginZ) / header.ZStep)));
    if (raw <= *cell) return;
    *cell = raw;
    if (raw > header.MaxRaw)
        header.MaxRaw = raw;
    else if (raw < header.MinRaw)
        header.MinRaw = raw;
}

// ---- Closing: merge, snapshot, free -----------------------------------------------------------------

void CloseReliefWork(TReliefWork& raster, int32_t snapshotFlag, uint8_t mode) {
    if (CalcErrorCode == 0) {
        MergeReliefWork(raster, mode);
        if (snapshotFlag >= 0) SaveReliefWorkSnapshot(raster);
    }
    FreeReliefWork(raster);
}

void MergeReliefWork(TReliefWork& raster, uint8_t mode) {
    RasterRows rows(raster);
    MergeIntoWorkingFile(rows, mode);
}

void SaveReliefWorkSnapshot(const TReliefWork& raster) {
    if (SnapshotDiskLimit > 0) {
        const int64_t reserve = ReliefWorkDiskFreeTestSeam(0) - kSnapshotDiskReserve;
        if (reserve < SnapshotDiskLimit) return;
    }
    int16_t headerCells[kHeaderCells];
    std::memcpy(headerCells, &raster.Header, sizeof raster.Header);
    ChannelBuffer2Hold hold(headerCells, kHeaderCells);
    uint8_t channel = 0;
    OpenChannel(kReliefRunSnapshotFile, 12, channel, 2);
    if (channel == 0) return;
    uint16_t written = 0;
    WriteChannel(channel, kHeaderCells, written);
    const uint16_t columns = raster.Header.Columns;
    for (size_t r = 0; r < raster.RowTable.size() && written > 0 && columns > 0; ++r) {
        ChannelBuffer2 = raster.RowTable[r];
        ChannelBuffer2Cells = columns;
        WriteChannel(channel, columns, written);
        if (written < columns) break;
    }
    CloseChannel(channel);
}

void FreeReliefWork(TReliefWork& raster) {
    const int16_t* first = raster.Cells.data();
    const int16_t* end = first + raster.Cells.size();
    if (ChannelBuffer2 && ChannelBuffer2 >= first && ChannelBuffer2 < end) {
        ChannelBuffer2 = nullptr;
        ChannelBuffer2Cells = 0;
    }
    std::vector<int16_t>().swap(raster.Cells);
    std::vector<int16_t*>().swap(raster.RowTable);
    raster.Header.RowTable = 0;
}

bool ReapplyReliefSnapshot(int32_t property, uint8_t mode) {
    if (property <= 0) return false;
    const std::string name = GetReliefSnapshotName(property);
    if (!FileOrMatchExists(name)) return false;
    // The snapshot is merged as it is read, a block of rows at a time.
    TReliefHeader header{};
    int16_t headerCells[kHeaderCells] = {};
    ChannelBuffer2Hold hold(headerCells, kHeaderCells);
    uint8_t channel = 0;
    OpenChannel(name, 11, channel, 0);
    if (channel == 0) return false;
    uint16_t read = 0;
    ReadChannel(channel, kHeaderCells, read);
    std::memcpy(static_cast<void*>(&header), headerCells, sizeof header);
    // A damaged header is refused: one naming more rows than the file holds, or a raster
    // larger than the free memory.
    if (read < kHeaderCells || ReliefFileBytes(header, 2) > ReliefFileSizeOnDisk(name) ||
        RasterBytes(header) > GetFreeMemory()) {
        CloseChannel(channel);
        return false;
    }
    if (CalcErrorCode == 0) {
        const int64_t cells = static_cast<int64_t>(header.Rows) * header.Columns;
        SnapshotRows rows(channel, cells > 0 ? header.Rows : 0, header.Columns);
        MergeIntoWorkingFile(rows, mode);
    }
    CloseChannel(channel);
    return true;
}

void WarnReliefRangeLimit() {
    TReliefHeader h;
    ReadCurrentReliefHeader(h);
    if (std::abs(static_cast<int32_t>(h.MinRaw)) <= kReliefRangeWarnLimit &&
        std::abs(static_cast<int32_t>(h.MaxRaw)) <= kReliefRangeWarnLimit)
        return;
    ShowWarning(GetMessageText(kMsgRangeLimit1, -39) + "\r\n" + GetMessageText(kMsgRangeLimit2, -39) + "\r\n" +
                GetMessageText(kMsgRangeLimit3, -39));
}

// ---- The combination-mode menu ------------------------------------------------------------------------

void FillCombineModeMenu(TChoiceMenu& menu, int16_t options, uint8_t mode, const std::string& picture,
                         bool showActive, bool extraKind) {
    struct Item {
        const char* caption;
        const char* picture;
        uint8_t mode;
    };
    static constexpr Item kBase[] = {{"ADD (+)", "RelADD", kCombineAdd},       {"SUB (-)", "RelSUB", kCombineSub},
                                     {"COPY", "RelCopy", kCombineCopy},        {"AND (min)", "RelAND", kCombineAnd},
                                     {"OR (max)", "RelOR", kCombineOr},        {"-OR (min)", "_RELMINOR", kCombineMinusOr}};
    static constexpr Item kInvert{"INVERS", "SpiegelnZ", kCombineInvert};
    static constexpr Item kScale{"SKAL (mul)", "SkalierungZ", kCombineScale};
    static constexpr Item kAndClear{"AND (Clr)", "_RelANDClr", kCombineAndClear};

    const uint8_t current = mode & static_cast<uint8_t>(~kCombineInactive);
    int index = std::max(options & 0x3F, 1) - 1;
    auto put = [&](const std::string& caption, const std::string& pictureName, uint8_t state) {
        if (index >= kChoiceMenuItems) return;
        menu.Items[index] = caption;
        menu.ItemPictures[index] = pictureName;
        menu.ItemStates[index] = state;
        ++index;
    };
    auto putMode = [&](const Item& item) {
        const bool marked = item.mode == kCombineAndClear ? current >= kCombineAndClear : current == item.mode;
        put(item.caption, item.picture, marked ? 65 : 66);
    };
    for (const Item& item : kBase) putMode(item);
    if (options & 0x40) putMode(kInvert);
    if (options & 0x80) putMode(kScale);
    if (options & 0x100) putMode(kAndClear);
    if (showActive) {
        if (mode & kCombineInactive)
            put("InActiv", "_RELINACTIV", 52);
        else
            put("Activ", "_RELACTIV", 50);
    }
    if (picture != "NO") {
        std::string caption = GetMessageText(extraKind ? kMsgCombineExtraKind : kMsgCombineExtra, -20);
        if (caption.size() > 49) caption.resize(49);
        put(caption, picture.substr(0, 16), 33);
    }
}

}  // namespace zevo
