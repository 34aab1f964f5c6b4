// A grid of the segments of a record buffer for the per-cell distance searches of the
// relief tools: every segment (an op-10 record and the record before it) is entered into
// each grid cell its box covers, and a search visits the segments ring by ring around a
// point until no farther ring can hold anything nearer than the caller's limit.
//
// The answers are those of the pass over every segment: a search only leaves out
// segments that lie farther than the limit, and callers that keep the first of equally
// near segments compare the segment numbers themselves.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

class SegmentGrid {
public:
    // The segments of the first count records: record i (i >= 1) with op 10 and record
    // i - 1. cellSize 0 chooses a size from the box and the number of segments.
    void Build(const TVectorRecord* records, int32_t count, float cellSize = 0.0f);
    bool Empty() const { return segments_.empty(); }
    // Calls visit(i) (i the end record of a segment) for every segment in the rings around
    // (x, y), nearest ring first, each segment once; visit may lower limit. Stops when the
    // next ring lies farther than limit from (x, y).
    template <class Visit>
    void Search(double x, double y, double& limit, Visit&& visit) const;
    // The box of the grid and its cell size.
    double X0() const { return x0_; }
    double Y0() const { return y0_; }
    double Cell() const { return cell_; }
    int32_t Columns() const { return columns_; }
    int32_t Rows() const { return rows_; }
    // The segments entered into grid cell (column, row).
    const int32_t* CellBegin(int32_t column, int32_t row) const { return entries_.data() + start_[Index(column, row)]; }
    const int32_t* CellEnd(int32_t column, int32_t row) const { return entries_.data() + start_[Index(column, row) + 1]; }

private:
    size_t Index(int32_t column, int32_t row) const { return static_cast<size_t>(row) * columns_ + column; }
    int32_t ColumnOf(double x) const;
    int32_t RowOf(double y) const;

    std::vector<int32_t> segments_;  // end record of each segment
    std::vector<int32_t> start_;     // grid cell -> first entry
    std::vector<int32_t> entries_;   // end records by grid cell
    mutable std::vector<uint32_t> seen_;
    mutable uint32_t query_ = 0;
    double x0_ = 0, y0_ = 0, cell_ = 1;
    int32_t columns_ = 0, rows_ = 0;
    int32_t records_ = 0;
};

template <class Visit>
void SegmentGrid::Search(double x, double y, double& limit, Visit&& visit) const {
    if (segments_.empty()) return;
    if (++query_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0u);
        query_ = 1;
    }
    const int32_t c0 = ColumnOf(x), r0 = RowOf(y);
    const int32_t maxRing = std::max({c0, columns_ - 1 - c0, r0, rows_ - 1 - r0});
    for (int32_t k = 0; k <= maxRing; ++k) {
        // Everything in ring k lies at least (k - 1) cells from the point.
        if (k >= 1 && (k - 1) * cell_ > limit) return;
        for (int32_t r = r0 - k; r <= r0 + k; ++r) {
            if (r < 0 || r >= rows_) continue;
            const bool edgeRow = r == r0 - k || r == r0 + k;
            for (int32_t c = c0 - k; c <= c0 + k; c += (edgeRow || k == 0) ? 1 : 2 * k) {
                if (c < 0 || c >= columns_) continue;
                for (const int32_t* e = CellBegin(c, r); e != CellEnd(c, r); ++e) {
                    if (seen_[static_cast<size_t>(*e)] == query_) continue;
                    seen_[static_cast<size_t>(*e)] = query_;
                    visit(*e);
                }
            }
        }
    }
}

}  // namespace zevo
