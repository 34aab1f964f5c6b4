/*
 * Smooths relief rasters by weighted means of neighbouring cells, either with one fixed kernel for
 * the whole raster or with a radius that a mask raster sets cell by cell. The tool functions build
 * the raster or mask from contours or paths, smooth it and hand it to CloseFloatReliefWork with
 * the merge mode. Both kernels run through ForEachRow, which spreads rows over threads and watches
 * for Esc. Results go to a separate buffer and are swapped in at the end, so a stopped run leaves
 * its raster unchanged and reports through ReliefStatus (float cells) or CalcErrorCode (16-bit
 * cells).
 */
#include "reliefmodel/MaskSmoothing.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/WorkFiles.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/NewRelief.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/ContourDistanceRelief.h"
#include "reliefmodel/ProfileStamping.h"
#include "reliefmodel/ProfileTables.h"
#include "toolpath/ToolpathServices.h"
#include "platform/SystemInfo.h"

namespace zevo {

// 0 means as many threads as there are usable processors; a higher value sets the number.
// ThreadsToUse lowers either for small rasters.
int32_t SmoothThreadCount = 0;

void ResetMaskSmoothing() { SmoothThreadCount = 0; }

namespace {

constexpr float kFloatEmpty = -9999.999f;
constexpr int32_t kMaxKernel = 1000;
// Table steps of the mask kernel's radius: trunc(100 / sqrt 2) x 100, so that its corners
// stay within the table's 10,000 heights.
constexpr double kMaskScale = 7000.0;
// Rows handed out to the threads at a time; Esc and progress come between batches.
constexpr int32_t kRowBatch = 32;

// The negated comparison counts NaN as empty too, along with everything from -9999.999 down.
bool IsEmptyF(float v) { return !(v > kFloatEmpty); }

int32_t ThreadsToUse(int32_t rows) {
    int32_t t = SmoothThreadCount > 0 ? SmoothThreadCount : static_cast<int32_t>(platform::UsableCpuCount());
    // At least four rows per thread: 10 rows use two threads at most. The inner max keeps the
    // upper bound at 1 for fewer than 4 rows, as std::clamp needs a bound not below the lower one.
    return std::clamp(t, 1, std::max(1, rows / 4));
}

// Runs rowFn(r) for r = 0 .. rows - 1 on the threads, batch by batch; progress and Esc on
// the calling thread after each batch. False when Esc stopped it.
bool ForEachRow(int32_t rows, const std::function<void(int32_t)>& rowFn) {
    const int32_t threads = ThreadsToUse(rows);
    const int32_t batch = kRowBatch * threads;
    ReliefProgressStart(rows);
    for (int32_t first = 0; first < rows; first += batch) {
        const int32_t last = std::min(rows, first + batch);
        if (threads == 1) {
            for (int32_t r = first; r < last; ++r) rowFn(r);
        } else {
            std::vector<std::thread> pool;
            pool.reserve(static_cast<size_t>(threads));
            for (int32_t t = 0; t < threads; ++t)
                pool.emplace_back([&, t] {
                    // Thread t takes every threads-th row from first + t, so no row is handled
                    // twice and rowFn can write its own output row without a lock. What rowFn
                    // shares between rows must be read-only.
                    for (int32_t r = first + t; r < last; r += threads) rowFn(r);
                });
            for (auto& th : pool) th.join();
        }
        ReliefProgressStep(last);
        // Esc is not asked after the last batch: by then the result is complete. On false the rows
        // of the batches done so far are filled and the others are not, so the caller has to drop
        // the output.
        if (last < rows && ReliefEscPressed()) return false;
    }
    return true;
}

// The fixed smoothing on planes of values (empty cells 0) and presence (1 or 0): each
// output row is the correlation of its neighbouring rows with the weights, column offsets
// added as whole rows at a time, in one fixed order of (di, dj).
struct FixedSmoother {
    // n counts the cells from the centre outwards, the centre included, so n = 3 covers 5 x 5
    // cells. w holds one quadrant of n x n weights, looked up by the absolute offsets; it is not
    // owned and must stay alive while Row is called.
    int32_t rows = 0, cols = 0, n = 1;
    const std::vector<float>* w = nullptr;
    std::vector<float> values, present;

    // sum and total of row r into the two scratch rows.
    void Row(int32_t r, std::vector<float>& sum, std::vector<float>& total) const {
        std::fill(sum.begin(), sum.end(), 0.0f);
        std::fill(total.begin(), total.end(), 0.0f);
        const int32_t r0 = std::max(0, r - n + 1), r1 = std::min(rows - 1, r + n - 1);
        for (int32_t rr = r0; rr <= r1; ++rr) {
            const int32_t di = std::abs(rr - r);
            const float* v = values.data() + static_cast<size_t>(rr) * cols;
            const float* p = present.data() + static_cast<size_t>(rr) * cols;
            for (int32_t dj = -(n - 1); dj <= n - 1; ++dj) {
                const float wt = (*w)[static_cast<size_t>(di) * n + std::abs(dj)];
                if (wt == 0.0f) continue;
                // The column range keeps c + dj inside the row: with 10 columns dj = -2 gives c =
                // 2 ... 9 and dj = 3 gives c = 0 ... 6. Offsets wider than the row give an empty
                // range.
                const int32_t c0 = std::max(0, -dj), c1 = std::min(cols, cols - dj);
                float* s = sum.data();
                float* t = total.data();
                const float* vs = v + dj;
                const float* ps = p + dj;
                for (int32_t c = c0; c < c1; ++c) {
                    // An empty cell is 0 in both planes and adds nothing to either, which spares
                    // this inner loop a test.
                    s[c] += wt * vs[c];
                    t[c] += wt * ps[c];
                }
            }
        }
    }
};

}  // namespace

// ---- Fixed smoothing ---------------------------------------------------------------------------

std::vector<float> FixedSmoothingWeights(int32_t kind, float radius, float cellX, int32_t& n) {
    // The radius in cells, rounded and held within 1 ... 1000: a radius of 2.5 with cells of 0.5
    // gives n = 5. The test nr == nr in the next line is false for NaN, which then counts as 1.
    const double nr = cellX > 0 ? std::nearbyint(radius / cellX) : 1.0;
    n = static_cast<int32_t>(std::clamp(nr == nr ? nr : 1.0, 1.0, static_cast<double>(kMaxKernel)));
    auto table = std::make_unique<TProfileTable>();
    BuildTransitionProfile(kind, table->Heights, table->Length, 0.0f, table->Step, table->EndHeight, 1.0f, 1.0f);
    const double step = static_cast<double>(table->Step) * radius;
    std::vector<float> w(static_cast<size_t>(n) * n, 0.0f);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            // e is the distance inwards from the rim, so the table is read from the rim (index 0)
            // to the centre. For radius 2.5, cells of 0.5, i = 3 and j = 0, e is 2.5 - 1.5 = 1 and
            // the index is 0.4 / Step.
            const double e = radius - std::sqrt(static_cast<double>(i) * i + static_cast<double>(j) * j) * cellX;
            // Cells beyond the radius keep weight 0, in the same example i = j = 4 at a distance
            // of 2.83.
            if (e < 0 || !(step > 0)) continue;
            const auto index = std::min<int64_t>(static_cast<int64_t>(e / step), kProfileHeights - 1);
            w[static_cast<size_t>(i) * n + j] = table->Heights[index];
        }
    return w;
}

void SmoothFloatRaster(TFloatReliefWork& raster, int32_t kind, float radius, float factor) {
    const int32_t rows = raster.Header.Rows, cols = raster.Header.Columns;
    if (raster.RowTable.empty() || rows <= 0 || cols <= 0) return;
    FixedSmoother s;
    const std::vector<float> w = FixedSmoothingWeights(kind, radius, raster.Header.CellSizeX, s.n);
    s.rows = rows;
    s.cols = cols;
    s.w = &w;
    s.values.assign(static_cast<size_t>(rows) * cols, 0.0f);
    s.present.assign(static_cast<size_t>(rows) * cols, 0.0f);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            const float v = raster.RowTable[static_cast<size_t>(r)][c];
            if (IsEmptyF(v)) continue;
            s.values[static_cast<size_t>(r) * cols + c] = v;
            s.present[static_cast<size_t>(r) * cols + c] = 1.0f;
        }
    std::vector<float> out(static_cast<size_t>(rows) * cols, kFloatEmpty);
    const bool done = ForEachRow(rows, [&](int32_t r) {
        std::vector<float> sum(static_cast<size_t>(cols)), total(static_cast<size_t>(cols));
        s.Row(r, sum, total);
        float* o = out.data() + static_cast<size_t>(r) * cols;
        const float* p = s.present.data() + static_cast<size_t>(r) * cols;
        const float* v = s.values.data() + static_cast<size_t>(r) * cols;
        for (int32_t c = 0; c < cols; ++c) {
            if (p[c] == 0.0f) continue;
            // The total is 0 when the weights of the cells present are 0, the cell's own included;
            // the cell then keeps its value, apart from factor.
            const float mean = total[c] > 0 ? sum[c] / total[c] : v[c];
            // The lower bound lies above kFloatEmpty, so a smoothed cell is not mistaken for an
            // empty one.
            o[c] = std::clamp(mean * factor, -9999.0f, 9999.0f);
        }
    });
    if (!done) {
        ReliefStatus = 1;
        return;
    }
    // The row pointers still point into the old buffer, now in out and freed on return, so they
    // are rebuilt. Cells were read through the row table, so the new buffer holds them in that
    // order.
    raster.Cells.swap(out);
    for (int32_t r = 0; r < rows; ++r) raster.RowTable[static_cast<size_t>(r)] = raster.Cells.data() + static_cast<size_t>(r) * cols;
}

// Works like SmoothFloatRaster, on 16-bit cells. The differences are the weight table, whose rim
// lies at Length times radius instead of at radius, the rounding to whole numbers and
// CalcErrorCode as the sign of a stopped run.
void SmoothRasterRaw(TReliefWork& raster, int32_t kind, bool draw, float factor, float radius) {
    (void)draw;
    const int32_t rows = raster.Header.Rows, cols = raster.Header.Columns;
    if (raster.RowTable.empty() || rows <= 0 || cols <= 0) return;
    FixedSmoother s;
    const float cellX = raster.Header.CellSizeX;
    const double nr = cellX > 0 ? std::nearbyint(radius / cellX) : 1.0;
    s.n = static_cast<int32_t>(std::clamp(nr == nr ? nr : 1.0, 1.0, static_cast<double>(kMaxKernel)));
    auto table = std::make_unique<TProfileTable>();
    GenerateProfileTable(kind, *table, 1.0f, 0.0f, 1.0f, 1.0f);
    const double length = static_cast<double>(table->Length) * radius;
    const double step = static_cast<double>(table->Step) * radius;
    std::vector<float> w(static_cast<size_t>(s.n) * s.n, 0.0f);
    for (int32_t i = 0; i < s.n; ++i)
        for (int32_t j = 0; j < s.n; ++j) {
            const double e = length - std::sqrt(static_cast<double>(i) * i + static_cast<double>(j) * j) * cellX;
            if (e < 0 || !(step > 0)) continue;
            const auto index = std::min<int64_t>(static_cast<int64_t>(e / step), kProfileHeights - 1);
            w[static_cast<size_t>(i) * s.n + j] = table->Heights[index];
        }
    s.rows = rows;
    s.cols = cols;
    s.w = &w;
    s.values.assign(static_cast<size_t>(rows) * cols, 0.0f);
    s.present.assign(static_cast<size_t>(rows) * cols, 0.0f);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            const int16_t v = raster.RowTable[static_cast<size_t>(r)][c];
            if (IsEmptyReliefCell(v)) continue;
            s.values[static_cast<size_t>(r) * cols + c] = v;
            s.present[static_cast<size_t>(r) * cols + c] = 1.0f;
        }
    std::vector<int16_t> out(static_cast<size_t>(rows) * cols, -32767);
    const bool done = ForEachRow(rows, [&](int32_t r) {
        std::vector<float> sum(static_cast<size_t>(cols)), total(static_cast<size_t>(cols));
        s.Row(r, sum, total);
        int16_t* o = out.data() + static_cast<size_t>(r) * cols;
        const float* p = s.present.data() + static_cast<size_t>(r) * cols;
        const float* v = s.values.data() + static_cast<size_t>(r) * cols;
        for (int32_t c = 0; c < cols; ++c) {
            if (p[c] == 0.0f) continue;
            // A kind whose centre weight is 0 leaves a lone cell as it is.
            const double mean = total[c] > 0 ? static_cast<double>(sum[c]) / total[c] : v[c];
            o[c] = static_cast<int16_t>(std::clamp(std::nearbyint(mean * factor), -32767.0, 32767.0));
        }
    });
    if (!done) {
        CalcErrorCode = 1;
        return;
    }
    raster.Cells.swap(out);
    for (int32_t r = 0; r < rows; ++r) raster.RowTable[static_cast<size_t>(r)] = raster.Cells.data() + static_cast<size_t>(r) * cols;
}

// ---- Mask smoothing ----------------------------------------------------------------------------

namespace {

// The mask kernel over one row; mmOf(cell) the radius in mm of a mask cell, reliefAt(row,
// col, value) false for an empty relief cell. Results go to out (empty when no weight).
template <typename MaskT, typename MmOf, typename ReliefAt, typename Store>
void MaskRow(int32_t r, int32_t rows, int32_t cols, const MaskT* maskRow, double cellX, double cellY,
             const float* heights, MmOf mmOf, ReliefAt reliefAt, Store store) {
    const bool square = cellX == cellY;
    for (int32_t c = 0; c < cols; ++c) {
        double mm = 0;
        if (!mmOf(maskRow[c], mm)) continue;
        // A radius below one cell counts as one cell: 0.2 mm with cells of 0.5 mm would be 0.4
        // cells and becomes 1, and the window is then the cell alone.
        const double rX = std::max(1.0, mm / cellX);
        const double rY = square ? rX : std::max(1.0, mm / cellY);
        const int32_t nX = static_cast<int32_t>(std::nearbyint(rX));
        const int32_t nY = static_cast<int32_t>(std::nearbyint(rY));
        const int32_t r0 = std::max(0, r - nY + 1), r1 = std::min(rows - 1, r + nY - 1);
        const int32_t c0 = std::max(0, c - nX + 1), c1 = std::min(cols - 1, c + nX - 1);
        // Offsets are turned into table steps measured from the centre. With rX = 4, fx is 1750:
        // an offset of 3 cells gives step 5250, and 3 cells in both directions give 7425. The
        // window ends at n - 1 cells, less than the radius, so each axis stays below 7000.
        const double fx = kMaskScale / rX, fy = kMaskScale / rY;
        double sum = 0, total = 0;
        for (int32_t rr = r0; rr <= r1; ++rr) {
            const double dy = std::abs(rr - r) * fy;
            for (int32_t cc = c0; cc <= c1; ++cc) {
                double v = 0;
                if (!reliefAt(rr, cc, v)) continue;
                const double dx = std::abs(cc - c) * fx;
                const auto b = std::min<int64_t>(static_cast<int64_t>(std::nearbyint(std::sqrt(dx * dx + dy * dy))),
                                                 kProfileHeights - 1);
                const double wt = heights[b];
                sum += wt * v;
                total += wt;
            }
        }
        store(c, total > 0, total > 0 ? sum / total : 0.0);
    }
}

// The mask kernel reads this table from the centre outwards, index 0 being the cell itself, the
// reverse of the fixed kernels, which start at the rim.
std::unique_ptr<TProfileTable> MaskWeights(int32_t kind) {
    auto table = std::make_unique<TProfileTable>();
    GenerateProfileTable(kind + 128, *table, 1.0f, 0.0f, 1.0f, 1.0f);
    return table;
}

}  // namespace

// The mask is input and output at once: its cells set the radius of each mean over relief, and the
// means then replace them. Rows and columns of relief are matched to the mask by index, so both
// row tables must run in the same direction; the tool functions get that from
// LoadFloatReliefFlipped.
void SmoothByMask(const TFloatRelief& relief, TFloatReliefWork& mask, int32_t kind, float radius, float scale,
                  bool draw) {
    (void)draw;
    const int32_t rows = mask.Header.Rows, cols = mask.Header.Columns;
    if (mask.RowTable.empty() || relief.RowTable.empty()) return;
    const int32_t reliefRows = std::min<int32_t>(rows, relief.Header.Rows);
    const int32_t reliefCols = std::min<int32_t>(cols, relief.Header.Columns);
    const double cellX = mask.Header.CellSizeX, cellY = mask.Header.CellSizeY;
    double rad = radius;
    if (rad > 100.0 * relief.Header.CellSizeX) rad = 100.0 * relief.Header.CellSizeX;
    const auto table = MaskWeights(kind);
    std::vector<float> out(static_cast<size_t>(rows) * cols, kFloatEmpty);
    const bool done = ForEachRow(rows, [&](int32_t r) {
        float* o = out.data() + static_cast<size_t>(r) * cols;
        MaskRow(
            r, rows, cols, mask.RowTable[static_cast<size_t>(r)], cellX, cellY, table->Heights,
            [&](float m, double& mm) {
                if (IsEmptyF(m)) return false;
                // A mask height of 0.5 with radius 4 averages over 2 mm; a height of 0 or less
                // leaves a window of one cell.
                mm = static_cast<double>(m) * rad;
                return true;
            },
            [&](int32_t rr, int32_t cc, double& v) {
                if (rr >= reliefRows || cc >= reliefCols) return false;
                const float x = relief.RowTable[static_cast<size_t>(rr)][cc];
                if (IsEmptyF(x)) return false;
                v = x;
                return true;
            },
            [&](int32_t c, bool any, double mean) {
                if (any) o[c] = static_cast<float>(std::clamp(mean * scale, -9999.999, 9999.999));
            });
    });
    if (!done) {
        ReliefStatus = 1;
        return;
    }
    mask.Cells.swap(out);
    for (int32_t r = 0; r < rows; ++r) mask.RowTable[static_cast<size_t>(r)] = mask.Cells.data() + static_cast<size_t>(r) * cols;
}

void SmoothByMaskRaw(const std::vector<int16_t>& relief, TReliefWork& mask, int32_t kind, float radius, float scale,
                     bool draw) {
    (void)draw;
    const int32_t rows = mask.Header.Rows, cols = mask.Header.Columns;
    if (mask.RowTable.empty() || cols <= 0) return;
    // relief is a flat array with the mask's column count, so its rows follow from its size: 1050
    // values in 100 columns are 10 rows, and the incomplete last one is left out.
    const int32_t reliefRows = std::min<int32_t>(rows, static_cast<int32_t>(relief.size() / static_cast<size_t>(cols)));
    const double cellX = mask.Header.CellSizeX, cellY = mask.Header.CellSizeY;
    double rad = radius;
    if (cellX > 0 && rad / cellX > 100.0) rad = 100.0 * cellX;
    const double zStep = mask.Header.ZStep;
    const auto table = MaskWeights(kind);
    std::vector<int16_t> out(static_cast<size_t>(rows) * cols, -32767);
    const bool done = ForEachRow(rows, [&](int32_t r) {
        int16_t* o = out.data() + static_cast<size_t>(r) * cols;
        MaskRow(
            r, rows, cols, mask.RowTable[static_cast<size_t>(r)], cellX, cellY, table->Heights,
            [&](int16_t m, double& mm) {
                if (m <= -32767) return false;
                // Raw mask cells are counts of ZStep: 500 at a ZStep of 0.001 is height 0.5, and
                // with radius 4 the mean covers 2 mm.
                mm = m * zStep * rad;
                return true;
            },
            [&](int32_t rr, int32_t cc, double& v) {
                // Empty relief cells never enter the mean (as in the float kernel).
                if (rr >= reliefRows) return false;
                // Indexed directly, without a row table, so relief must store its rows in the
                // order of the mask's row table.
                const int16_t x = relief[static_cast<size_t>(rr) * cols + cc];
                if (IsEmptyReliefCell(x)) return false;
                v = x;
                return true;
            },
            [&](int32_t c, bool any, double mean) {
                if (any) o[c] = static_cast<int16_t>(std::clamp(std::nearbyint(mean * scale), -32767.0, 32767.0));
            });
    });
    if (!done) {
        CalcErrorCode = 1;
        return;
    }
    mask.Cells.swap(out);
    for (int32_t r = 0; r < rows; ++r) mask.RowTable[static_cast<size_t>(r)] = mask.Cells.data() + static_cast<size_t>(r) * cols;
}

// ---- Tool entries ------------------------------------------------------------------------------

bool LoadFloatReliefFlipped(TFloatRelief& relief) {
    if (!LoadFloatReliefRows(GetFloatReliefPath(), relief) || relief.RowTable.empty()) return false;
    // Row 0 is now the last row loaded, which is the one SmoothByMask pairs with mask row 0.
    std::reverse(relief.RowTable.begin(), relief.RowTable.end());
    return true;
}

namespace {

// A generated profile as profile points with its distances times factor.
std::vector<TProfilePoint> GeneratedPoints(int32_t kind, float height, float second, float factor) {
    std::vector<TVectorRecord> records;
    GenerateProfile(kind, records, height, second);
    std::vector<TProfilePoint> points;
    points.reserve(records.size());
    for (const TVectorRecord& r : records) points.push_back(TProfilePoint{r.Op, r.X * factor, r.Y});
    return points;
}

}  // namespace

void SmoothReliefInsideContours(std::vector<TVectorRecord>& records, int32_t count, float radius, float factor,
                                int32_t kind, uint8_t mergeMode, uint8_t addFrame, TWorldRect box, bool draw) {
    TFloatReliefWork raster;
    OpenFloatReliefWork(raster);
    if (raster.RowTable.empty()) return;
    LinesToPoints(records, std::min<int32_t>(count, static_cast<int32_t>(records.size())));
    CopyReliefInsideContours(records, count, raster, draw, addFrame, box);
    if (ReliefStatus == 0) SmoothFloatRaster(raster, kind, radius, factor);
    CloseFloatReliefWork(raster, true, mergeMode);
}

void SmoothInsideContoursSoftEdge(std::vector<TVectorRecord>& records, int32_t count, float radius, float scale,
                                  int32_t kind, float edgeWidth, uint8_t mergeMode, uint8_t addFrame, TWorldRect box,
                                  bool draw) {
    if (!(edgeWidth >= kMinSoftEdgeWidth)) {
        ReliefStatus = 1;
        return;
    }
    ReliefStatus = 0;
    count = std::min<int32_t>(count, static_cast<int32_t>(records.size()));
    if (count > 99999) {
        ReliefStatus = kReliefStatusTooManyRecords;
        return;
    }
    // The profile is generated with height 1 so that the mask made from it holds factors of the
    // radius; SmoothByMask multiplies them by radius.
    const std::vector<TProfilePoint> points = GeneratedPoints(1, 1.0f, 0.0f, 1.0f);
    auto table = std::make_unique<TProfileTable>();
    ResampleProfile(points.data(), static_cast<int32_t>(points.size()), *table, edgeWidth, 1.0f);
    GetVectorBufferBox(records, count, box);
    LinesToPoints(records, count);
    TFloatReliefWork mask;
    OpenFloatReliefWork(mask);
    if (mask.RowTable.empty()) return;
    if (addFrame == 1) {
        int32_t newCount = count;
        AppendFrameContour(records, box, mask.Header, newCount, count);
        count = newCount;
    }
    ComputeContourDistanceRaster(mask, records.data(), count, box, *table, kDistanceExact, 0.0f, draw, 3);
    if (ReliefStatus == 0) {
        // Gaps are filled before smoothing because an empty mask cell would come out empty.
        FillFloatRowGaps(mask, 3);
        FillFloatColumnGaps(mask, 3);
        TFloatRelief relief;
        if (LoadFloatReliefFlipped(relief)) SmoothByMask(relief, mask, kind, radius, scale, draw);
    }
    CloseFloatReliefWork(mask, true, mergeMode);
}

void SmoothAlongPaths(std::vector<TVectorRecord>& records, int32_t count, float radius, float scale, int32_t kind,
                      float width, uint8_t mergeMode, bool draw) {
    ReliefStatus = 0;
    count = std::min<int32_t>(count, static_cast<int32_t>(records.size()));
    if (width > radius) width = radius;
    // The width goes in as a share of the radius, and the generated distances are then multiplied
    // by the radius: width 2 with radius 5 is passed as 0.4 with factor 5. Up to 0.01 the width is
    // dropped and kind 128 is used.
    const std::vector<TProfilePoint> points =
        width <= 0.01f ? GeneratedPoints(128, 1.0f, 0.0f, radius)
                       : GeneratedPoints(129, 1.0f, radius > 0 ? width / radius : 0.0f, radius);
    TWorldRect box{};
    GetVectorBufferBox(records, count, box);
    auto state = std::make_unique<TStampState>();
    InitStampState(*state);
    state->Frame = box;
    state->DrawSpans = draw ? 1 : 0;
    OpenFloatReliefWork(state->Raster);
    if (state->Raster.RowTable.empty()) return;
    // The stamped heights become the mask, so the smoothing radius follows the profile across the
    // path.
    StampProfileAlongPaths(*state, records.data(), count, points.data(), static_cast<int32_t>(points.size()), 1);
    if (ReliefStatus == 0) {
        TFloatRelief relief;
        if (LoadFloatReliefFlipped(relief)) SmoothByMask(relief, state->Raster, kind, radius, scale, draw);
    }
    CloseFloatReliefWork(state->Raster, true, mergeMode);
}

}  // namespace zevo
