/*
 * Answers nearest-segment queries by sorting the segments into a uniform grid and searching it in
 * square rings around the point. Build lists the segments, fixes the cell size and fills a flat
 * cell table in two passes; Nearest2 then walks outwards until no further ring can beat the best
 * measure. Measure2 reads the records again at every query, so they must stay unchanged after
 * Build. Distances stay squared throughout, which spares the roots.
 */
#include "relieftools/SegmentDistanceGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zevo {

namespace {

constexpr int32_t kMaxGridCells = 1 << 22;

}  // namespace

// Before the start as well as past the end, the measure goes to record end. With a = (0, 0), b =
// (10, 0) and the point (-3, 4), t is -0.3 and the result is 13² + 4² = 185, not the 25 to a.
double TSegmentDistanceGrid::Measure2(int32_t end, double x, double y) const {
    const TVectorRecord& a = records_[end - 1];
    const TVectorRecord& b = records_[end];
    const double dx = static_cast<double>(b.X) - a.X, dy = static_cast<double>(b.Y) - a.Y;
    const double l2 = dx * dx + dy * dy;
    // A segment of zero length would divide by zero; it is measured as its end point.
    if (l2 > 0) {
        const double t = ((x - a.X) * dx + (y - a.Y) * dy) / l2;
        if (t >= 0 && t <= 1) {
            const double px = a.X + t * dx - x, py = a.Y + t * dy - y;
            return px * px + py * py;
        }
    }
    return (b.X - x) * (b.X - x) + (b.Y - y) * (b.Y - y);
}

void TSegmentDistanceGrid::Build(const TVectorRecord* records, int32_t count, double cellSize) {
    records_ = records;
    segments_.clear();
    start_.clear();
    entries_.clear();
    double x1 = std::numeric_limits<double>::max(), y1 = x1, x2 = -x1, y2 = -x1;
    for (int32_t i = 1; i < count; ++i) {
        if (records[i].Op != op::Point) continue;
        segments_.push_back(i);
        for (int32_t k : {i - 1, i}) {
            x1 = std::min<double>(x1, records[k].X), x2 = std::max<double>(x2, records[k].X);
            y1 = std::min<double>(y1, records[k].Y), y2 = std::max<double>(y2, records[k].Y);
        }
    }
    // Without segments the box is still inverted and gives no grid size; Nearest2 returns start2
    // in that state.
    if (segments_.empty()) return;
    // The lower bound keeps the divisions by the cell size finite. Doubling example: a 10000 x
    // 10000 box with cell size 1 needs about 100 million cells, and 8 is the first size under the
    // limit, with 1251 x 1251.
    cell_ = std::max(cellSize, 1e-3);
    // Not more grid cells than the memory sensibly holds.
    while (((x2 - x1) / cell_ + 1) * ((y2 - y1) / cell_ + 1) > kMaxGridCells) cell_ *= 2;
    x0_ = x1, y0_ = y1;
    columns_ = static_cast<int32_t>((x2 - x1) / cell_) + 1;
    rows_ = static_cast<int32_t>((y2 - y1) / cell_) + 1;
    // Gives the cells of the segment's box, not just those it crosses: a diagonal segment gets
    // surplus entries but is never missed.
    auto cellRange = [&](int32_t end, int32_t& c1, int32_t& c2, int32_t& r1, int32_t& r2) {
        const TVectorRecord& a = records_[end - 1];
        const TVectorRecord& b = records_[end];
        c1 = static_cast<int32_t>((std::min(float{a.X}, float{b.X}) - x0_) / cell_);
        c2 = static_cast<int32_t>((std::max(float{a.X}, float{b.X}) - x0_) / cell_);
        r1 = static_cast<int32_t>((std::min(float{a.Y}, float{b.Y}) - y0_) / cell_);
        r2 = static_cast<int32_t>((std::max(float{a.Y}, float{b.Y}) - y0_) / cell_);
        c1 = std::clamp(c1, 0, columns_ - 1), c2 = std::clamp(c2, 0, columns_ - 1);
        r1 = std::clamp(r1, 0, rows_ - 1), r2 = std::clamp(r2, 0, rows_ - 1);
    };
    // The extra last element stays 0 and gives the final cell an end offset too.
    std::vector<int32_t> counts(static_cast<size_t>(columns_) * rows_ + 1, 0);
    for (int32_t end : segments_) {
        int32_t c1, c2, r1, r2;
        cellRange(end, c1, c2, r1, r2);
        for (int32_t r = r1; r <= r2; ++r)
            for (int32_t c = c1; c <= c2; ++c) ++counts[static_cast<size_t>(r) * columns_ + c];
    }
    start_.assign(counts.size(), 0);
    // Running sums turn counts into offsets: counts 2, 0, 3, 0 give starts 0, 2, 2, 5, so cell 2
    // owns entries 2 to 4.
    for (size_t k = 1; k < counts.size(); ++k) start_[k] = start_[k - 1] + counts[k - 1];
    entries_.resize(static_cast<size_t>(start_.back()));
    // Next free entry of each cell. This pass must visit exactly the cells counted before, hence
    // the shared cellRange.
    std::vector<int32_t> fill(start_.begin(), start_.end() - 1);
    for (int32_t end : segments_) {
        int32_t c1, c2, r1, r2;
        cellRange(end, c1, c2, r1, r2);
        for (int32_t r = r1; r <= r2; ++r)
            for (int32_t c = c1; c <= c2; ++c) entries_[static_cast<size_t>(fill[static_cast<size_t>(r) * columns_ + c]++)] = end;
    }
}

double TSegmentDistanceGrid::Nearest2(double x, double y, double start2) const {
    double best = start2;
    if (segments_.empty()) return best;
    // The point's cell (possibly outside the grid); rings of cells around it, nearest first.
    const int64_t pc = static_cast<int64_t>(std::floor((x - x0_) / cell_));
    // Floor matters below the grid: -0.5 cells must give row -1, where a plain cast gives 0.
    const int64_t pr = static_cast<int64_t>(std::floor((y - y0_) / cell_));
    // The ring from which the grid is reached at all.
    const int64_t reachC = std::max<int64_t>({0, -pc, pc - (columns_ - 1)});
    const int64_t reachR = std::max<int64_t>({0, -pr, pr - (rows_ - 1)});
    const int64_t firstRing = std::max(reachC, reachR);
    const int64_t lastRing = std::max<int64_t>({pc, columns_ - 1 - pc, pr, rows_ - 1 - pr, firstRing});
    for (int64_t k = firstRing; k <= lastRing; ++k) {
        // Every cell of ring k lies at least (k - 1) cells from the point.
        if (k >= 1) {
            const double gap = static_cast<double>(k - 1) * cell_;
            // With cell size 5 and best 80, ring 2 (gap 5) is still searched and ring 3 (gap 10)
            // ends the search.
            if (gap * gap >= best) break;
        }
        auto visit = [&](int64_t c, int64_t r) {
            if (c < 0 || r < 0 || c >= columns_ || r >= rows_) return;
            const size_t g = static_cast<size_t>(r * columns_ + c);
            for (int32_t e = start_[g]; e < start_[g + 1]; ++e)
                best = std::min(best, Measure2(entries_[static_cast<size_t>(e)], x, y));
        };
        if (k == 0) {
            visit(pc, pr);
            continue;
        }
        // The rows take the corners and the columns below leave them out, so no cell is visited
        // twice.
        for (int64_t c = pc - k; c <= pc + k; ++c) visit(c, pr - k), visit(c, pr + k);
        for (int64_t r = pr - k + 1; r <= pr + k - 1; ++r) visit(pc - k, r), visit(pc + k, r);
    }
    return best;
}

double TSegmentDistanceGrid::Nearest2Scan(double x, double y, double start2) const {
    double best = start2;
    for (int32_t end : segments_) best = std::min(best, Measure2(end, x, y));
    return best;
}

}  // namespace zevo
