#include "relief/ToolShapeOffset.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <thread>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/HelperThreads.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefMemory.h"
#include "toolpath/ToolpathServices.h"
#include "platform/SystemInfo.h"

namespace zevo {

int32_t ToolOffsetThreads = 0;

void ResetToolShapeOffset() { ToolOffsetThreads = 0; }

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
// A 16-bit entry of this or more lies below every cell for every source: skipped.
constexpr int32_t kRawNeverAbove = 65535;
// A run of equal entries this wide on each side of a table row's centre is taken as one
// running maximum instead of entry by entry.
constexpr int32_t kMinRunHalf = 3;
// Rows a thread takes at a time; the calling thread polls Escape between its chunks.
constexpr int32_t kMaxChunkRows = 16;

// ---- Stage 1: the tool ----------------------------------------------------------------------

// The corner angle from the horizontal: 90 - FWi, capped by arcsin(q) when the cutting
// radius ends inside the corner (q = (SnR - FrS) / FrK below 1).
double CornerAngle(const TToolShape& tool) {
    double a = (90.0 - tool.FWi) * kDegree;
    const double q = (static_cast<double>(tool.SnR) - tool.FrS) / tool.FrK;
    if (q < 1.0) a = std::min(a, std::asin(std::max(0.0, q)));
    return a;
}

}  // namespace

bool IsToolShapeValid(const TToolShape& tool) {
    for (const float v : {tool.FrS, tool.FWi, tool.FrK, tool.SnR})
        if (!std::isfinite(v) || v < 0.0f) return false;
    return tool.FWi <= 90.0f;
}

double ToolHeightAtRadius(double rho, const TToolShape& tool) {
    if (rho <= tool.FrS) return 0.0;
    if (rho > tool.SnR) return -1.0;
    const double d = rho - tool.FrS;
    if (tool.FrK <= 0.0f) return tool.FWi != 0.0f ? d / std::tan(tool.FWi * kDegree) : 0.0;
    const double a = CornerAngle(tool);
    const double r = tool.FrK;
    if (d > r * std::sin(a)) {
        // A tool without flank has a vertical wall beyond its corner: nothing there
        // touches the relief before the corner does.
        if (tool.FWi == 0.0f) return -1.0;
        return std::max(0.0, r + std::tan(a) * d - r / std::cos(a));
    }
    return std::max(0.0, r - std::sqrt(std::max(0.0, r * r - d * d)));
}

float ToolRadiusAtDepth(const TToolShape& tool, float span) {
    const double depth = std::max(0.0f, span);
    double r = tool.FrS;
    double hk = 0.0;
    if (tool.FrK > 0.0f) {
        const double k = tool.FrK;
        const double a = CornerAngle(tool);
        hk = (1.0 - std::cos(a)) * k;
        if (hk > depth) {
            r = tool.FrS + std::sqrt(std::max(0.0, k * k - (k - depth) * (k - depth)));
            return static_cast<float>(std::min(r, static_cast<double>(tool.SnR)));
        }
        r = tool.FrS + k * std::sin(a);
    }
    if (tool.FWi > 0.0f) r += std::tan(tool.FWi * kDegree) * (depth - hk);
    return static_cast<float>(std::min(r, static_cast<double>(tool.SnR)));
}

int32_t SplitPassCount(const TToolShape& tool, float cellX) {
    if (tool.FrS != 0.0f || tool.FWi != 0.0f || !(cellX > 0.0f)) return 1;
    const float p = std::nearbyint(tool.FrK / cellX / kSplitCellsPerPass);
    if (!(p >= 1.0f)) return 1;
    return p >= static_cast<float>(kMaxSplitPasses) ? kMaxSplitPasses : static_cast<int32_t>(p);
}

// ---- Stage 2: the table ---------------------------------------------------------------------------

namespace {

// trunc(2 SnR / cell), one more when even, at most 2 x count - 1.
int32_t TableSize(float snr, float cell, int32_t count) {
    const int32_t limit = std::max(1, 2 * count - 1);
    if (!(cell > 0.0f)) return 1;
    const float q = std::trunc(2.0f * snr / cell);
    int32_t n = !(q < static_cast<float>(limit)) ? limit : static_cast<int32_t>(std::max(0.0f, q));
    if (n % 2 == 0) ++n;
    return std::min(n, limit);
}

// Read between cells, k steps a cell: at least every offset of the cells' table, and the
// fine offsets up to trunc(2 SnR k / cell), within the fine raster (k (count - 1) + 1).
int32_t FineTableSize(float snr, float cell, int32_t count, int32_t k) {
    const int32_t atCells = k * (TableSize(snr, cell, count) - 1) + 1;
    const int32_t limit = std::max(1, 2 * (k * (std::max(count, 1) - 1) + 1) - 1);
    if (!(cell > 0.0f)) return atCells;
    const double q = std::trunc(2.0 * snr * k / cell);
    int32_t n = !(q < static_cast<double>(limit)) ? limit : static_cast<int32_t>(std::max(0.0, q));
    if (n % 2 == 0) ++n;
    return std::max(std::min(n, limit), atCells);
}

}  // namespace

void BuildToolHeightTable(TToolHeightTable& table, const TToolShape& tool, float cellX, float cellY, float zStep,
                          int32_t rows, int32_t columns, int32_t subCells) {
    const int32_t k = std::max(subCells, 1);
    table.Nx = k == 1 ? TableSize(tool.SnR, cellX, columns) : FineTableSize(tool.SnR, cellX, columns, k);
    table.Ny = k == 1 ? TableSize(tool.SnR, cellY, rows) : FineTableSize(tool.SnR, cellY, rows, k);
    const size_t count = static_cast<size_t>(table.Nx) * table.Ny;
    const bool raw = zStep > 0.0f;
    table.Raw.assign(raw ? count : 0, kOutsideRaw);
    table.Mm.assign(raw ? 0 : count, kOutsideMm);
    // Fine distances from the cells' own size, so that the offsets at multiples of k are
    // exactly those of the cells' table.
    for (int32_t j = 0; j < table.Ny; ++j)
        for (int32_t i = 0; i < table.Nx; ++i) {
            const double dx = static_cast<double>(i - table.Cx()) * cellX / k;
            const double dy = static_cast<double>(j - table.Cy()) * cellY / k;
            const double h = (i == table.Cx() && j == table.Cy()) ? 0.0 : ToolHeightAtRadius(std::sqrt(dx * dx + dy * dy), tool);
            if (h < 0.0) continue;
            const size_t at = static_cast<size_t>(j) * table.Nx + i;
            if (raw)
                table.Raw[at] = static_cast<int32_t>(
                    std::min(std::nearbyint(h / zStep), static_cast<double>(kOutsideRaw - 1)));
            else
                table.Mm[at] = static_cast<float>(h);
        }
}

// ---- Stage 3: the sweeps ---------------------------------------------------------------------------

namespace {

template <class Cell>
struct TCellKind;

template <>
struct TCellKind<int16_t> {
    using Entry = int32_t;
    static constexpr int16_t kLowest = -32768;
    static bool Usable(int32_t t) { return t < kRawNeverAbove; }
    static int32_t EntryAt(const TToolHeightTable& table, int32_t dr, int32_t dc) { return table.RawAt(dr, dc); }
    static bool Inside(int32_t t) { return t != kOutsideRaw; }
    // d[j] = max(d[j], max(a[j], b[j]) - t) for j in [0, n) (b may be a), exact in
    // effect: a difference below -32768 is below every cell of d and changes nothing.
    static void Accumulate(int16_t* d, const int16_t* a, const int16_t* b, int32_t n, int32_t t) {
        int32_t j = 0;
#if defined(__SSE2__)
        const int32_t t1 = std::min(t, 32767);
        const int32_t t2 = t - t1;
        const __m128i v1 = _mm_set1_epi16(static_cast<int16_t>(t1));
        const __m128i v2 = _mm_set1_epi16(static_cast<int16_t>(t2));
        for (; j + 8 <= n; j += 8) {
            __m128i x = _mm_max_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + j)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + j)));
            x = _mm_subs_epi16(x, v1);
            if (t2 != 0) x = _mm_subs_epi16(x, v2);
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), _mm_max_epi16(y, x));
        }
#endif
        for (; j < n; ++j) {
            const int32_t c = static_cast<int32_t>(std::max(a[j], b[j])) - t;
            if (c > d[j]) d[j] = static_cast<int16_t>(c);
        }
    }
    static int16_t Max(int16_t a, int16_t b) { return a > b ? a : b; }
};

template <>
struct TCellKind<float> {
    using Entry = float;
    static constexpr float kLowest = -std::numeric_limits<float>::infinity();
    static bool Usable(float) { return true; }
    static float EntryAt(const TToolHeightTable& table, int32_t dr, int32_t dc) { return table.MmAt(dr, dc); }
    static bool Inside(float t) { return t != kOutsideMm; }
    static void Accumulate(float* d, const float* a, const float* b, int32_t n, float t) {
        int32_t j = 0;
#if defined(__SSE2__)
        const __m128 v = _mm_set1_ps(t);
        for (; j + 4 <= n; j += 4) {
            const __m128 x = _mm_sub_ps(_mm_max_ps(_mm_loadu_ps(a + j), _mm_loadu_ps(b + j)), v);
            _mm_storeu_ps(d + j, _mm_max_ps(_mm_loadu_ps(d + j), x));
        }
#endif
        for (; j < n; ++j) {
            const float c = Max(a[j], b[j]) - t;
            d[j] = d[j] > c ? d[j] : c;
        }
    }
    static float Max(float a, float b) { return a > b ? a : b; }
};

// The offsets of the two source rows i - Dr and i + Dr (Dr >= 0) that destination row i
// compares, the table being symmetric in both directions: a run of equal entries over the
// columns -RunHalf .. RunHalf (none when RunHalf is 0), and single column offsets Dc >= 0,
// each standing for the columns -Dc and +Dc.
template <class Cell>
struct TRowGroup {
    using Entry = typename TCellKind<Cell>::Entry;
    int32_t Dr = 0;
    int32_t RunHalf = 0;
    Entry RunEntry{};
    std::vector<std::pair<int32_t, Entry>> Columns;
};

template <class Cell>
using TGroups = std::vector<TRowGroup<Cell>>;

// Collects offsets of the first quadrant (dr, dc >= 0) into groups by row offset; entries
// outside the tool or never above a cell are dropped, and so is the cell itself.
template <class Cell>
class TGroupBuilder {
public:
    using Kind = TCellKind<Cell>;
    using Entry = typename Kind::Entry;
    explicit TGroupBuilder(const TToolHeightTable& table) : table_(table) {}
    void Add(int32_t dr, int32_t dc) {
        if (dr == 0 && dc == 0) return;
        const Entry t = Kind::EntryAt(table_, dr, dc);
        if (!Kind::Inside(t) || !Kind::Usable(t)) return;
        TRowGroup<Cell>& g = groups_[dr];
        g.Dr = dr;
        g.Columns.emplace_back(dc, t);
    }
    // Every entry of the table row, with the run of equal entries around its centre taken
    // as a running maximum when it is wide enough.
    void AddWholeRow(int32_t dr) {
        const int32_t cx = table_.Cx();
        const Entry centre = Kind::EntryAt(table_, dr, 0);
        int32_t half = 0;
        if (Kind::Inside(centre) && Kind::Usable(centre))
            while (half < cx && Kind::EntryAt(table_, dr, half + 1) == centre) ++half;
        if (half < kMinRunHalf) half = 0;
        for (int32_t dc = half == 0 ? 0 : half + 1; dc <= cx; ++dc) Add(dr, dc);
        if (half > 0) {
            TRowGroup<Cell>& g = groups_[dr];
            g.Dr = dr;
            g.RunHalf = half;
            g.RunEntry = centre;
        }
    }
    TGroups<Cell> Take() {
        TGroups<Cell> out;
        for (auto& [dr, g] : groups_) out.push_back(std::move(g));
        return out;
    }

private:
    const TToolHeightTable& table_;
    std::map<int32_t, TRowGroup<Cell>> groups_;
};

// Mode 0 and 1: n steps along the longer half-axis, the other scaled to it.
template <class Cell>
TGroups<Cell> CrossGroups(const TToolHeightTable& table, bool star) {
    TGroupBuilder<Cell> b(table);
    const int32_t cx = table.Cx(), cy = table.Cy();
    const int32_t n = table.Nx >= table.Ny ? cx : cy;
    if (n > 0) {
        const float ratioX = static_cast<float>(cx) / static_cast<float>(n);
        const float ratioY = static_cast<float>(cy) / static_cast<float>(n);
        for (int32_t k = 1; k <= n; ++k) {
            const int32_t dc = static_cast<int32_t>(std::nearbyint(static_cast<float>(k) * ratioX));
            const int32_t dr = static_cast<int32_t>(std::nearbyint(static_cast<float>(k) * ratioY));
            b.Add(0, dc), b.Add(dr, 0);
            if (star) b.Add(dr, dc);
        }
    }
    return b.Take();
}

template <class Cell>
TGroups<Cell> FullGroups(const TToolHeightTable& table) {
    TGroupBuilder<Cell> b(table);
    for (int32_t dr = 0; dr <= table.Cy(); ++dr) b.AddWholeRow(dr);
    return b.Take();
}

// The separable footprint in two sweeps: down the columns with entry(K, 0), then along
// the rows with entry(0, L).
template <class Cell>
TGroups<Cell> ColumnGroups(const TToolHeightTable& table) {
    TGroupBuilder<Cell> b(table);
    for (int32_t k = 1; k <= table.Cy(); ++k) b.Add(k, 0);
    return b.Take();
}

template <class Cell>
TGroups<Cell> RowGroups(const TToolHeightTable& table) {
    TGroupBuilder<Cell> b(table);
    b.AddWholeRow(0);
    return b.Take();
}

// Work space of one thread: the larger of the two source rows, padded with the lowest
// value by the widest column offset on each side, and the running maximum's buffers;
// between cells also the two interpolated source rows and the destination row.
template <class Cell>
struct TScratch {
    int32_t Pad = 0;
    std::vector<Cell> Pair, Padded, Prefix, Suffix, Window, RowA, RowB, Out;
    void Size(int32_t columns, int32_t pad, int32_t maxHalf, bool between) {
        Pad = pad;
        Pair.assign(static_cast<size_t>(columns) + 2 * static_cast<size_t>(pad), TCellKind<Cell>::kLowest);
        const size_t n = static_cast<size_t>(columns) + 2 * static_cast<size_t>(maxHalf);
        Padded.resize(n);
        Prefix.resize(n);
        Suffix.resize(n);
        Window.resize(static_cast<size_t>(columns));
        if (between) {
            RowA.resize(static_cast<size_t>(columns));
            RowB.resize(static_cast<size_t>(columns));
            Out.resize(static_cast<size_t>(columns));
        }
    }
};

// The rows a sweep reads: the raster itself (K 1) or the raster read between its cells,
// K - 1 points between two neighbours along the rows and the columns, each the bilinear
// blend of the four cells around it. Fine row r and column c lie at r / K and c / K of a
// cell; the fine grid holds every cell of the raster at the multiples of K.
template <class Cell>
struct TRowSource {
    const Cell* const* Cells;
    int32_t Rows, Columns, K;
    int32_t FineRows() const { return K * (Rows - 1) + 1; }
    int32_t FineColumns() const { return K * (Columns - 1) + 1; }
    const Cell* Row(int32_t r, Cell* buffer) const {
        if (K == 1) return Cells[r];
        const int32_t m = r / K, f = r % K;
        const Cell* a = Cells[m];
        const Cell* b = f == 0 ? a : Cells[m + 1];
        for (int32_t n = 0; n < Columns; ++n) {
            const bool last = n + 1 == Columns;
            const Cell* corners[4] = {a + n, a + (last ? n : n + 1), b + n, b + (last ? n : n + 1)};
            for (int32_t g = 0; g < (last ? 1 : K); ++g)
                buffer[static_cast<size_t>(n) * K + g] = Blend(corners, f, g);
        }
        return buffer;
    }

private:
    // The corners weighted (K - f)(K - g), (K - f) g, f (K - g), f g; weights of 0 are left
    // out, so a corner never reached adds nothing. 16-bit cells are rounded half up.
    Cell Blend(const Cell* const (&c)[4], int32_t f, int32_t g) const {
        const int32_t w[4] = {(K - f) * (K - g), (K - f) * g, f * (K - g), f * g};
        if constexpr (std::is_same_v<Cell, int16_t>) {
            int32_t sum = 0;
            for (int i = 0; i < 4; ++i) sum += w[i] * *c[i];
            const int32_t kk = K * K;
            const int32_t shifted = sum + kk / 2;
            return static_cast<Cell>(shifted >= 0 ? shifted / kk : -((-shifted + kk - 1) / kk));
        } else {
            float sum = 0.0f;
            for (int i = 0; i < 4; ++i)
                if (w[i] != 0) sum += static_cast<float>(w[i]) * *c[i];
            return sum / static_cast<float>(K * K);
        }
    }
};

// Window[j] = the largest of row[j - half .. j + half] inside the row (van Herk/Gil-Werman
// over the row padded with the lowest value on both sides).
template <class Cell>
void RunningMaximum(const Cell* row, int32_t columns, int32_t half, TScratch<Cell>& s) {
    using Kind = TCellKind<Cell>;
    const int32_t w = 2 * half + 1;
    const int32_t n = columns + 2 * half;
    Cell* p = s.Padded.data();
    std::fill(p, p + half, Kind::kLowest);
    std::copy(row, row + columns, p + half);
    std::fill(p + half + columns, p + n, Kind::kLowest);
    Cell* g = s.Prefix.data();
    Cell* h = s.Suffix.data();
    for (int32_t i = 0; i < n; ++i) g[i] = (i % w == 0) ? p[i] : Kind::Max(g[i - 1], p[i]);
    for (int32_t i = n - 1; i >= 0; --i) h[i] = (i % w == w - 1 || i == n - 1) ? p[i] : Kind::Max(h[i + 1], p[i]);
    for (int32_t j = 0; j < columns; ++j) s.Window[static_cast<size_t>(j)] = Kind::Max(h[j], g[j + w - 1]);
}

// Destination row i: a copy of source row i, then every group: the larger of its two
// source rows (only those inside the raster), compared at the column offsets -Dc and +Dc
// at once; the padding stands for the columns beyond the raster. Read between cells, the
// rows and offsets are those of the fine grid and every K-th column is kept.
template <class Cell>
void OffsetRow(const TRowSource<Cell>& source, Cell* const* destination, const TGroups<Cell>& groups, int32_t i,
               TScratch<Cell>& scratch) {
    using Kind = TCellKind<Cell>;
    const int32_t rows = source.FineRows(), columns = source.FineColumns(), k = source.K;
    const int32_t fi = i * k;
    Cell* d = k == 1 ? destination[i] : scratch.Out.data();
    std::memcpy(d, source.Row(fi, scratch.RowA.data()), sizeof(Cell) * static_cast<size_t>(columns));
    Cell* pair = scratch.Pair.data() + scratch.Pad;
    for (const TRowGroup<Cell>& g : groups) {
        const bool up = fi - g.Dr >= 0, down = fi + g.Dr < rows;
        if (!up && !down) continue;
        const int32_t ra = up ? fi - g.Dr : fi + g.Dr, rb = down ? fi + g.Dr : fi - g.Dr;
        const Cell* a = source.Row(ra, scratch.RowA.data());
        if (ra == rb)
            std::memcpy(pair, a, sizeof(Cell) * static_cast<size_t>(columns));
        else {
            const Cell* b = source.Row(rb, scratch.RowB.data());
            for (int32_t j = 0; j < columns; ++j) pair[j] = Kind::Max(a[j], b[j]);
        }
        if (g.RunHalf > 0) {
            RunningMaximum(pair, columns, g.RunHalf, scratch);
            Kind::Accumulate(d, scratch.Window.data(), scratch.Window.data(), columns, g.RunEntry);
        }
        for (const auto& [dc, t] : g.Columns) Kind::Accumulate(d, pair - dc, pair + dc, columns, t);
    }
    if (k > 1)
        for (int32_t j = 0; j < source.Columns; ++j) destination[i][j] = d[static_cast<size_t>(j) * k];
}

int32_t ThreadCount(int32_t rows) {
    int32_t n = ToolOffsetThreads > 0 ? ToolOffsetThreads : static_cast<int32_t>(platform::UsableCpuCount());
    return std::clamp(n, 1, std::max(1, rows));
}

// The rows of one sweep over all threads. The calling thread works too and, between its
// chunks, moves the progress bar to progressBase + rows done and polls Escape. False
// when Escape stopped the sweep.
template <class Cell>
bool SweepRows(const TRowSource<Cell>& source, Cell* const* destination, const TGroups<Cell>& groups,
               int32_t progressBase) {
    const int32_t rows = source.Rows;
    int32_t maxHalf = 0, pad = 0;
    for (const TRowGroup<Cell>& g : groups) {
        maxHalf = std::max(maxHalf, g.RunHalf);
        for (const auto& column : g.Columns) pad = std::max(pad, column.first);
    }
    const int32_t threads = ThreadCount(rows);
    std::vector<TScratch<Cell>> scratch(static_cast<size_t>(threads));
    for (TScratch<Cell>& s : scratch) s.Size(source.FineColumns(), pad, maxHalf, source.K > 1);
    const int32_t chunk = std::clamp(rows / (threads * 8), 1, kMaxChunkRows);

    std::atomic<int32_t> next{0}, done{0};
    std::atomic<bool> stop{false};
    auto takeChunk = [&](TScratch<Cell>& s) {
        const int32_t first = next.fetch_add(chunk);
        if (first >= rows) return false;
        const int32_t last = std::min(rows, first + chunk);
        for (int32_t i = first; i < last; ++i) OffsetRow(source, destination, groups, i, s);
        done.fetch_add(last - first);
        return true;
    };
    HelperThreads pool = StartHelperThreads(threads, [&](long long t) {
        while (!stop.load(std::memory_order_relaxed) && takeChunk(scratch[static_cast<size_t>(t)])) {
        }
    });
    bool cancelled = false;
    while (true) {
        if (ReliefEscPressed()) {
            cancelled = true;
            stop = true;
            break;
        }
        if (!takeChunk(scratch[0])) break;
        ReliefProgressStep(progressBase + done.load());
    }
    JoinHelperThreads(pool);
    if (!cancelled) ReliefProgressStep(progressBase + rows);
    return !cancelled;
}

// The row table of a block of rows x columns cells.
template <class Cell>
std::vector<Cell*> RowTableOf(std::vector<Cell>& cells, int32_t rows, int32_t columns) {
    std::vector<Cell*> table(static_cast<size_t>(rows));
    for (int32_t r = 0; r < rows; ++r) table[static_cast<size_t>(r)] = cells.data() + static_cast<size_t>(r) * columns;
    return table;
}

template <class Cell>
bool OffsetRaster(const TRowSource<Cell>& source, Cell* const* destination, const TToolHeightTable& table,
                  uint8_t mode, bool separable, int32_t progressBase) {
    const int32_t rows = source.Rows, columns = source.Columns;
    if (rows <= 0 || columns <= 0) return true;
    switch (mode) {
        case kOffsetCross:
        case kOffsetStar:
            return SweepRows(source, destination, CrossGroups<Cell>(table, mode == kOffsetStar), progressBase);
        default:
            break;
    }
    if (!separable) return SweepRows(source, destination, FullGroups<Cell>(table), progressBase);
    // Down the columns into a raster of its own, then along its rows (never between cells).
    std::vector<Cell> cells(static_cast<size_t>(rows) * columns);
    const std::vector<Cell*> between = RowTableOf(cells, rows, columns);
    if (!SweepRows(source, between.data(), ColumnGroups<Cell>(table), progressBase)) return false;
    return SweepRows<Cell>({between.data(), rows, columns, 1}, destination, RowGroups<Cell>(table), progressBase);
}

// A raster of the same size for the passes between source and destination.
template <class Cell>
struct TSpareRaster {
    std::vector<Cell> Cells;
    std::vector<Cell*> Rows;
    TSpareRaster(int32_t rows, int32_t columns)
        : Cells(static_cast<size_t>(rows) * columns, Cell{}), Rows(RowTableOf(Cells, rows, columns)) {}
};

// The passes of one offset: pass k reads the result of pass k - 1 (the first the source)
// and they alternate between destination and spare so that the last writes the destination.
template <class Cell>
int16_t RunPasses(const TReliefHeader& header, const Cell* const* source, Cell* const* destination, uint8_t mode,
                  TToolShape& tool, bool converted, float span, float zStep, int32_t subCells) {
    mode &= kOffsetModeMask;
    if (mode > kOffsetSeparable || !IsToolShapeValid(tool)) return kReliefStatusBadMode;
    if (zStep != 0.0f && !(zStep > 0.0f && std::isfinite(zStep))) return kReliefStatusBadMode;
    const int32_t rows = header.Rows, columns = header.Columns;
    const int32_t passes = converted ? 1 : SplitPassCount(tool, header.CellSizeX);
    if (passes > 1) tool.FrK /= static_cast<float>(passes);
    tool.SnR = std::min(tool.SnR, ToolRadiusAtDepth(tool, span));
    const bool separable = converted && mode == kOffsetSeparable;
    const int32_t k = separable ? 1 : std::clamp(subCells, 1, kMaxSubCells);
    try {
        TToolHeightTable table;
        BuildToolHeightTable(table, tool, header.CellSizeX, header.CellSizeY, zStep, rows, columns, k);
        std::unique_ptr<TSpareRaster<Cell>> spare;
        if (passes > 1) spare = std::make_unique<TSpareRaster<Cell>>(rows, columns);
        ReliefProgressStart(passes * rows);
        const Cell* const* from = source;
        for (int32_t pass = 1; pass <= passes; ++pass) {
            Cell* const* to = (passes - pass) % 2 == 0 ? destination : spare->Rows.data();
            if (!OffsetRaster<Cell>({from, rows, columns, k}, to, table, mode, separable,
                                    (pass - 1) * rows))
                return kReliefStatusStopped;
            from = to;
        }
    } catch (const std::bad_alloc&) {
        return kReliefStatusRowMemory;
    }
    return 0;
}

}  // namespace

int16_t OffsetRawRelief(const TReliefHeader& header, const int16_t* const* source, int16_t* const* destination,
                        uint8_t mode, TToolShape& tool, bool converted, int32_t subCells) {
    const float span = static_cast<float>(static_cast<int32_t>(header.MaxRaw) - header.MinRaw) * header.ZStep;
    if (!(header.ZStep > 0.0f)) return kReliefStatusBadMode;
    return RunPasses(header, source, destination, mode, tool, converted, span, header.ZStep, subCells);
}

int16_t OffsetFloatRelief(const TReliefHeader& header, const float* const* source, float* const* destination,
                          uint8_t mode, TToolShape& tool, int32_t subCells) {
    const float span = header.MaxHeight - header.MinHeight;
    return RunPasses(header, source, destination, mode, tool, false, std::isfinite(span) ? span : 0.0f, 0.0f,
                     subCells);
}

// ---- Stage 4: files ------------------------------------------------------------------------------------

namespace {

// The result's header: the source's with Format 255 and the tool as title; the 16-bit
// results also get the height range of their raw range (without OriginZ).
void SetResultHeader(TReliefHeader& h, const TToolShape& asGiven, float effectiveSnR, bool raw) {
    h.Format = kOffsetResultFormat;
    SetToolOffsetTitle(h, asGiven.FrS, asGiven.FWi, asGiven.FrK, effectiveSnR);
    if (raw) {
        h.MinHeight = static_cast<float>(h.MinRaw) * h.ZStep;
        h.MaxHeight = static_cast<float>(h.MaxRaw) * h.ZStep;
    }
}

// A loaded source without its rows counts as unreadable.
bool SourceLoaded(const TMemoryRelief& relief) {
    if (ReliefStatus != 0) return false;
    if (!relief.HasRows()) ReliefStatus = kReliefStatusBlock;
    return ReliefStatus == 0;
}

void Saved(bool complete) {
    if (!complete && ReliefStatus == 0) ReliefStatus = kReliefStatusBlock;
}

// The 16-bit and the converted path; asFloat writes the converted result as a float relief.
void OffsetRawFile(const std::string& source, const std::string& destination, uint8_t mode, const TToolShape& given,
                   bool converted, bool asFloat, int32_t subCells) {
    TMemoryRelief relief;
    if (converted)
        LoadFloatReliefAsRaw(source, relief);
    else
        LoadReliefRaw(source, relief);
    if (!SourceLoaded(relief)) return;
    TMemoryRelief result;
    result.Header = relief.Header;
    TToolShape tool = given;
    try {
        const int32_t rows = relief.Header.Rows, columns = relief.Header.Columns;
        result.Raw.resize(relief.Raw.size());
        const std::vector<int16_t*> from = RowTableOf(relief.Raw, rows, columns);
        const std::vector<int16_t*> to = RowTableOf(result.Raw, rows, columns);
        ReliefStatus = OffsetRawRelief(relief.Header, from.data(), to.data(), mode, tool, converted, subCells);
    } catch (const std::bad_alloc&) {
        ReliefStatus = kReliefStatusRowMemory;
    }
    if (ReliefStatus != 0) return;
    relief = TMemoryRelief{};
    SetResultHeader(result.Header, given, tool.SnR, true);
    Saved(asFloat ? SaveRawReliefAsFloat(result, destination, false) : SaveReliefRaw(result, destination, false));
}

void OffsetFloatFile(const std::string& source, const std::string& destination, uint8_t mode, const TToolShape& given,
                     int32_t subCells) {
    TMemoryRelief relief;
    LoadReliefFloatRows(source, relief);
    if (!SourceLoaded(relief)) return;
    // A cell that is not a number has no height: it is taken as empty.
    for (float& h : relief.Heights)
        if (std::isnan(h)) h = kFloatReliefEmpty;
    TMemoryRelief result;
    result.Header = relief.Header;
    TToolShape tool = given;
    try {
        const int32_t rows = relief.Header.Rows, columns = relief.Header.Columns;
        result.Heights.resize(relief.Heights.size());
        const std::vector<float*> from = RowTableOf(relief.Heights, rows, columns);
        const std::vector<float*> to = RowTableOf(result.Heights, rows, columns);
        ReliefStatus = OffsetFloatRelief(relief.Header, from.data(), to.data(), mode, tool, subCells);
    } catch (const std::bad_alloc&) {
        ReliefStatus = kReliefStatusRowMemory;
    }
    if (ReliefStatus != 0) return;
    relief = TMemoryRelief{};
    SetResultHeader(result.Header, given, tool.SnR, false);
    Saved(SaveReliefFloat(result, destination, false));
}

// ReliefStatus := 0; 1105 and false for a mode outside 0..3 or a bad tool.
bool StartOffset(uint8_t mode, const TToolShape& tool) {
    ReliefStatus = 0;
    if ((mode & kOffsetModeMask) > kOffsetSeparable || !IsToolShapeValid(tool)) ReliefStatus = kReliefStatusBadMode;
    return ReliefStatus == 0;
}

}  // namespace

void OffsetReliefByTool(const std::string& source, const std::string& destination, uint8_t mode, float FrS,
                        float FWi, float FrK, float SnR, int32_t subCells) {
    const TToolShape tool{FrS, FWi, FrK, SnR};
    if (!StartOffset(mode, tool)) return;
    const uint8_t kind = mode & kOffsetModeMask;
    if (mode & kOffsetFloatPath) {
        OffsetFloatFile(source, destination, kind, tool, subCells);
        return;
    }
    const bool floatSource = IsFloatReliefFile(source);
    ReliefStatus = 0;  // a missing source is reported by its loader
    OffsetRawFile(source, destination, kind, tool, floatSource, false, subCells);
}

void OffsetFloatReliefViaRaw(const std::string& source, const std::string& destination, uint8_t mode, float FrS,
                             float FWi, float FrK, float SnR) {
    const TToolShape tool{FrS, FWi, FrK, SnR};
    if (!StartOffset(mode, tool)) return;
    OffsetRawFile(source, destination, mode & kOffsetModeMask, tool, true, true, 1);
}

// ---- Stage 5: results --------------------------------------------------------------------------------

uint8_t TakeReliefOpResult() {
    const int16_t status = ReliefStatus;
    ReliefStatus = 0;
    switch (status) {
        case 0: return 0;
        case kReliefStatusBlock: return 1;
        case kReliefStatusBadMode: return 3;
        default: return 4;
    }
}

void ShowReliefOpError(uint8_t result) {
    if (result == 1) ShowErrorMessage(kMsgReliefOpRead);
    else if (result == 2 || result == 3) ShowErrorMessage(kMsgReliefOpFailed);
}

std::string FormatOffsetTitleValue(int decimals, float value) {
    std::string text = FixedPointText(value, 10, decimals);
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

void SetToolOffsetTitle(TReliefHeader& header, float FrS, float FWi, float FrK, float SnR) {
    const std::string title = "WZ: FrS=" + FormatOffsetTitleValue(2, FrS) + "mm" + " FrK=" +
                              FormatOffsetTitleValue(2, FrK) + "mm" + " FWi=" + FormatOffsetTitleValue(2, FWi) +
                              "\xF8" + " Snr=" + FormatOffsetTitleValue(2, SnR) + "mm";
    header.Title = title.substr(0, 63);
}

}  // namespace zevo
