/*
 * Turns a record buffer into a cell lookup: Build gathers the finite op-10 segments and their box,
 * picks a cell size, then counts and fills one flat entry list that start_ divides by cell.
 * ColumnOf and RowOf serve Build and Search alike, so points and segments reach cells by the same
 * rule. Only record numbers are kept, so Build must run again after the records change.
 */
#include "reliefmodel/SegmentGrid.h"

#include <algorithm>
#include <cmath>

namespace zevo {

namespace {
constexpr int32_t kMaxGridSide = 2048;
}

// Clamps while the value is still a double, because casting an out-of-range double to int32_t is
// undefined; a point outside the box lands in the border column.
int32_t SegmentGrid::ColumnOf(double x) const {
    const double c = std::floor((x - x0_) / cell_);
    return static_cast<int32_t>(std::clamp(c, 0.0, static_cast<double>(columns_ - 1)));
}

int32_t SegmentGrid::RowOf(double y) const {
    const double r = std::floor((y - y0_) / cell_);
    return static_cast<int32_t>(std::clamp(r, 0.0, static_cast<double>(rows_ - 1)));
}

void SegmentGrid::Build(const TVectorRecord* records, int32_t count, float cellSize) {
    segments_.clear();
    start_.clear();
    entries_.clear();
    records_ = std::max(count, 0);
    double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
    for (int32_t i = 1; i < count; ++i) {
        if (records[i].Op != 10) continue;
        const TVectorRecord a = records[i - 1], b = records[i];
        if (!std::isfinite(a.X) || !std::isfinite(a.Y) || !std::isfinite(b.X) || !std::isfinite(b.Y)) continue;
        segments_.push_back(i);
        x1 = std::min({x1, static_cast<double>(a.X), static_cast<double>(b.X)});
        x2 = std::max({x2, static_cast<double>(a.X), static_cast<double>(b.X)});
        y1 = std::min({y1, static_cast<double>(a.Y), static_cast<double>(b.Y)});
        y2 = std::max({y2, static_cast<double>(a.Y), static_cast<double>(b.Y)});
    }
    if (segments_.empty()) return;
    const double w = std::max(x2 - x1, 1e-3), h = std::max(y2 - y1, 1e-3);
    // A 100 x 100 box with 100 segments gives sqrt(100) x 2 = 20, hence 6 columns.
    cell_ = cellSize > 0 ? cellSize : std::sqrt(w * h / static_cast<double>(segments_.size())) * 2.0;
    cell_ = std::max({cell_, w / kMaxGridSide, h / kMaxGridSide, 1e-3});
    x0_ = x1, y0_ = y1;
    columns_ = std::clamp(static_cast<int32_t>(w / cell_) + 1, 1, kMaxGridSide);
    rows_ = std::clamp(static_cast<int32_t>(h / cell_) + 1, 1, kMaxGridSide);
    std::vector<int32_t> counts(static_cast<size_t>(columns_) * rows_ + 1, 0);
    auto cover = [&](int32_t i, auto&& f) {
        const float ax = records[i - 1].X, ay = records[i - 1].Y, bx = records[i].X, by = records[i].Y;
        const int32_t ca = ColumnOf(std::min(ax, bx)), cb = ColumnOf(std::max(ax, bx));
        const int32_t ra = RowOf(std::min(ay, by)), rb = RowOf(std::max(ay, by));
        for (int32_t r = ra; r <= rb; ++r)
            for (int32_t c = ca; c <= cb; ++c) f(Index(c, r));
    };
    // Counting one slot ahead lets the running sum yield cell starts: cells with 2, 0 and 1
    // entries give 0, 2, 2, 3.
    for (int32_t i : segments_) cover(i, [&](size_t k) { ++counts[k + 1]; });
    for (size_t k = 1; k < counts.size(); ++k) counts[k] += counts[k - 1];
    // Copied before the fill, which advances counts as write positions.
    start_ = counts;
    entries_.resize(static_cast<size_t>(counts.back()));
    for (int32_t i : segments_) cover(i, [&](size_t k) { entries_[static_cast<size_t>(counts[k]++)] = i; });
    seen_.assign(static_cast<size_t>(records_), 0u);
    query_ = 0;
}

}  // namespace zevo
