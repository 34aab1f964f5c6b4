#include "relief/ReliefFilters.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <memory>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "core/HelperThreads.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/VectorChannels.h"
#include "relief/ReliefCrop.h"
#include "relief/ReliefMargins.h"
#include "relief/ReliefTransforms.h"
#include "relief/ScanCrossings.h"
#include "relief/ToolShapeOffset.h"
#include "toolpath/ToolpathServices.h"
#include "ui/Questions.h"
#include "platform/MemoryPages.h"
#include "platform/SystemInfo.h"

namespace zevo {

int32_t ReliefFilterThreads = 0;
int32_t SmoothingKernel = 0;

namespace {

// The buffer a smoothing wrote into and the relief's cells before it, kept for the next
// smoothing of a relief of the same kind (its pages, written once, fault no more), up to
// kSpareSmoothingBytes.
constexpr size_t kSpareSmoothingBytes = size_t{128} << 20;
template <class Cell>
struct SpareCells {
    std::mutex lock;
    std::vector<Cell> cells;
};
template <class Cell>
SpareCells<Cell>& TheSpareCells() {
    static SpareCells<Cell> spare;
    return spare;
}
template <class Cell>
std::vector<Cell> TakeSpareCells() {
    SpareCells<Cell>& s = TheSpareCells<Cell>();
    std::lock_guard<std::mutex> hold(s.lock);
    return std::move(s.cells);
}
template <class Cell>
void KeepSpareCells(std::vector<Cell>&& cells) {
    if (cells.capacity() * sizeof(Cell) > kSpareSmoothingBytes) return;
    SpareCells<Cell>& s = TheSpareCells<Cell>();
    std::lock_guard<std::mutex> hold(s.lock);
    if (cells.capacity() > s.cells.capacity()) s.cells = std::move(cells);
}

}  // namespace

void ResetReliefFilters() {
    ReliefFilterThreads = 0;
    SmoothingKernel = 0;
    // The kept buffers go (taken, they are freed here).
    TakeSpareCells<float>();
    TakeSpareCells<int16_t>();
}

namespace {

// Work files of the tool-shape smoothing.
constexpr const char* kToolSmoothFile = "SRELAR1.TMR";
constexpr const char* kToolSmoothBackFile = "SRELAR1.BAK";
constexpr int32_t kMaxChunkRows = 64;
// Cells of a row the spike remover finishes before it tells the row below.
constexpr int32_t kWavefrontBlock = 256;

constexpr float kWeights5[3][3] = {{1.0f, 0.7f, 0.213f}, {0.7f, 0.487f, 0.07f}, {0.213f, 0.07f, 0.007f}};
constexpr float kWeights7[4][4] = {{1.0f, 0.815f, 0.443f, 0.123f},
                                   {0.815f, 0.668f, 0.282f, 0.088f},
                                   {0.443f, 0.282f, 0.167f, 0.017f},
                                   {0.123f, 0.088f, 0.017f, 0.0f}};

int32_t ThreadCount(int32_t rows) {
    const int32_t n =
        ReliefFilterThreads > 0 ? ReliefFilterThreads : static_cast<int32_t>(platform::UsableCpuCount());
    return std::clamp(n, 1, std::max(1, rows));
}

// Calls work(row) for every row of first .. last - 1 over all threads. The calling thread
// works too and, when asked, polls Escape between its chunks and moves the progress bar.
// False when Escape stopped the rows (the rows already given out are finished).
template <class Work>
bool ForEachRow(int32_t first, int32_t last, bool pollEscape, Work work) {
    const int32_t rows = last - first;
    if (rows <= 0) return true;
    const int32_t threads = ThreadCount(rows);
    const int32_t chunk = std::clamp(rows / (threads * 8), 1, kMaxChunkRows);
    std::atomic<int32_t> next{first}, done{0};
    std::atomic<bool> stop{false};
    auto takeChunk = [&] {
        const int32_t from = next.fetch_add(chunk);
        if (from >= last) return false;
        const int32_t to = std::min(last, from + chunk);
        for (int32_t r = from; r < to; ++r) work(r);
        done.fetch_add(to - from);
        return true;
    };
    HelperThreads pool = StartHelperThreads(threads, [&](long long) {
        while (!stop.load(std::memory_order_relaxed) && takeChunk()) {
        }
    });
    bool cancelled = false;
    if (pollEscape) ReliefProgressStart(rows);
    while (true) {
        if (pollEscape && EscapePressed()) {
            cancelled = true;
            stop = true;
            break;
        }
        if (!takeChunk()) break;
        if (pollEscape) ReliefProgressStep(done.load());
    }
    JoinHelperThreads(pool);
    return !cancelled;
}

bool IsEmpty(int16_t v) { return IsEmptyReliefCell(v); }
bool IsEmpty(float v) { return v <= kFloatReliefEmpty; }

template <class Cell>
std::vector<Cell>& Cells(TMemoryRelief& r);
template <>
std::vector<int16_t>& Cells<int16_t>(TMemoryRelief& r) {
    return r.Raw;
}
template <>
std::vector<float>& Cells<float>(TMemoryRelief& r) {
    return r.Heights;
}

// 16-bit sums run in double and are rounded; float sums run in float.
template <class Cell>
using Acc = std::conditional_t<std::is_same_v<Cell, float>, float, double>;

template <class Cell>
Cell FromSum(Acc<Cell> v) {
    if constexpr (std::is_same_v<Cell, float>) {
        return v;
    } else {
        return static_cast<int16_t>(std::clamp(std::nearbyint(v), -32766.0, 32767.0));
    }
}

// One row whose window holds no empty cell. The weights depend only on |dy| and |dx|, so
// the rows at +dy and -dy are added first (half + 1 column sums per cell), and each sum
// is weighted once for +dx and -dx together: a quarter of the multiplications of the
// plain window, and every pass stays within a few rows.
template <int Half, class Cell, size_t N>
[[gnu::always_inline]] inline void SmoothFullRowBody(const Cell* in, Cell* o, int32_t r, int32_t columns,
                                                     const float (&weights)[N][N], Acc<Cell> sum) {
    static_assert(N == Half + 1);
    thread_local std::vector<Acc<Cell>> folded;
    folded.resize(static_cast<size_t>(Half + 1) * static_cast<size_t>(columns));
    for (int32_t ay = 0; ay <= Half; ++ay) {
        const Cell* up = in + static_cast<size_t>(r - ay) * columns;
        const Cell* down = in + static_cast<size_t>(r + ay) * columns;
        Acc<Cell>* f = folded.data() + static_cast<size_t>(ay) * columns;
        if (ay == 0)
            for (int32_t c = 0; c < columns; ++c) f[c] = static_cast<Acc<Cell>>(up[c]);
        else
            for (int32_t c = 0; c < columns; ++c) f[c] = static_cast<Acc<Cell>>(up[c]) + static_cast<Acc<Cell>>(down[c]);
    }
    thread_local std::vector<Acc<Cell>> acc;
    acc.assign(static_cast<size_t>(columns), Acc<Cell>(0));
    Acc<Cell>* a = acc.data();
    for (int32_t ay = 0; ay <= Half; ++ay) {
        const Acc<Cell>* f = folded.data() + static_cast<size_t>(ay) * columns;
        const Acc<Cell> centre = static_cast<Acc<Cell>>(weights[ay][0]);
        for (int32_t c = Half; c < columns - Half; ++c) a[c] += centre * f[c];
        for (int32_t ax = 1; ax <= Half; ++ax) {
            const Acc<Cell> w = static_cast<Acc<Cell>>(weights[ay][ax]);
            if (w == 0) continue;
            for (int32_t c = Half; c < columns - Half; ++c) a[c] += w * (f[c - ax] + f[c + ax]);
        }
    }
    for (int32_t c = Half; c < columns - Half; ++c) o[c] = FromSum<Cell>(a[c] / sum);
}

// The same row with the wider vectors of AVX2 where the processor has them. Each cell's
// sum takes the same operations in the same order, and AVX2 alone brings no fused
// multiply-add, so the cells are the same to the last bit.
#if defined(__x86_64__) && defined(__GNUC__)
template <int Half, class Cell, size_t N>
[[gnu::target("avx2")]] void SmoothFullRowAvx2(const Cell* in, Cell* o, int32_t r, int32_t columns,
                                               const float (&weights)[N][N], Acc<Cell> sum) {
    SmoothFullRowBody<Half, Cell>(in, o, r, columns, weights, sum);
}


// A float row with AVX2 in one pass: the eight sums of a vector stay in a register over
// the whole window instead of going through memory once per weight. Each sum takes the
// plain body's operations in its order, so the cells are the same to the bit.
template <int Half, size_t N>
[[gnu::target("avx2")]] void SmoothFullFloatRowAvx2(const float* in, float* o, int32_t r, int32_t columns,
                                                    const float (&weights)[N][N], float sum) {
    static_assert(N == Half + 1);
    thread_local std::vector<float> folded;
    folded.resize(static_cast<size_t>(Half + 1) * static_cast<size_t>(columns));
    for (int32_t ay = 0; ay <= Half; ++ay) {
        const float* up = in + static_cast<size_t>(r - ay) * columns;
        const float* down = in + static_cast<size_t>(r + ay) * columns;
        float* f = folded.data() + static_cast<size_t>(ay) * columns;
        int32_t c = 0;
        if (ay == 0) {
            std::copy(up, up + columns, f);
            continue;
        }
        for (; c + 8 <= columns; c += 8)
            _mm256_storeu_ps(f + c, _mm256_add_ps(_mm256_loadu_ps(up + c), _mm256_loadu_ps(down + c)));
        for (; c < columns; ++c) f[c] = up[c] + down[c];
    }
    const float* f0 = folded.data();
    const __m256 vsum = _mm256_set1_ps(sum);
    const int32_t last = columns - Half;
    int32_t c = Half;
    for (; c + 8 <= last; c += 8) {
        __m256 a = _mm256_setzero_ps();
        for (int32_t ay = 0; ay <= Half; ++ay) {
            const float* f = f0 + static_cast<size_t>(ay) * columns + c;
            a = _mm256_add_ps(a, _mm256_mul_ps(_mm256_set1_ps(weights[ay][0]), _mm256_loadu_ps(f)));
            for (int32_t ax = 1; ax <= Half; ++ax) {
                const float w = weights[ay][ax];
                if (w == 0) continue;
                const __m256 pair = _mm256_add_ps(_mm256_loadu_ps(f - ax), _mm256_loadu_ps(f + ax));
                a = _mm256_add_ps(a, _mm256_mul_ps(_mm256_set1_ps(w), pair));
            }
        }
        _mm256_storeu_ps(o + c, _mm256_div_ps(a, vsum));
    }
    for (; c < last; ++c) {
        float a = 0;
        for (int32_t ay = 0; ay <= Half; ++ay) {
            const float* f = f0 + static_cast<size_t>(ay) * columns + c;
            a += weights[ay][0] * f[0];
            for (int32_t ax = 1; ax <= Half; ++ax) {
                const float w = weights[ay][ax];
                if (w == 0) continue;
                a += w * (f[-ax] + f[ax]);
            }
        }
        o[c] = a / sum;
    }
}
#endif

template <int Half, class Cell, size_t N>
void SmoothFullRow(const Cell* in, Cell* o, int32_t r, int32_t columns, const float (&weights)[N][N], Acc<Cell> sum) {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && SmoothingKernel == 0) {
        if constexpr (std::is_same_v<Cell, float>)
            SmoothFullFloatRowAvx2<Half>(in, o, r, columns, weights, sum);
        else
            SmoothFullRowAvx2<Half, Cell>(in, o, r, columns, weights, sum);
        return;
    }
    if (avx2 && SmoothingKernel == 2) {
        SmoothFullRowAvx2<Half, Cell>(in, o, r, columns, weights, sum);
        return;
    }
#endif
    SmoothFullRowBody<Half, Cell>(in, o, r, columns, weights, sum);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The lowest and highest filled cell of a float row with AVX2, from 1e30 and -1e30. False
// when either is a zero: which of +0 and -0 the plain loop keeps depends on the order of
// the cells, so the caller then takes the plain loop. Any other tie is the same number.
[[gnu::target("avx2")]] bool FloatRowRangeAvx2(const float* row, int32_t columns, float& lo, float& hi) {
    const __m256 empty = _mm256_set1_ps(kFloatReliefEmpty);
    __m256 l = _mm256_set1_ps(1e30f), h = _mm256_set1_ps(-1e30f);
    int32_t c = 0;
    for (; c + 8 <= columns; c += 8) {
        const __m256 v = _mm256_loadu_ps(row + c);
        const __m256 isEmpty = _mm256_cmp_ps(v, empty, _CMP_LE_OQ);
        // (v < l) ? v : l as std::min, (v > h) ? v : h as std::max: a NaN is passed over.
        l = _mm256_min_ps(_mm256_blendv_ps(v, l, isEmpty), l);
        h = _mm256_max_ps(_mm256_blendv_ps(v, h, isEmpty), h);
    }
    alignas(32) float ls[8], hs[8];
    _mm256_store_ps(ls, l);
    _mm256_store_ps(hs, h);
    float a = 1e30f, b = -1e30f;
    for (int32_t k = 0; k < 8; ++k) {
        a = std::min(a, ls[k]);
        b = std::max(b, hs[k]);
    }
    for (; c < columns; ++c)
        if (!IsEmpty(row[c])) {
            a = std::min(a, row[c]);
            b = std::max(b, row[c]);
        }
    if (a == 0 || b == 0) return false;
    lo = a;
    hi = b;
    return true;
}
#endif

// The lowest and highest filled cell of a row (lo > hi when it has none), found as
// UpdateFilledReliefRange finds them over the whole relief.
template <class Cell>
struct RowRange {
    using Value = std::conditional_t<std::is_same_v<Cell, float>, float, int32_t>;
    Value lo = std::is_same_v<Cell, float> ? Value(1e30f) : Value(32767);
    Value hi = std::is_same_v<Cell, float> ? Value(-1e30f) : Value(-32767);

    void Add(const Cell* row, int32_t columns) {
#if defined(__x86_64__) && defined(__GNUC__)
        if constexpr (std::is_same_v<Cell, float>) {
            static const bool avx2 = __builtin_cpu_supports("avx2");
            float a = 0, b = 0;
            if (avx2 && SmoothingKernel == 0 && FloatRowRangeAvx2(row, columns, a, b)) {
                lo = std::min(lo, a);
                hi = std::max(hi, b);
                return;
            }
        }
#endif
        for (int32_t c = 0; c < columns; ++c)
            if (!IsEmpty(row[c])) {
                lo = std::min<Value>(lo, row[c]);
                hi = std::max<Value>(hi, row[c]);
            }
    }
};

// The range of the heights from the rows' ranges, combined in the order of the rows
// (the minimum of a tie is the first met, as a scan of all cells finds it), written to
// the header as UpdateFilledReliefRange writes it.
template <class Cell>
void SetRangeFromRows(TMemoryRelief& raster, const std::vector<RowRange<Cell>>& rows) {
    RowRange<Cell> all;
    for (const RowRange<Cell>& r : rows) {
        all.lo = std::min(all.lo, r.lo);
        all.hi = std::max(all.hi, r.hi);
    }
    if (all.lo > all.hi) return;
    TReliefHeader& h = raster.Header;
    if constexpr (std::is_same_v<Cell, float>) {
        h.MinHeight = all.lo;
        h.MaxHeight = all.hi;
    } else {
        h.MinRaw = static_cast<int16_t>(all.lo);
        h.MaxRaw = static_cast<int16_t>(all.hi);
        h.MinHeight = static_cast<float>(all.lo) * h.ZStep;
        h.MaxHeight = static_cast<float>(all.hi) * h.ZStep;
    }
}

template <class Cell>
void SmoothRaster(TMemoryRelief& raster, int16_t kind) {
    ReliefStatus = 0;
    const int32_t half = kind == kSmoothKind7 ? 3 : 2;
    const Acc<Cell> sum = kind == kSmoothKind7 ? Acc<Cell>(kSmoothSum7) : Acc<Cell>(kSmoothSum5);
    const int32_t rows = raster.Header.Rows, columns = raster.Header.Columns;
    // Too few rows for the window: the relief stays as it is.
    if (rows < 2 * half + 2 || !raster.HasRows()) return;
    // The rows are computed into a second buffer (each row first copied there, then its
    // computed cells written over the copy), which becomes the relief's cells at the end;
    // Escape leaves the relief as it was. The buffer and the cells before are kept for the
    // next smoothing.
    std::vector<Cell>& cells = Cells<Cell>(raster);
    std::vector<Cell> out = TakeSpareCells<Cell>();
    if (out.capacity() < cells.size()) {
        // Large pages for a new buffer: a fresh page costs a fault at its first write.
        std::vector<Cell>().swap(out);
        out.reserve(cells.size());
        platform::UseLargePages(out.data(), cells.size() * sizeof(Cell));
    }
    out.resize(cells.size());
    const Cell* in = cells.data();
    std::vector<uint8_t> rowHasEmpty(static_cast<size_t>(rows), 0);
    ForEachRow(0, rows, false, [&](int32_t r) {
        const Cell* row = cells.data() + static_cast<size_t>(r) * columns;
        rowHasEmpty[static_cast<size_t>(r)] = std::any_of(row, row + columns, [](Cell v) { return IsEmpty(v); });
    });
    const int32_t first = half, last = columns - half;  // the computed columns
    auto weight = [&](int32_t dy, int32_t dx) {
        const int32_t ay = std::abs(dy), ax = std::abs(dx);
        return static_cast<Acc<Cell>>(half == 3 ? kWeights7[ay][ax] : kWeights5[ay][ax]);
    };
    // The height range is taken row by row where the rows are made, each row while it
    // is still in the cache, instead of one more pass over the relief on one thread.
    std::vector<RowRange<Cell>> ranges(static_cast<size_t>(rows));
    auto smoothRow = [&](int32_t r, Cell* o) {
        if (last <= first) return;
        bool anyEmpty = false;
        for (int32_t dy = -half; dy <= half; ++dy) anyEmpty = anyEmpty || rowHasEmpty[static_cast<size_t>(r + dy)];
        if (!anyEmpty) {
            if (half == 3)
                SmoothFullRow<3, Cell>(in, o, r, columns, kWeights7, sum);
            else
                SmoothFullRow<2, Cell>(in, o, r, columns, kWeights5, sum);
            return;
        }
        for (int32_t c = first; c < last; ++c) {
            if (IsEmpty(in[static_cast<size_t>(r) * columns + c])) continue;
            Acc<Cell> a = 0, used = 0;
            bool all = true;
            for (int32_t dy = -half; dy <= half; ++dy)
                for (int32_t dx = -half; dx <= half; ++dx) {
                    const Acc<Cell> w = weight(dy, dx);
                    if (w == 0) continue;
                    const Cell v = in[static_cast<size_t>(r + dy) * columns + c + dx];
                    if (IsEmpty(v)) {
                        all = false;
                        continue;
                    }
                    a += w * static_cast<Acc<Cell>>(v);
                    used += w;
                }
            o[c] = FromSum<Cell>(a / (all ? sum : used));
        }
    };
    const bool ok = ForEachRow(half, rows - half, true, [&](int32_t r) {
        Cell* o = out.data() + static_cast<size_t>(r) * columns;
        const Cell* row = in + static_cast<size_t>(r) * columns;
        std::copy(row, row + columns, o);
        smoothRow(r, o);
        ranges[static_cast<size_t>(r)].Add(o, columns);
    });
    if (!ok) {
        // Escape: the source stays.
        KeepSpareCells(std::move(out));
        ReliefStatus = kReliefStatusStopped;
        return;
    }
    for (int32_t r = 0; r < rows; ++r)
        if (r < half || r >= rows - half) {
            const Cell* row = in + static_cast<size_t>(r) * columns;
            std::copy(row, row + columns, out.data() + static_cast<size_t>(r) * columns);
            ranges[static_cast<size_t>(r)].Add(row, columns);
        }
    cells.swap(out);
    KeepSpareCells(std::move(out));
    SetRangeFromRows(raster, ranges);
}

template <class Cell>
void SmoothFile(const std::string& source, const std::string& target, int16_t kind) {
    ReliefStatus = 0;
    TMemoryRelief relief;
    if constexpr (std::is_same_v<Cell, float>)
        LoadReliefFloatRows(source, relief);
    else
        LoadReliefRaw(source, relief);
    if (ReliefStatus != 0 || !relief.HasRows()) return;
    SmoothRaster<Cell>(relief, kind);
    if (ReliefStatus == 0) SaveRelief(relief, target, false);
}

}  // namespace

float SmoothingWeight(int16_t kind, int32_t dy, int32_t dx) {
    const int32_t ay = std::abs(dy), ax = std::abs(dx);
    if (kind == kSmoothKind7) return ay <= 3 && ax <= 3 ? kWeights7[ay][ax] : 0.0f;
    return ay <= 2 && ax <= 2 ? kWeights5[ay][ax] : 0.0f;
}

void SmoothReliefRaster(TMemoryRelief& raster, int16_t kind) {
    if (raster.IsFloat())
        SmoothRaster<float>(raster, kind);
    else
        SmoothRaster<int16_t>(raster, kind);
}

void SmoothFloatReliefRaster(TMemoryRelief& raster, int16_t kind) { SmoothReliefRaster(raster, kind); }

void SmoothReliefFile(const std::string& source, const std::string& target, int16_t kind) {
    SmoothFile<int16_t>(source, target, kind);
}

void SmoothFloatReliefFile(const std::string& source, const std::string& target, int16_t kind) {
    SmoothFile<float>(source, target, kind);
}

// ---- Spike remover --------------------------------------------------------------------------------

namespace {

template <class Cell>
void RemoveSpikes(TMemoryRelief& raster, double threshold, int32_t& count) {
    count = 0;
    const int32_t rows = raster.Header.Rows, columns = raster.Header.Columns;
    if (rows < 3 || columns < 3) return;
    std::vector<Cell>& cells = Cells<Cell>(raster);
    // Cells finished per row: a row may go to column i only when the row above has
    // finished column i + 1.
    std::vector<std::atomic<int32_t>> finished(static_cast<size_t>(rows));
    for (auto& f : finished) f.store(0);
    finished[0].store(columns);
    std::vector<int32_t> counts(static_cast<size_t>(rows), 0);
    const auto rowAt = [&](int32_t r) { return cells.data() + static_cast<size_t>(r) * columns; };
    ForEachRow(1, rows - 1, false, [&](int32_t r) {
        Cell* above = rowAt(r - 1);
        Cell* row = rowAt(r);
        const Cell* below = rowAt(r + 1);
        int32_t changed = 0;
        for (int32_t start = 1; start < columns - 1; start += kWavefrontBlock) {
            const int32_t end = std::min(columns - 1, start + kWavefrontBlock);
            const int32_t need = std::min(columns, end + 1);
            while (finished[static_cast<size_t>(r - 1)].load(std::memory_order_acquire) < need)
                std::this_thread::yield();
            for (int32_t i = start; i < end; ++i) {
                const double c = row[i];
                const auto differs = [&](double a, double b) { return std::abs(c - (a + b) / 2.0) > threshold; };
                if (differs(row[i - 1], row[i + 1]) && differs(above[i], below[i]) &&
                    differs(above[i - 1], below[i + 1]) && differs(above[i + 1], below[i - 1])) {
                    const double mean = (static_cast<double>(row[i - 1]) + row[i + 1] + above[i - 1] + above[i] +
                                         above[i + 1] + below[i - 1] + below[i] + below[i + 1]) /
                                        8.0;
                    if constexpr (std::is_same_v<Cell, float>)
                        row[i] = static_cast<float>(mean);
                    else
                        row[i] = static_cast<int16_t>(std::nearbyint(mean));
                    ++changed;
                }
            }
            finished[static_cast<size_t>(r)].store(end, std::memory_order_release);
        }
        finished[static_cast<size_t>(r)].store(columns, std::memory_order_release);
        counts[static_cast<size_t>(r)] = changed;
    });
    for (const int32_t c : counts) count += c;
}

template <class Cell>
void SpikeFile(const std::string& source, const std::string& target, float threshold, int32_t& count) {
    ReliefStatus = 0;
    count = 0;
    TMemoryRelief relief;
    if constexpr (std::is_same_v<Cell, float>)
        LoadReliefFloatRows(source, relief);
    else
        LoadReliefRaw(source, relief);
    if (ReliefStatus != 0 || !relief.HasRows() || relief.Header.Rows <= 4) return;
    RemoveSpikesInRaster(relief, threshold, count);
    SaveRelief(relief, target, false);
}

}  // namespace

void RemoveSpikesInRaster(TMemoryRelief& raster, float threshold, int32_t& count) {
    if (raster.IsFloat()) {
        RemoveSpikes<float>(raster, std::abs(threshold), count);
        return;
    }
    const double steps = std::abs(std::nearbyint(static_cast<double>(threshold) / raster.Header.ZStep));
    RemoveSpikes<int16_t>(raster, steps, count);
}

void RemoveReliefSpikes(const std::string& source, const std::string& target, int32_t& count, float threshold) {
    SpikeFile<int16_t>(source, target, threshold, count);
}

void RemoveFloatReliefSpikes(const std::string& source, const std::string& target, float threshold,
                             int32_t& count) {
    SpikeFile<float>(source, target, threshold, count);
}

// ---- Median ---------------------------------------------------------------------------------------

namespace {

template <class Cell>
Cell Median3(Cell a, Cell b, Cell c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

template <class Cell>
void MedianRaster(TMemoryRelief& raster, int32_t& count, bool showProgress) {
    count = 0;
    const int32_t rows = raster.Header.Rows, columns = raster.Header.Columns;
    if (rows < 5 || columns < 1) return;
    const std::vector<Cell>& in = Cells<Cell>(raster);
    std::vector<Cell> out(in);
    std::vector<int32_t> counts(static_cast<size_t>(rows), 0);
    ForEachRow(0, rows, showProgress, [&](int32_t r) {
        const Cell* row = in.data() + static_cast<size_t>(r) * columns;
        Cell* o = out.data() + static_cast<size_t>(r) * columns;
        int32_t changed = 0;
        if (r == 0 || r == rows - 1) {
            for (int32_t i = 1; i < columns - 1; ++i) {
                const Cell m = Median3(row[i - 1], row[i], row[i + 1]);
                if (m != row[i]) {
                    o[i] = m;
                    ++changed;
                }
            }
        } else {
            const Cell* above = row - columns;
            const Cell* below = row + columns;
            const int32_t ends[2] = {0, columns - 1};
            for (int e = 0; e < (columns > 1 ? 2 : 1); ++e) {
                const int32_t i = ends[e];
                const Cell m = Median3(above[i], row[i], below[i]);
                if (m != row[i]) {
                    o[i] = m;
                    ++changed;
                }
            }
            for (int32_t i = 1; i < columns - 1; ++i) {
                const Cell c = row[i];
                const Cell h = Median3(row[i - 1], c, row[i + 1]);
                if (h == c) continue;
                const Cell v = Median3(above[i], c, below[i]);
                if (v == c) continue;
                if constexpr (std::is_same_v<Cell, float>)
                    o[i] = (h + v) / 2.0f;
                else
                    o[i] = static_cast<int16_t>((static_cast<int32_t>(h) + v) / 2);
                ++changed;
            }
        }
        counts[static_cast<size_t>(r)] = changed;
    });
    Cells<Cell>(raster) = std::move(out);
    for (const int32_t c : counts) count += c;
}

template <class Cell>
void MedianFile(const std::string& source, const std::string& target, int32_t& count) {
    ReliefStatus = 0;
    count = 0;
    TMemoryRelief relief;
    if constexpr (std::is_same_v<Cell, float>)
        LoadReliefFloatRows(source, relief);
    else
        LoadReliefRaw(source, relief);
    if (ReliefStatus != 0 || !relief.HasRows()) return;
    MedianFilterRaster(relief, count, true);
    SaveRelief(relief, target, false);
}

}  // namespace

void MedianFilterRaster(TMemoryRelief& raster, int32_t& count, bool showProgress) {
    if (raster.IsFloat())
        MedianRaster<float>(raster, count, showProgress);
    else
        MedianRaster<int16_t>(raster, count, showProgress);
}

void MedianFilterRelief(const std::string& source, const std::string& target, int32_t& count) {
    MedianFile<int16_t>(source, target, count);
}

void MedianFilterFloatRelief(const std::string& source, const std::string& target, int32_t& count) {
    MedianFile<float>(source, target, count);
}

// ---- Ball -----------------------------------------------------------------------------------------

double BallCellHeight(double a, double c, double b, double d, double q) {
    const double m = (a + b) / 2.0, h = (b - a) / 2.0;
    const double k = q - (d * d + h * h);
    if (k <= 0) return m;
    const bool below = c <= m;
    const double s = below ? std::sqrt(k) : -std::sqrt(k);
    // The unit normal of the chord from (0, a) to (d, m), pointing up.
    const double length = std::sqrt(d * d + h * h);
    const double cx = d - s * h / length, cz = m + s * d / length;
    const double root = std::sqrt(std::max(0.0, q - (d - cx) * (d - cx)));
    const double arc = below ? cz - root : cz + root;
    if (below && c < arc) return arc;
    if (!below && c > arc) return arc;
    return c;
}

void RollBallOverRaster(TMemoryRelief& raster, float radius) {
    const TReliefHeader& h = raster.Header;
    const int32_t rows = h.Rows, columns = h.Columns;
    if (rows < 3 || columns < 3) return;
    const double d = h.CellSizeX;
    const double q = static_cast<double>(radius) * radius;
    const bool isFloat = raster.IsFloat();
    const double zStep = h.ZStep;
    const auto mm = [&](int32_t r, int32_t c, bool& empty) -> double {
        if (isFloat) {
            const float v = raster.FloatRow(r)[c];
            empty = IsEmpty(v);
            return v;
        }
        const int16_t v = raster.RawRow(r)[c];
        empty = IsEmpty(v);
        return v * zStep;
    };
    const auto store = [&](int32_t r, int32_t c, double v) {
        if (isFloat)
            raster.FloatRow(r)[c] = static_cast<float>(v);
        else
            raster.RawRow(r)[c] = static_cast<int16_t>(std::clamp(std::nearbyint(v / zStep), -32766.0, 32767.0));
    };
    const auto cell = [&](int32_t r, int32_t ca, int32_t ra, int32_t c, int32_t rb, int32_t cb) {
        bool e1 = false, e2 = false, e3 = false;
        const double a = mm(ra, ca, e1), v = mm(r, c, e2), b = mm(rb, cb, e3);
        if (e1 || e2 || e3) return;
        const double n = BallCellHeight(a, v, b, d, q);
        if (n != v) store(r, c, n);
    };
    for (int32_t r = 1; r < rows - 1; ++r) {
        for (int32_t c = 1; c < columns - 1; ++c) cell(r, c, r - 1, c, r + 1, c);
        for (int32_t c = 1; c < columns - 1; ++c) cell(r, c - 1, r, c, r, c + 1);
        for (int32_t c = columns - 2; c >= 1; --c) cell(r, c - 1, r, c, r, c + 1);
    }
}

namespace {

void BallFile(const std::string& source, const std::string& target, float radius, bool isFloat) {
    ReliefStatus = 0;
    TMemoryRelief relief;
    if (isFloat)
        LoadReliefFloatRows(source, relief);
    else
        LoadReliefRaw(source, relief);
    if (ReliefStatus != 0 || !relief.HasRows() || relief.Header.Rows <= 2) return;
    RollBallOverRaster(relief, radius);
    SaveRelief(relief, target, false);
}

}  // namespace

void RollBallOverRelief(const std::string& source, const std::string& target, float radius) {
    BallFile(source, target, radius, false);
}

void RollBallOverFloatRelief(const std::string& source, const std::string& target, float radius) {
    BallFile(source, target, radius, true);
}

// ---- Tool shape -----------------------------------------------------------------------------------

void SmoothFloatReliefWithTool(const std::string& source, const std::string& target, uint8_t offsetMode, bool ball,
                               float size) {
    ReliefStatus = 0;
    TReliefHeader header{};
    ReadReliefHeaderQuiet(source, header);
    if (ReliefStatus != 0) return;
    TExtentsPair box{};
    GetReliefHeaderBox(header, box);
    AddFloatReliefMargin(source, kToolSmoothFile, size, box.Min.Z, 'N');
    if (ReliefStatus > 0) return;
    const float tip = ball ? 0.0f : size, ballRadius = ball ? size : 0.0f;
    for (int pass = 0; pass < 2; ++pass) {
        OffsetFloatReliefViaRaw(kToolSmoothFile, kToolSmoothBackFile, offsetMode, tip, 0.0f, ballRadius, size);
        if (ReliefStatus > 0) return;
        TransformReliefFile(kToolSmoothBackFile, kToolSmoothFile, 3);
        if (ReliefStatus > 0) return;
    }
    TReliefHeader smoothed{};
    ReadReliefHeaderQuiet(kToolSmoothFile, smoothed);
    if (ReliefStatus > 0) return;
    TWorldRect rect{};
    rect.X1 = box.Min.X;
    rect.Y1 = box.Min.Y;
    rect.X2 = box.Max.X + smoothed.CellSizeX;
    rect.Y2 = box.Max.Y + smoothed.CellSizeY;
    TCellWindow w;
    GetBoxCellWindow(smoothed, rect, w);
    // With the shift flag the cut keeps its world place: without it the relief would move
    // by the width of the margin.
    CropFloat(kToolSmoothFile, target, w.Col0, w.Row0, w.Col1, w.Row1, false, true);
    if (ReliefStatus > 0) return;
    DeleteFileQuiet(kToolSmoothFile);
    DeleteFileQuiet(kToolSmoothBackFile);
}

}  // namespace zevo
