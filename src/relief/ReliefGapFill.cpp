/*
 * Closes gaps in a 16-bit raster by straight-line interpolation and smooths it with a moving
 * window of rows. The row and column fills share FillLineGaps, which works on one contiguous line:
 * rows are handed over in place, columns through a copy. The public fills differ in the global
 * they ask first, CalcErrorCode or ReliefStatus, and then use the same row or column pass.
 * SmoothReliefWork keeps unsmoothed copies of seven rows, so that SmoothRow can write into the
 * raster while still reading old neighbours.
 */
#include "relief/ReliefGapFill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "ui/ProgressBar.h"

namespace zevo {

namespace {

// Halves to the even neighbour, like every rounding of the relief code.
int16_t RoundCell(double v) { return static_cast<int16_t>(std::nearbyint(v)); }

// One line of n cells.
void FillLineGaps(int16_t* line, int32_t n, int32_t maxGap) {
    // State 0 waits for the first filled cell, 1 runs along the line looking for an empty cell, 2
    // is inside a gap. A gap still open at the end of the line is never written, as only a filled
    // cell closes it.
    int state = 0;
    int32_t s = 0;
    int16_t b = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int16_t v = line[i];
        const bool filled = v > kReliefEmptyCell;
        if (state == 0) {
            if (filled) state = 1;
        } else if (state == 1) {
            if (v == kReliefEmptyCell) {
                s = i - 1;
                b = line[s];
                state = 2;
            }
        } else if (filled) {
            state = 1;
            // s is the cell before the gap and i the one that closes it, so 10, empty, empty, 16
            // gives d = 3 and slope 2, and the gap becomes 12, 14. A wider gap than maxGap stays,
            // but the state is already back at 1, so the closing cell can open the next gap.
            const int32_t d = i - s;
            if (d <= maxGap) {
                const float slope = static_cast<float>(v - b) / static_cast<float>(d);
                for (int32_t k = 1; k < d; ++k) line[s + k] = RoundCell(b + k * slope);
            }
        }
    }
}

bool HasRows(const TReliefWork& raster) {
    // Rows is widened to size_t before the multiplication, so the product for a large raster does
    // not overflow a 32-bit int.
    return !raster.RowTable.empty() && raster.Header.Rows > 0 && raster.Header.Columns > 0 &&
           raster.Cells.size() >= static_cast<size_t>(raster.Header.Rows) * raster.Header.Columns;
}

void FillRows(TReliefWork& raster, int32_t maxGap) {
    if (!HasRows(raster)) return;
    for (int32_t r = 0; r < raster.Header.Rows; ++r) FillLineGaps(raster.RowTable[r], raster.Header.Columns, maxGap);
}

void FillColumns(TReliefWork& raster, int32_t maxGap) {
    if (!HasRows(raster)) return;
    const int32_t rows = raster.Header.Rows;
    // The cells of a column lie in different rows, so each column is gathered here, filled as one
    // line and written back.
    std::vector<int16_t> column(static_cast<size_t>(rows));
    for (int32_t c = 0; c < raster.Header.Columns; ++c) {
        for (int32_t r = 0; r < rows; ++r) column[r] = raster.RowTable[r][c];
        FillLineGaps(column.data(), rows, maxGap);
        for (int32_t r = 0; r < rows; ++r) raster.RowTable[r][c] = column[r];
    }
}

// The smoothing of row t from the window W0 .. W6 (W3 its unsmoothed values).
void SmoothRow(int16_t* t, const std::array<std::vector<int16_t>, 7>& w, int32_t columns, int16_t strength) {
    const int16_t* centre = w[3].data();
    // Distance 1 is used at any strength, each further one only from that strength on. The blends
    // build on each other in t, while the neighbours come from the window.
    for (int32_t k = 1; k <= 3 && (k == 1 || strength >= k); ++k) {
        const int16_t* up = w[3 - k].data();
        const int16_t* down = w[3 + k].data();
        for (int32_t i = k; i <= columns - 1 - k; ++i) {
            if (centre[i] <= kReliefEmptyCell || up[i - k] <= kReliefEmptyCell || up[i + k] <= kReliefEmptyCell ||
                down[i - k] <= kReliefEmptyCell || down[i + k] <= kReliefEmptyCell)
                continue;
            const float m = ((static_cast<float>(up[i - k] + up[i + k]) / 2.0f) +
                             (static_cast<float>(down[i - k] + down[i + k]) / 2.0f)) /
                            2.0f;
            // Half the cell's value so far, half the mean of its four diagonal neighbours: 10 with
            // a mean of 20 becomes 15.
            t[i] = RoundCell((static_cast<float>(t[i]) + m) / 2.0f);
        }
    }
    const auto axial = [&](const int16_t* a, const int16_t* c, int32_t da, int32_t from, int32_t to) {
        for (int32_t i = from; i <= to; ++i) {
            const int16_t left = a[i - da], right = c[i + da];
            if (centre[i] <= kReliefEmptyCell || left <= kReliefEmptyCell || right <= kReliefEmptyCell) continue;
            const int32_t r = RoundCell((static_cast<double>(left) + right) / 2.0);
            // This integer division drops the half, unlike RoundCell: 10 and 13 give 11.
            t[i] = static_cast<int16_t>((t[i] + r) / 2);
        }
    };
    for (int32_t k = 1; k <= 4 && (k == 1 || strength >= k); ++k) {
        axial(centre, centre, k, k, columns - 1 - k);
        // With da = 0 the pair is the cells straight above and below. The window reaches only
        // three rows each way, so distance 4 exists along the row alone.
        if (k <= 3) axial(w[3 - k].data(), w[3 + k].data(), 0, 1, columns - 2);
    }
}

}  // namespace

void FillRowGapsRaw(TReliefWork& raster, int16_t maxGap) {
    if (CalcErrorCode > 0) return;
    FillRows(raster, maxGap);
}

void FillColumnGapsRaw(TReliefWork& raster, int16_t maxGap) {
    if (CalcErrorCode > 0) return;
    FillColumns(raster, maxGap);
}

void FillCellGaps(TReliefWork& raster, int32_t maxGap) {
    if (ReliefStatus > 0) return;
    FillRows(raster, maxGap);
}

void FillCellGapsColumns(TReliefWork& raster, int32_t maxGap) {
    if (ReliefStatus > 0) return;
    FillColumns(raster, maxGap);
}

void FillSingleGapsRaw(TReliefWork& raster) {
    if (CalcErrorCode > 0 || !HasRows(raster) || raster.Header.Rows < 3) return;
    const int32_t columns = raster.Header.Columns;
    // The row above has been through this loop already, the row below has not: 5 above and 8 below
    // give 6.5, rounded to 6.
    for (int32_t i = 1; i < raster.Header.Rows - 1; ++i) {
        const int16_t* upper = raster.RowTable[i - 1];
        int16_t* row = raster.RowTable[i];
        const int16_t* lower = raster.RowTable[i + 1];
        for (int32_t k = 1; k < columns - 1; ++k)
            if (row[k] == kReliefEmptyCell && upper[k] > kReliefEmptyCell && lower[k] > kReliefEmptyCell)
                row[k] = RoundCell((static_cast<double>(upper[k]) + lower[k]) / 2.0);
    }
}

void SmoothReliefWork(TReliefWork& raster, int16_t strength) {
    if (CalcErrorCode > 0 || !HasRows(raster) || raster.Header.Rows < 8) return;
    const int32_t rows = raster.Header.Rows;
    const int32_t columns = raster.Header.Columns;
    std::array<std::vector<int16_t>, 7> window;
    for (int32_t r = 0; r < 7; ++r) window[r].assign(raster.RowTable[r], raster.RowTable[r] + columns);
    StartProgress(rows);
    SmoothRow(raster.RowTable[3], window, columns, strength);
    for (int32_t r = 7; r < rows; ++r) {
        // Rotating moves the vectors, not their cells; the oldest lands at the end and is
        // refilled. Row r is copied before anything writes to it, since smoothing trails three
        // rows behind: r = 7 smooths row 4.
        std::rotate(window.begin(), window.begin() + 1, window.end());
        window[6].assign(raster.RowTable[r], raster.RowTable[r] + columns);
        SmoothRow(raster.RowTable[r - 3], window, columns, strength);
        StepProgressBar(r);
    }
}

}  // namespace zevo
