// The tool-shape offset computed cell by cell with the direct loops: the oracle that the
// row sweeps of relief/ToolShapeOffset.cpp are compared with, and the baseline of the
// offset benchmark. Rows and columns count from 1 here as in the description of the
// loops; the rasters are row-major with row 1 the top row.
//
// Cross and star look at 4 and 8 cells per step; the full footprint at every (I +- K,
// J +- L) with K = 0 .. cy - 1 and L = 0 .. cx - 1 (the row and the column through the
// cell included) with the edge rules of the loops: while the row above exists a column
// left of the first is read as the first and one right of the last is skipped, with only
// the row below it is the other way round. The separable footprint runs down the columns
// and then along the rows, a row above the first read as the first and one below the
// last skipped (columns alike). Entries outside the tool are skipped in every mode.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "relief/ToolShapeOffset.h"

namespace zevo::test {

template <class Cell>
struct TLoopRaster {
    int32_t Rows = 0, Columns = 0;
    std::vector<Cell> Cells;
    Cell& At(int32_t i, int32_t j) { return Cells[static_cast<size_t>(i - 1) * Columns + (j - 1)]; }
    Cell At(int32_t i, int32_t j) const { return Cells[static_cast<size_t>(i - 1) * Columns + (j - 1)]; }
};

inline bool LoopInside(const TToolHeightTable& t, int32_t k, int32_t l, int32_t) { return t.RawAt(k, l) != kOutsideRaw; }
inline bool LoopInside(const TToolHeightTable& t, int32_t k, int32_t l, float) { return t.MmAt(k, l) != kOutsideMm; }
inline int32_t LoopEntry(const TToolHeightTable& t, int32_t k, int32_t l, int32_t) { return t.RawAt(k, l); }
inline float LoopEntry(const TToolHeightTable& t, int32_t k, int32_t l, float) { return t.MmAt(k, l); }

// d := the larger of d and s - t (16 bits: in 32 bits; a result stays within d's range
// because it only replaces d when larger).
inline void LoopTake(int16_t& d, int16_t s, int32_t t) {
    const int32_t c = static_cast<int32_t>(s) - t;
    if (c > d) d = static_cast<int16_t>(c);
}
inline void LoopTake(float& d, float s, float t) {
    const float c = s - t;
    if (c > d) d = c;
}

template <class Cell, class Entry>
void LoopCross(const TLoopRaster<Cell>& s, TLoopRaster<Cell>& d, const TToolHeightTable& t, bool star) {
    const int32_t cx = t.Cx() + 1, cy = t.Cy() + 1;
    const int32_t n = t.Nx >= t.Ny ? cx - 1 : cy - 1;
    d = s;
    if (n == 0) return;
    for (int32_t i = 1; i <= s.Rows; ++i)
        for (int32_t j = 1; j <= s.Columns; ++j)
            for (int32_t k = 1; k <= n; ++k) {
                const int32_t dc = static_cast<int32_t>(std::nearbyint(k * (static_cast<float>(cx - 1) / n)));
                const int32_t dr = static_cast<int32_t>(std::nearbyint(k * (static_cast<float>(cy - 1) / n)));
                auto take = [&](int32_t ii, int32_t jj, int32_t kr, int32_t kc) {
                    if (ii < 1 || ii > s.Rows || jj < 1 || jj > s.Columns) return;
                    if (!LoopInside(t, kr, kc, Entry{})) return;
                    LoopTake(d.At(i, j), s.At(ii, jj), LoopEntry(t, kr, kc, Entry{}));
                };
                // left, upper left, up, upper right, right, lower right, down, lower left
                take(i, j - dc, 0, dc);
                if (star) take(i - dr, j - dc, dr, dc);
                take(i - dr, j, dr, 0);
                if (star) take(i - dr, j + dc, dr, dc);
                take(i, j + dc, 0, dc);
                if (star) take(i + dr, j + dc, dr, dc);
                take(i + dr, j, dr, 0);
                if (star) take(i + dr, j - dc, dr, dc);
            }
}

template <class Cell, class Entry>
void LoopFull(const TLoopRaster<Cell>& s, TLoopRaster<Cell>& d, const TToolHeightTable& t) {
    d = s;
    for (int32_t i = 1; i <= s.Rows; ++i)
        for (int32_t j = 1; j <= s.Columns; ++j)
            for (int32_t k = 0; k <= t.Cy(); ++k)
                for (int32_t l = 0; l <= t.Cx(); ++l) {
                    if ((k == 0 && l == 0) || !LoopInside(t, k, l, Entry{})) continue;
                    const Entry e = LoopEntry(t, k, l, Entry{});
                    const bool up = i - k >= 1, down = i + k <= s.Rows;
                    for (const int32_t ii : {i - k, i + k}) {
                        if ((ii == i - k && !up) || (ii == i + k && !down)) continue;
                        for (int32_t jj : {j - l, j + l}) {
                            if (up) {
                                if (jj > s.Columns) continue;
                                jj = std::max(jj, 1);
                            } else {
                                if (jj < 1) continue;
                                jj = std::min(jj, s.Columns);
                            }
                            LoopTake(d.At(i, j), s.At(ii, jj), e);
                        }
                    }
                }
}

template <class Cell, class Entry>
void LoopSeparable(TLoopRaster<Cell> s, TLoopRaster<Cell>& d, const TToolHeightTable& t) {
    for (int32_t j = 1; j <= s.Columns; ++j) {
        std::vector<Cell> column(static_cast<size_t>(s.Rows));
        for (int32_t i = 1; i <= s.Rows; ++i) {
            Cell v = s.At(i, j);
            for (int32_t k = 1; k <= t.Cy(); ++k) {
                if (!LoopInside(t, k, 0, Entry{})) continue;
                LoopTake(v, s.At(std::max(i - k, 1), j), LoopEntry(t, k, 0, Entry{}));
                if (i + k <= s.Rows) LoopTake(v, s.At(i + k, j), LoopEntry(t, k, 0, Entry{}));
            }
            column[static_cast<size_t>(i - 1)] = v;
        }
        for (int32_t i = 1; i <= s.Rows; ++i) s.At(i, j) = column[static_cast<size_t>(i - 1)];
    }
    d = s;
    for (int32_t i = 1; i <= s.Rows; ++i)
        for (int32_t j = 1; j <= s.Columns; ++j)
            for (int32_t l = 1; l <= t.Cx(); ++l) {
                if (!LoopInside(t, 0, l, Entry{})) continue;
                LoopTake(d.At(i, j), s.At(i, std::max(j - l, 1)), LoopEntry(t, 0, l, Entry{}));
                if (j + l <= s.Columns) LoopTake(d.At(i, j), s.At(i, j + l), LoopEntry(t, 0, l, Entry{}));
            }
}

// A whole offset by the loops: the passes, the effective cutting radius and the table as
// OffsetRawRelief and OffsetFloatRelief do it. Returns the tool as used; mode < 4. With
// subCells k above 1, source is the raster of h read between its cells (k (Rows - 1) + 1
// rows of blended points) and the loops run over it with the fine table (one pass only).
template <class Cell>
TToolShape LoopOffset(const TReliefHeader& h, const TLoopRaster<Cell>& source, TLoopRaster<Cell>& result,
                      uint8_t mode, TToolShape tool, bool converted, int32_t subCells = 1) {
    using Entry = std::conditional_t<std::is_same_v<Cell, float>, float, int32_t>;
    constexpr bool raw = !std::is_same_v<Cell, float>;
    const float span = raw ? static_cast<float>(static_cast<int32_t>(h.MaxRaw) - h.MinRaw) * h.ZStep
                           : h.MaxHeight - h.MinHeight;
    const int32_t passes = converted ? 1 : SplitPassCount(tool, h.CellSizeX);
    if (passes > 1) tool.FrK /= static_cast<float>(passes);
    tool.SnR = std::min(tool.SnR, ToolRadiusAtDepth(tool, span));
    TToolHeightTable table;
    BuildToolHeightTable(table, tool, h.CellSizeX, h.CellSizeY, raw ? h.ZStep : 0.0f, h.Rows, h.Columns, subCells);
    TLoopRaster<Cell> from = source;
    for (int32_t p = 0; p < passes; ++p) {
        if (mode <= 1)
            LoopCross<Cell, Entry>(from, result, table, mode == 1);
        else if (mode == 3 && converted)
            LoopSeparable<Cell, Entry>(from, result, table);
        else
            LoopFull<Cell, Entry>(from, result, table);
        from = result;
    }
    return tool;
}

}  // namespace zevo::test
