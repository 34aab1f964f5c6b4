// The nearest of many segments to a point, found through a grid of cells instead of a
// look at every segment: the measures of the outline and offset tests ask it for every
// sample along another set of edges.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace zevo::test {

struct GridPoint {
    double x = 0, y = 0;
};
struct GridSegment {
    GridPoint a, b;
};

// Distance of p from the segment a-b (from a when the segment has no length).
inline double DistanceToSegment(GridPoint p, GridPoint a, GridPoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

class SegmentGrid {
public:
    explicit SegmentGrid(std::vector<GridSegment> segments) : segments_(std::move(segments)) {
        if (segments_.empty()) return;
        for (const GridSegment& s : segments_) {
            minX_ = std::min({minX_, s.a.x, s.b.x}), maxX_ = std::max({maxX_, s.a.x, s.b.x});
            minY_ = std::min({minY_, s.a.y, s.b.y}), maxY_ = std::max({maxY_, s.a.y, s.b.y});
        }
        cell_ = std::max({maxX_ - minX_, maxY_ - minY_, 1e-6}) / std::max(1.0, std::sqrt(double(segments_.size())));
        nx_ = static_cast<int>((maxX_ - minX_) / cell_) + 1;
        ny_ = static_cast<int>((maxY_ - minY_) / cell_) + 1;
        cells_.resize(static_cast<size_t>(nx_) * ny_);
        for (size_t k = 0; k < segments_.size(); ++k) {
            const GridSegment& s = segments_[k];
            for (int j = Row(std::min(s.a.y, s.b.y)); j <= Row(std::max(s.a.y, s.b.y)); ++j)
                for (int i = Column(std::min(s.a.x, s.b.x)); i <= Column(std::max(s.a.x, s.b.x)); ++i)
                    cells_[static_cast<size_t>(j) * nx_ + i].push_back(k);
        }
    }

    bool Empty() const { return segments_.empty(); }

    // The distance of p from the nearest segment (infinite when there is none). The cells
    // are looked at ring by ring around p's own until no farther cell can hold a nearer
    // segment, so the answer is the nearest of all of them.
    double Nearest(GridPoint p) const {
        double best = INFINITY;
        if (segments_.empty()) return best;
        const int ci = Column(p.x), cj = Row(p.y);
        for (int r = 0; r <= std::max(nx_, ny_); ++r) {
            for (int j = cj - r; j <= cj + r; ++j) {
                if (j < 0 || j >= ny_) continue;
                const bool edgeRow = j == cj - r || j == cj + r;
                for (int i = ci - r; i <= ci + r; i += edgeRow || r == 0 ? 1 : 2 * r) {
                    if (i < 0 || i >= nx_) continue;
                    for (size_t k : cells_[static_cast<size_t>(j) * nx_ + i])
                        best = std::min(best, DistanceToSegment(p, segments_[k].a, segments_[k].b));
                }
            }
            // Every cell not looked at yet lies at least r cells beyond p's own.
            if (best <= r * cell_) break;
        }
        return best;
    }

private:
    int Column(double x) const { return std::clamp(static_cast<int>(std::floor((x - minX_) / cell_)), 0, nx_ - 1); }
    int Row(double y) const { return std::clamp(static_cast<int>(std::floor((y - minY_) / cell_)), 0, ny_ - 1); }

    std::vector<GridSegment> segments_;
    std::vector<std::vector<size_t>> cells_;
    double minX_ = INFINITY, minY_ = INFINITY, maxX_ = -INFINITY, maxY_ = -INFINITY, cell_ = 1;
    int nx_ = 1, ny_ = 1;
};

}  // namespace zevo::test
