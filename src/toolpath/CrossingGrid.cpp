/*
 * Finds where segments of a record list cross by sorting them into a square raster and solving
 * pairs only within a cell. The extents of the segments fix the raster, a counting sort turns it
 * into one flat member table, and a walk over the cells hands each accepted crossing to report.
 * The counting and filling passes share one cell visitor, so the table's size and its contents
 * agree. A false from report or a true from Stop ends the walk at once, and what was reported
 * before then stays with the caller.
 */
#include "toolpath/CrossingGrid.h"

#include <algorithm>
#include <cmath>

#include "toolpath/PathFiles.h"

namespace zevo {

namespace {

constexpr double kSingleCellHalf = 10000.0;

struct Grid {
    int64_t cells = 1;
    bool single = true;
    double minX = -kSingleCellHalf, maxY = kSingleCellHalf, w = 2 * kSingleCellHalf, h = 2 * kSingleCellHalf;

    // The clamp keeps coordinates on or beyond the border in an edge cell: with minX 0, w 10 and 3
    // cells, x = 30 gives the quotient 3 and ends in column 2.
    int64_t Col(double x) const { return std::clamp<int64_t>(CellIndex((x - minX) / w), 0, cells - 1); }
    int64_t Row(double y) const { return std::clamp<int64_t>(CellIndex((maxY - y) / h), 0, cells - 1); }
};

}  // namespace

bool FindSegmentCrossings(const std::vector<TVectorRecord>& records, const std::vector<TPathSegment>& segments,
                          int64_t recordCount, const TCrossingSearch& search,
                          const std::function<bool(const TSegmentCrossing&)>& report) {
    if (segments.empty()) return true;
    Grid grid;
    const double perCell = recordCount < 10000 ? 80.0 : 100.0;
    // Cells per side, so the table grows with the record count: 32,000 records / 100 = 320, whose
    // root 17.9 rounds to 18, giving 324 cells.
    grid.cells = std::max<int64_t>(1, static_cast<int64_t>(std::nearbyint(std::sqrt(double(recordCount) / perCell))));
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    auto finite = [&](const TPathSegment& s) {
        return std::isfinite(records[s.A].X) && std::isfinite(records[s.A].Y) && std::isfinite(records[s.B].X) &&
               std::isfinite(records[s.B].Y);
    };
    for (const TPathSegment& s : segments)
        for (int64_t k : {s.A, s.B}) {
            // One NaN or infinite coordinate would spoil the extents of the whole grid, so its
            // segment is left out here as well as in forCells.
            if (!finite(s)) break;
            minX = std::min(minX, double(records[k].X));
            maxX = std::max(maxX, double(records[k].X));
            minY = std::min(minY, double(records[k].Y));
            maxY = std::max(maxY, double(records[k].Y));
        }
    if (grid.cells > 1) {
        grid.single = false;
        grid.minX = minX;
        grid.maxY = maxY;
        grid.w = (maxX - minX) / double(grid.cells);
        grid.h = (maxY - minY) / double(grid.cells);
        // Points in one vertical line give a width of 0; a width of 1 avoids the division by zero
        // and puts them all in column 0. The negated test also catches NaN.
        if (!(grid.w > 0) || !std::isfinite(grid.w)) grid.w = 1;
        if (!(grid.h > 0) || !std::isfinite(grid.h)) grid.h = 1;
    }
    // Stage 1: the segments into the cells their bounds touch (a counting sort keeps file
    // order within a cell).
    const int64_t cellCount = grid.cells * grid.cells;
    std::vector<int64_t> first(static_cast<size_t>(cellCount) + 1, 0);
    auto forCells = [&](const TPathSegment& s, auto&& visit) {
        if (!finite(s)) return;  // a damaged coordinate crosses nothing
        const TVectorRecord& a = records[s.A];
        const TVectorRecord& b = records[s.B];
        double x0 = std::min(+a.X, +b.X), x1 = std::max(+a.X, +b.X);
        double y0 = std::min(+a.Y, +b.Y), y1 = std::max(+a.Y, +b.Y);
        // Without this test the clamp in Col and Row would pull segments from outside into the
        // single cell. A larger grid spans all finite segments and needs no such test.
        if (grid.single &&
            (x1 < -kSingleCellHalf || x0 > kSingleCellHalf || y1 < -kSingleCellHalf || y0 > kSingleCellHalf))
            return;
        // A little slack so that a crossing computed on a cell border finds both segments.
        const double slack = 1e-7 * (1.0 + std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)}));
        x0 -= slack;
        x1 += slack;
        y0 -= slack;
        y1 += slack;
        // Rows count downward from maxY, so the upper bound y1 gives the first row.
        const int64_t c0 = grid.Col(x0), c1 = grid.Col(x1), r0 = grid.Row(y1), r1 = grid.Row(y0);
        for (int64_t r = r0; r <= r1; ++r)
            for (int64_t c = c0; c <= c1; ++c) visit(r * grid.cells + c);
    };
    // Counting one place up makes the running sum give start offsets: counts 2, 0, 3 become 0, 2,
    // 2, 5, and cell c owns first[c] up to first[c + 1].
    for (const TPathSegment& s : segments) forCells(s, [&](int64_t cell) { ++first[cell + 1]; });
    for (int64_t c = 0; c < cellCount; ++c) first[c + 1] += first[c];
    // Segment numbers are kept in 32 bits (a list of 2^31 segments would take 48 GB).
    std::vector<uint32_t> members(static_cast<size_t>(first[cellCount]));
    {
        std::vector<int64_t> fill(first.begin(), first.end() - 1);
        for (size_t k = 0; k < segments.size(); ++k)
            forCells(segments[k], [&](int64_t cell) { members[fill[cell]++] = static_cast<uint32_t>(k); });
    }
    // Stage 2: every segment against the later ones of its cell. The bounds and ends of the
    // cell's members are laid side by side first, so that the bounds test of the pairs runs
    // over one small array.
    const double lo = search.Strict ? 0.00001 : 0.0, hi = search.Strict ? 0.999999 : 1.0;
    struct Member {
        float x0, x1, y0, y1;
        int32_t a, b;
    };
    std::vector<Member> cellMembers;
    int64_t outer = 0;
    for (int64_t cell = 0; cell < cellCount; ++cell) {
        const int64_t row = cell / grid.cells, col = cell % grid.cells;
        cellMembers.clear();
        for (int64_t m = first[cell]; m < first[cell + 1]; ++m) {
            const TPathSegment& s = segments[members[m]];
            const TVectorRecord& p0 = records[s.A];
            const TVectorRecord& p1 = records[s.B];
            cellMembers.push_back({std::min(+p0.X, +p1.X), std::max(+p0.X, +p1.X), std::min(+p0.Y, +p1.Y),
                                   std::max(+p0.Y, +p1.Y), s.A, s.B});
        }
        const int64_t count = first[cell + 1] - first[cell];
        for (int64_t m = 0; m < count; ++m) {
            if (search.Stop && (++outer & 16383) == 0 && search.Stop()) return false;
            const Member& si = cellMembers[m];
            const TVectorRecord& p0 = records[si.a];
            const TVectorRecord& p1 = records[si.b];
            const double dx = double(p1.X) - p0.X, dy = double(p1.Y) - p0.Y;
            for (int64_t q = m + 1; q < count; ++q) {
                const Member& sj = cellMembers[q];
                if (sj.x1 < si.x0 || sj.x0 > si.x1 || sj.y1 < si.y0 || sj.y0 > si.y1) continue;
                // Neighbours are told by record number only. The last and first segments of a
                // closed contour meet at equal coordinates under different numbers, so the
                // non-strict search does report that point.
                if (sj.a == si.b || sj.b == si.a) continue;  // neighbours share their end
                const TVectorRecord& q0 = records[sj.a];
                const TVectorRecord& q1 = records[sj.b];
                const double ex = double(q0.X) - q1.X, ey = double(q0.Y) - q1.Y;
                const double den = dy * ex - dx * ey;
                // Parallel segments, overlapping ones included, and segments of zero length report
                // nothing.
                if (den == 0) continue;
                // Solves p0 + s * (p1 - p0) = q0 + t * (q1 - q0). For (0,0)-(10,0) and
                // (4,-5)-(4,5), den is 100, s 0.4 and t 0.5, which gives the point (4, 0).
                const double s = ((double(q0.Y) - p0.Y) * ex - (double(q0.X) - p0.X) * ey) / den;
                const double t = ((double(q0.X) - p0.X) * dy - (double(q0.Y) - p0.Y) * dx) / den;
                if (search.Strict ? !(s > lo && s < hi && t > lo && t < hi) : !(s >= lo && s <= hi && t >= lo && t <= hi))
                    continue;
                const double x = p0.X + s * dx, y = p0.Y + s * dy;
                // A pair sharing several cells is solved in each of them; only the cell holding
                // the point lets it through.
                if (!grid.single && (grid.Row(y) != row || grid.Col(x) != col)) continue;
                TSegmentCrossing c;
                c.I = members[first[cell] + m];
                c.J = members[first[cell] + q];
                c.S = s;
                c.X = x;
                c.Y = y;
                if (!report(c)) return false;
            }
        }
        if (search.CellDone) search.CellDone(cell + 1, cellCount);
    }
    return true;
}

}  // namespace zevo
