// The nearest unused contour start: a uniform grid over the starts of a contour table,
// for the features that chain contours by always going on with the nearest start (the
// contour linking, the nearest-neighbour order of the contour sorting). Nearest gives
// exactly what a plain scan over the unused entries in search order gives when it keeps
// the first of equally near starts.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/ContourTable.h"

namespace zevo {

// The distance given to a start that is no finite point (or from a position that is none).
inline constexpr double kNoStartDistance = std::numeric_limits<double>::infinity();

// The straight distance of a start from the current position; +infinity when either
// is not a finite point, so that such starts come last (in search order).
inline double StartDistance(const TContourEntry& e, float x, float y) {
    const double dx = static_cast<double>(e.StartX) - x, dy = static_cast<double>(e.StartY) - y;
    const double d = std::sqrt(dx * dx + dy * dy);
    return std::isfinite(d) ? d : kNoStartDistance;
}

// The unused starts in a uniform grid. Nearest gives what a scan over the unused entries
// in search order gives when it keeps the first of equally near starts: the smallest
// distance, and of equal distances the smallest number (forward) or the largest
// (backward). Each cell keeps its unused entries at the front of its slice of items.
class StartGrid {
public:
    StartGrid(const std::vector<TContourEntry>& entries, bool forward)
        : e_(entries), forward_(forward), used_(entries.size(), 0), live_(static_cast<int64_t>(entries.size())) {
        const int32_t n = static_cast<int32_t>(entries.size());
        next_ = forward ? 0 : n - 1;
        double minX = kNoStartDistance, minY = kNoStartDistance, maxX = -kNoStartDistance, maxY = -kNoStartDistance;
        int32_t finite = 0;
        for (const TContourEntry& c : entries) {
            if (!std::isfinite(c.StartX) || !std::isfinite(c.StartY)) continue;
            ++finite;
            minX = std::min(minX, static_cast<double>(c.StartX));
            maxX = std::max(maxX, static_cast<double>(c.StartX));
            minY = std::min(minY, static_cast<double>(c.StartY));
            maxY = std::max(maxY, static_cast<double>(c.StartY));
        }
        if (finite > 0) {
            const double w = maxX - minX, h = maxY - minY;
            double cell = w > 0 && h > 0 ? std::sqrt(w * h / finite) : std::max(w, h) / finite;
            cell = std::max({cell, w / 4096, h / 4096});
            if (!(cell > 0) || !std::isfinite(cell)) cell = 1;
            minX_ = minX;
            minY_ = minY;
            cell_ = cell;
            cols_ = std::clamp(static_cast<int>(w / cell) + 1, 1, 4096);
            rows_ = std::clamp(static_cast<int>(h / cell) + 1, 1, 4096);
        }
        // Cells as slices of one item array, in the order of the entry numbers.
        const size_t cells = static_cast<size_t>(cols_) * rows_;
        start_.assign(cells + 1, 0);
        count_.assign(cells, 0);
        cellOf_.assign(entries.size(), -1);
        for (int32_t i = 0; i < n; ++i) {
            if (!std::isfinite(e_[i].StartX) || !std::isfinite(e_[i].StartY)) {
                odd_.push_back(i);
                continue;
            }
            cellOf_[i] = static_cast<int32_t>(CellOf(e_[i].StartX, e_[i].StartY));
            ++count_[static_cast<size_t>(cellOf_[i])];
        }
        for (size_t c = 0; c < cells; ++c) start_[c + 1] = start_[c] + count_[c];
        items_.resize(start_[cells]);
        pos_.assign(entries.size(), 0);
        std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
        for (int32_t i = 0; i < n; ++i) {
            if (cellOf_[i] < 0) continue;
            const uint32_t p = fill[static_cast<size_t>(cellOf_[i])]++;
            items_[p] = i;
            pos_[static_cast<size_t>(i)] = p;
        }
    }

    bool Used(int32_t i) const { return used_[static_cast<size_t>(i)] != 0; }

    void Remove(int32_t i) {
        used_[static_cast<size_t>(i)] = 1;
        --live_;
        const int32_t c = cellOf_[static_cast<size_t>(i)];
        if (c < 0) return;
        const uint32_t last = start_[static_cast<size_t>(c)] + --count_[static_cast<size_t>(c)];
        const uint32_t p = pos_[static_cast<size_t>(i)];
        const int32_t moved = items_[last];
        items_[p] = moved;
        pos_[static_cast<size_t>(moved)] = p;
        items_[last] = i;
        pos_[static_cast<size_t>(i)] = last;
    }

    // The first unused entry in search order; -1 when none is left.
    int32_t FirstUnused() {
        const int32_t n = static_cast<int32_t>(e_.size());
        while (next_ >= 0 && next_ < n && Used(next_)) next_ += forward_ ? 1 : -1;
        return next_ >= 0 && next_ < n ? next_ : -1;
    }

    // The nearest unused start (see above); -1 when none is left.
    int32_t Nearest(float x, float y, double& distance) {
        distance = kNoStartDistance;
        if (live_ == 0) return -1;
        if (!std::isfinite(x) || !std::isfinite(y)) return FirstUnused();
        int32_t best = -1;
        auto consider = [&](int32_t i) {
            const double d = StartDistance(e_[static_cast<size_t>(i)], x, y);
            if (best < 0 || d < distance || (d == distance && Precedes(i, best))) {
                best = i;
                distance = d;
            }
        };
        const int cx = Col(x), cy = Row(y);
        for (int r = 0;; ++r) {
            const int x0 = cx - r, x1 = cx + r, y0 = cy - r, y1 = cy + r;
            auto visit = [&](int gx, int gy) {
                const size_t c = static_cast<size_t>(gy) * cols_ + gx;
                for (uint32_t k = start_[c], end = start_[c] + count_[c]; k < end; ++k) consider(items_[k]);
            };
            // The border of the square (2r + 1 cells a side) around the query's cell.
            for (int gy = std::max(y0, 0); gy <= std::min(y1, rows_ - 1); ++gy) {
                if (gy == y0 || gy == y1) {
                    for (int gx = std::max(x0, 0); gx <= std::min(x1, cols_ - 1); ++gx) visit(gx, gy);
                } else {
                    if (x0 >= 0) visit(x0, gy);
                    if (x1 < cols_ && x1 != x0) visit(x1, gy);
                }
            }
            // Every start outside the square lies at least this far away (less a margin for
            // the rounding of the cell borders).
            double reach = kNoStartDistance;
            if (x0 > 0) reach = std::min(reach, x - (minX_ + x0 * cell_));
            if (x1 < cols_ - 1) reach = std::min(reach, minX_ + (x1 + 1) * cell_ - x);
            if (y0 > 0) reach = std::min(reach, y - (minY_ + y0 * cell_));
            if (y1 < rows_ - 1) reach = std::min(reach, minY_ + (y1 + 1) * cell_ - y);
            if (reach == kNoStartDistance) break;
            if (best >= 0 && reach - 1e-9 * cell_ > distance) break;
        }
        if (best >= 0) return best;
        // Only starts that are no finite points are left: the first of them in search order.
        for (size_t k = 0; k < odd_.size(); ++k) {
            const int32_t i = forward_ ? odd_[k] : odd_[odd_.size() - 1 - k];
            if (!Used(i)) return i;
        }
        return -1;
    }

private:
    bool Precedes(int32_t a, int32_t b) const { return forward_ ? a < b : a > b; }
    int Col(double x) const { return std::clamp(static_cast<int>(std::floor((x - minX_) / cell_)), 0, cols_ - 1); }
    int Row(double y) const { return std::clamp(static_cast<int>(std::floor((y - minY_) / cell_)), 0, rows_ - 1); }
    size_t CellOf(double x, double y) const { return static_cast<size_t>(Row(y)) * cols_ + Col(x); }

    const std::vector<TContourEntry>& e_;
    bool forward_;
    std::vector<uint8_t> used_;
    int64_t live_;
    int32_t next_ = 0;
    double minX_ = 0, minY_ = 0, cell_ = 1;
    int cols_ = 1, rows_ = 1;
    std::vector<uint32_t> start_, count_;
    std::vector<int32_t> items_, cellOf_;
    std::vector<uint32_t> pos_;
    std::vector<int32_t> odd_;  // starts that are no finite points
};

}  // namespace zevo
