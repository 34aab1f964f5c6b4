/*
 * Raises a surface inside closed contours from their boundary up to a crest curve. The height of a
 * cell is read from a profile at the ratio of its distance from the boundary to the distance
 * between boundary and crest, and is scaled by a factor carried along the crest. TCrestSurface
 * answers this for single points with the help of grids over both record lists,
 * FillCrestSurfaceRaster asks it for the cells of each scan line, and ComputeCrestCurveSurface
 * supplies profile, area and crest from work files. The tool part passes its data through the same
 * work files, so the order in which they are written and read matters throughout.
 */
#include "reliefpatterns/CrestCurveSurfaceTool.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/ContourFill.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefGapFill.h"
#include "relief/ScanCrossings.h"
#include "reliefmodel/ContourDistanceRelief.h"
#include "reliefmodel/LineProfileCommands.h"
#include "reliefmodel/PathReliefKernel.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "reliefmodel/SurfaceToolProperties.h"
#include "relieftools/ContourReliefTool.h"
#include "toolpath/ToolpathServices.h"
#include "ui/ChoiceMenus.h"
#include "ui/ObjectSelection.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

// A limit on the squared distance, as LineBoundary compares squares: crossings farther than about
// 9999 from the point are ignored.
constexpr double kMethod1Limit = 99980000.0;
// Given as a fraction of the connection's length. It leaves out the crossing at the starting point
// itself, so a point lying on the crest is not cut off by the segment it lies on.
constexpr double kCrossingBeyond = 0.001;

struct TPt {
    double X, Y;
};

// A uniform grid over records: record i listed in every cell its segment (from record
// i - 1, or the point alone for a contour start) touches.
struct TRecordGrid {
    double X0 = 0, Y0 = 0, Cell = 1;
    int32_t Nx = 1, Ny = 1;
    std::vector<int32_t> First;  // Nx * Ny + 1 offsets into Items
    std::vector<int32_t> Items;

    // Floor instead of a plain cast, so that positions left of the grid give negative cells: -0.5
    // becomes -1, not 0. Nearest and CrossesCrest rely on this to recognise points outside.
    int32_t CellX(double x) const { return static_cast<int32_t>(std::floor((x - X0) / Cell)); }
    int32_t CellY(double y) const { return static_cast<int32_t>(std::floor((y - Y0) / Cell)); }

    // Works in two passes over the same visit function: the first counts the entries per cell, the
    // second files the record numbers. The records of cell c then stand in Items from First[c] up
    // to, but not including, First[c + 1].
    void Build(const std::vector<TVectorRecord>& r) {
        // First stays empty here, so a grid over no records must not be searched. Nearest tests
        // for this itself; CrossesCrest is reached only after NearestCrest has found a crest
        // point.
        if (r.empty()) return;
        double x1 = r[0].X, x2 = x1, y1 = r[0].Y, y2 = y1, sum = 0;
        for (size_t i = 0; i < r.size(); ++i) {
            x1 = std::min<double>(x1, r[i].X), x2 = std::max<double>(x2, r[i].X);
            y1 = std::min<double>(y1, r[i].Y), y2 = std::max<double>(y2, r[i].Y);
            if (i > 0 && r[i].Op != op::ContourStart) sum += std::hypot(r[i].X - r[i - 1].X, r[i].Y - r[i - 1].Y);
        }
        // The small minimum keeps Cell above zero when the records all lie on one point.
        const double extent = std::max({x2 - x1, y2 - y1, 1e-6});
        const double n = static_cast<double>(r.size());
        // The first term aims at about one cell per record, the second keeps segments of average
        // length from spreading over many cells, and the third limits the grid to about 2049 cells
        // a side. For 100 records over 50 x 50 with a total length of 200 the terms are 5, 2 and
        // 0.024, so Cell is 5 and Nx is 11.
        Cell = std::max({extent / std::sqrt(n), sum / n, extent / 2048.0});
        X0 = x1, Y0 = y1;
        Nx = static_cast<int32_t>((x2 - x1) / Cell) + 1;
        Ny = static_cast<int32_t>((y2 - y1) / Cell) + 1;
        std::vector<int32_t> counts(static_cast<size_t>(Nx) * static_cast<size_t>(Ny) + 1, 0);
        // Visits the cells of the segment's bounding box, which may be more than the segment
        // touches. That costs some extra tests but misses nothing.
        auto visit = [&](size_t i, auto&& f) {
            double ax = r[i].X, ay = r[i].Y, bx = ax, by = ay;
            if (i > 0 && r[i].Op != op::ContourStart) bx = r[i - 1].X, by = r[i - 1].Y;
            const int32_t cx1 = std::clamp(CellX(std::min(ax, bx)), 0, Nx - 1),
                          cx2 = std::clamp(CellX(std::max(ax, bx)), 0, Nx - 1);
            const int32_t cy1 = std::clamp(CellY(std::min(ay, by)), 0, Ny - 1),
                          cy2 = std::clamp(CellY(std::max(ay, by)), 0, Ny - 1);
            for (int32_t y = cy1; y <= cy2; ++y)
                for (int32_t x = cx1; x <= cx2; ++x)
                    f(static_cast<size_t>(y) * static_cast<size_t>(Nx) + static_cast<size_t>(x));
        };
        // Counting one place further on lets the running sum below turn the counts into start
        // offsets: 0, 2, 0, 3 becomes 0, 2, 2, 5.
        for (size_t i = 0; i < r.size(); ++i) visit(i, [&](size_t c) { ++counts[c + 1]; });
        for (size_t c = 1; c < counts.size(); ++c) counts[c] += counts[c - 1];
        // Copied before the second pass, which uses counts as write positions and moves them on.
        First = counts;
        Items.resize(static_cast<size_t>(counts.back()));
        for (size_t i = 0; i < r.size(); ++i)
            visit(i, [&](size_t c) { Items[static_cast<size_t>(counts[c]++)] = static_cast<int32_t>(i); });
    }
};

// The candidate of record i for the point p: the foot on its segment when within it, else
// the record's own point (a contour start is a vertex). t is the segment parameter of the
// candidate (1 for the record's point).
TPt Candidate(const std::vector<TVectorRecord>& r, size_t i, TPt p, double& t) {
    t = 1.0;
    const TPt b{r[i].X, r[i].Y};
    if (i == 0 || r[i].Op == op::ContourStart) return b;
    const TPt a{r[i - 1].X, r[i - 1].Y};
    const double dx = b.X - a.X, dy = b.Y - a.Y, l2 = dx * dx + dy * dy;
    // A segment of length zero has no foot and falls through to the record's own point.
    if (l2 > 0) {
        const double u = ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / l2;
        // A foot before the start of the segment also yields b, not a. Nothing is lost by that, as
        // a is the candidate of record i - 1.
        if (u >= 0 && u <= 1) {
            t = u;
            return TPt{a.X + u * dx, a.Y + u * dy};
        }
    }
    return b;
}

// Left squared, since the searches only compare distances; the root is taken where a length is
// needed.
double D2(TPt a, TPt b) { return (a.X - b.X) * (a.X - b.X) + (a.Y - b.Y) * (a.Y - b.Y); }

// The parameters of the crossing of the lines p + s (q - p) and a + u (b - a); false when
// parallel.
bool LineCrossing(TPt p, TPt q, TPt a, TPt b, double& s, double& u) {
    // For p (0, 0), q (4, 0), a (1, -1) and b (1, 1) den is 8, s is 0.25 and u is 0.5: the
    // crossing lies at (1, 0). Neither parameter is limited here; the callers decide which range
    // counts.
    const double dx = q.X - p.X, dy = q.Y - p.Y, ex = b.X - a.X, ey = b.Y - a.Y;
    const double den = dx * ey - dy * ex;
    // Zero also when either pair of points coincides, so a connection of no length crosses
    // nothing.
    if (den == 0.0) return false;
    const double wx = a.X - p.X, wy = a.Y - p.Y;
    s = (wx * ey - wy * ex) / den;
    u = (wx * dy - wy * dx) / den;
    return true;
}

}  // namespace

struct TCrestSurface::TImpl {
    std::vector<TVectorRecord> Area, Crest;
    std::vector<float> Factor;  // the crest's height factor at each record
    TRecordGrid AreaGrid, CrestGrid;
    // Seen[i] equal to Stamp means that record i was already tested in the current search, which
    // spares clearing the array for each cell of the raster. Both grids share it. As const queries
    // change these two fields, one surface must not be queried from several threads at once.
    mutable std::vector<uint32_t> Seen;
    mutable uint32_t Stamp = 0;

    // The nearest candidate over all records (ties: the lowest index) that accept takes;
    // false when none.
    template <class Accept>
    bool Nearest(const std::vector<TVectorRecord>& r, const TRecordGrid& g, TPt p, Accept accept, size_t& best, TPt& at,
                 double& bestT) const {
        if (r.empty()) return false;
        if (Seen.size() < r.size()) Seen.assign(r.size(), 0);
        // When the counter wraps to 0, old marks could match again, so the array is cleared and
        // counting restarts at 1.
        if (++Stamp == 0) std::fill(Seen.begin(), Seen.end(), 0), Stamp = 1;
        double bestD2 = std::numeric_limits<double>::infinity();
        bool found = false;
        const int32_t cx = g.CellX(p.X), cy = g.CellY(p.Y);
        // Enough rings to cover the whole grid from the cell of p, even if p lies outside it: cx =
        // -3 with Nx = 10 needs 13 columns, plus one in reserve.
        const int32_t reach = std::max({std::abs(cx), std::abs(cx - g.Nx), std::abs(cy), std::abs(cy - g.Ny)}) + 1;
        for (int32_t ring = 0; ring <= reach; ++ring) {
            for (int32_t y = cy - ring; y <= cy + ring; ++y) {
                if (y < 0 || y >= g.Ny) continue;
                const bool edgeRow = y == cy - ring || y == cy + ring;
                // The top and bottom rows of a ring are walked cell by cell; in the rows between,
                // the step of 2 * ring jumps from the left edge to the right one. Inner cells were
                // searched by the earlier rings.
                for (int32_t x = cx - ring; x <= cx + ring; x += edgeRow ? 1 : 2 * std::max(ring, 1)) {
                    if (x < 0 || x >= g.Nx) continue;
                    const size_t c = static_cast<size_t>(y) * static_cast<size_t>(g.Nx) + static_cast<size_t>(x);
                    for (int32_t k = g.First[c]; k < g.First[c + 1]; ++k) {
                        const auto i = static_cast<size_t>(g.Items[static_cast<size_t>(k)]);
                        if (Seen[i] == Stamp) continue;
                        Seen[i] = Stamp;
                        double t = 0;
                        const TPt q = Candidate(r, i, p, t);
                        const double d2 = D2(p, q);
                        // The distance is tested before accept, because accept may start a search
                        // over the crest. On equal distance the lower index wins, which makes the
                        // result independent of the order in which cells are visited.
                        if (d2 > bestD2 || (d2 == bestD2 && i > best)) continue;
                        if (!accept(q)) continue;
                        bestD2 = d2, best = i, at = q, bestT = t, found = true;
                    }
                    if (ring == 0) break;
                }
            }
            // After ring k whatever lies within k * Cell of p has been tested. With Cell = 5 and
            // ring = 2 a find at distance 7 ends the search, while one at 12 needs further rings,
            // because something nearer may still follow.
            const double bound = static_cast<double>(ring) * g.Cell;
            if (found && bestD2 < bound * bound) break;
        }
        return found;
    }

    // True when the connection from p to q crosses a crest segment beyond 0.001 of its
    // length and nearer to p than q.
    bool CrossesCrest(TPt p, TPt q) const {
        // Only segments filed in the cells of the connection's bounding box can cross it. A
        // segment listed in several of these cells may be tested again, which does not change the
        // answer.
        const int32_t x1 = std::clamp(CrestGrid.CellX(std::min(p.X, q.X)), 0, CrestGrid.Nx - 1);
        const int32_t x2 = std::clamp(CrestGrid.CellX(std::max(p.X, q.X)), 0, CrestGrid.Nx - 1);
        const int32_t y1 = std::clamp(CrestGrid.CellY(std::min(p.Y, q.Y)), 0, CrestGrid.Ny - 1);
        const int32_t y2 = std::clamp(CrestGrid.CellY(std::max(p.Y, q.Y)), 0, CrestGrid.Ny - 1);
        // Clamping would move a box lying wholly beside the grid onto its edge cells; such a
        // connection cannot meet the crest and is settled here.
        if (CrestGrid.CellX(std::max(p.X, q.X)) < 0 || CrestGrid.CellX(std::min(p.X, q.X)) >= CrestGrid.Nx ||
            CrestGrid.CellY(std::max(p.Y, q.Y)) < 0 || CrestGrid.CellY(std::min(p.Y, q.Y)) >= CrestGrid.Ny)
            return false;
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = x1; x <= x2; ++x) {
                const size_t c = static_cast<size_t>(y) * static_cast<size_t>(CrestGrid.Nx) + static_cast<size_t>(x);
                for (int32_t k = CrestGrid.First[c]; k < CrestGrid.First[c + 1]; ++k) {
                    const auto i = static_cast<size_t>(CrestGrid.Items[static_cast<size_t>(k)]);
                    if (i == 0 || Crest[i].Op == op::ContourStart) continue;
                    double s = 0, u = 0;
                    if (!LineCrossing(p, q, TPt{Crest[i - 1].X, Crest[i - 1].Y}, TPt{Crest[i].X, Crest[i].Y}, s, u))
                        continue;
                    // The end q is excluded, so a boundary point lying on the crest itself stays
                    // reachable. The ends of the crest segment are included, so that no connection
                    // slips through at a vertex.
                    if (u >= 0 && u <= 1 && s > kCrossingBeyond && s < 1.0) return true;
                }
            }
        return false;
    }

    // The nearest point of the crest with its height factor.
    bool NearestCrest(TPt p, TPt& c, float& f) const {
        size_t i = 0;
        double t = 0;
        if (!Nearest(
                Crest, CrestGrid, p, [](TPt) { return true; }, i, c, t))
            return false;
        // Interpolates between the factors at both ends: 1.0 and 0.5 with t = 0.25 give 0.875. A
        // contour start has no segment before it and supplies its own factor.
        f = (i == 0 || Crest[i].Op == op::ContourStart)
                ? Factor[i]
                : static_cast<float>(Factor[i - 1] + (Factor[i] - Factor[i - 1]) * t);
        return true;
    }

    // Method 1's boundary point: the crossing of the line through p towards c nearest to p
    // whose connection to p does not cross the crest.
    bool LineBoundary(TPt p, TPt c, TPt& q) const {
        double best = kMethod1Limit;
        bool found = false;
        // A second point on the line, so s is measured in units of the distance from p to c.
        // Negative s is allowed too: the boundary may lie on the side facing away from the crest,
        // which is the usual case for a point between the two.
        const TPt dir{p.X + (c.X - p.X), p.Y + (c.Y - p.Y)};
        for (size_t i = 1; i < Area.size(); ++i) {
            if (Area[i].Op == op::ContourStart) continue;
            double s = 0, u = 0;
            if (!LineCrossing(p, dir, TPt{Area[i - 1].X, Area[i - 1].Y}, TPt{Area[i].X, Area[i].Y}, s, u)) continue;
            if (u < 0 || u > 1) continue;
            const TPt x{p.X + s * (dir.X - p.X), p.Y + s * (dir.Y - p.Y)};
            const double d2 = D2(p, x);
            // The cheap distance test comes first, so the crest is searched only for crossings
            // that would improve the result. If none is found, q keeps the value set by the
            // caller.
            if (d2 < best && !CrossesCrest(p, x)) best = d2, q = x, found = true;
        }
        return found;
    }

    // The crossing of the crest with the line through p towards q nearest to p.
    bool LineCrest(TPt p, TPt q, TPt& c, float& f) const {
        // Searches the whole line, not just the stretch between p and q, since the crest normally
        // lies on the other side of p from the boundary point. Without a crossing c and f stay as
        // the caller set them.
        double best = std::numeric_limits<double>::infinity();
        bool found = false;
        for (size_t i = 1; i < Crest.size(); ++i) {
            if (Crest[i].Op == op::ContourStart) continue;
            double s = 0, u = 0;
            if (!LineCrossing(p, q, TPt{Crest[i - 1].X, Crest[i - 1].Y}, TPt{Crest[i].X, Crest[i].Y}, s, u)) continue;
            if (u < 0 || u > 1) continue;
            const TPt x{p.X + s * (q.X - p.X), p.Y + s * (q.Y - p.Y)};
            const double d2 = D2(p, x);
            if (d2 < best) {
                best = d2, c = x, found = true;
                f = static_cast<float>(Factor[i - 1] + (Factor[i] - Factor[i - 1]) * u);
            }
        }
        return found;
    }
};

TCrestSurface::TCrestSurface(const std::vector<TVectorRecord>& area, const std::vector<TVectorRecord>& crest)
    : Impl(std::make_unique<TImpl>()) {
    Impl->Area = area;
    Impl->Crest = crest;
    Impl->Factor.resize(crest.size());
    for (size_t i = 0; i < crest.size(); ++i) {
        const TVectorRecord& r = crest[i];
        // Plain points count as full height, other points carry their factor in Z. The Z of a
        // contour start is not used as a height, so the start takes the factor of the record after
        // it, or 1 if that is a plain point or there is none.
        if (r.Op == op::Point)
            Impl->Factor[i] = 1.0f;
        else if (r.Op == op::ContourStart)
            Impl->Factor[i] = (i + 1 < crest.size() && crest[i + 1].Op != op::Point) ? crest[i + 1].Z : 1.0f;
        else
            Impl->Factor[i] = r.Z;
    }
    // The grids store indices into these copies, so Area and Crest must not change after this.
    Impl->AreaGrid.Build(Impl->Area);
    Impl->CrestGrid.Build(Impl->Crest);
}

// Defined here, where TImpl is complete, because destroying the pointer needs the full type.
TCrestSurface::~TCrestSurface() {}

// Finds d1, the distance from the boundary, and d2, the distance between boundary and crest, by
// the chosen method and looks up the profile at d1 / d2. The result is relative; the caller adds
// the base height.
float TCrestSurface::CrestCellHeight(double x, double y, int32_t method, const TProfileTable& profile) const {
    const TImpl& m = *Impl;
    const TPt p{x, y};
    TPt c{0, 0};
    float f = 1.0f;
    if (!m.NearestCrest(p, c, f)) return 0.0f;
    double d1 = 0, d2 = 0;
    // If the crest blocks each candidate, q stays at the far point set here and Nearest's false
    // result is not needed.
    auto nearestBoundary = [&](TPt& q) {
        size_t i = 0;
        double t = 0;
        q = TPt{kNoCrossingX, 0};
        m.Nearest(
            m.Area, m.AreaGrid, p, [&](TPt cand) { return !m.CrossesCrest(p, cand); }, i, q, t);
    };
    // Measures along the line through p and its nearest crest point. With the boundary at x = 0,
    // the crest at x = 10 and p at x = 4, d1 is 4, d2 is 10 and the ratio 0.4. For p exactly on
    // the crest no line exists; q stays at the far point, d1 equals d2 and the end height results.
    if (method == 1) {
        TPt q{kNoCrossingX, 0};
        m.LineBoundary(p, c, q);
        d1 = std::sqrt(D2(p, q)), d2 = std::sqrt(D2(c, q));
    } else if (method == 3) {
        // Compares two routes: e is the boundary-to-crest length on the line through the nearest
        // crest point, mm the one on the line through the nearest boundary point. The shorter
        // route decides; 10000 marks a route for which no crossing was found. With e = 10 and mm =
        // 8 the second is taken, d2 is 8 and the factor comes from its own crest crossing.
        TPt q1{kNoCrossingX, 0};
        double e = 10000.0;
        TPt c1 = c;
        if (m.LineBoundary(p, c, q1))
            e = std::sqrt(D2(c, q1));
        else
            c1 = TPt{0, 0};
        TPt q2{kNoCrossingX, 0};
        nearestBoundary(q2);
        TPt c2{kNoCrossingX, 0};
        float f2 = 1.0f;
        double mm = 10000.0;
        if (m.LineCrest(p, q2, c2, f2)) mm = std::sqrt(D2(c2, q2));
        if (e >= mm) {
            d1 = std::sqrt(D2(p, q2));
            c = c2, f = f2;
        } else {
            d1 = std::sqrt(D2(p, q1));
            c = c1;
        }
        d2 = std::min(e, mm);
    } else {
        // The remaining methods add the two nearest distances, which need not lie on one line: 3
        // to the boundary and 6 to the crest give 3 / 9. The ratio cannot exceed 1 here.
        TPt q{kNoCrossingX, 0};
        nearestBoundary(q);
        d1 = std::sqrt(D2(p, q));
        d2 = std::sqrt(D2(p, c)) + d1;
    }
    // Covers a point where boundary and crest meet, as well as a NaN, before the division.
    if (!(d2 > 0)) return 0.0f;
    const double r = d1 / d2;
    if (r >= 1) return profile.EndHeight * f;
    // Takes the table entry below without interpolation: r = 0.5 with Length 8 and Step 0.25 reads
    // entry 16. The clamp keeps the index inside the table.
    const auto i = std::clamp<int64_t>(static_cast<int64_t>(r * profile.Length / profile.Step), 0, kProfileHeights - 1);
    return profile.Heights[i] * f;
}

// ---- The kernel -------------------------------------------------------------------------------------

bool FillCrestSurfaceRaster(const std::vector<TVectorRecord>& area, const std::vector<TVectorRecord>& crest,
                            int32_t method, const TProfileTable& profile, float base, int32_t step, bool draw,
                            TReliefWork& raster) {
    const TReliefHeader h = raster.Header;
    // Having nothing to fill counts as success; false is kept for a scan ended by Esc.
    if (raster.RowTable.empty() || area.empty() || crest.empty()) return true;
    const TCrestSurface surface(area, crest);
    // Starts inside out, so the first record sets both corners.
    TWorldRect box{0, 1e30f, 1e30f, 0, -1e30f, -1e30f};
    for (const TVectorRecord& r : area) {
        const float x = r.X, y = r.Y;  // packed fields: copied
        box.X1 = std::min(static_cast<float>(box.X1), x), box.Y1 = std::min(static_cast<float>(box.Y1), y);
        box.X2 = std::max(static_cast<float>(box.X2), x), box.Y2 = std::max(static_cast<float>(box.Y2), y);
    }
    // A step of 0 would divide by zero in the remainder test of span.
    step = std::max(step, 1);
    // Set by lineStart and read by span, so lineStart has to run for a scan line before its spans
    // do.
    int16_t* row = nullptr;
    double rowY = 0;
    // The progress bar runs over the scan lines of the area's box.
    int32_t lines = 0;
    ReliefProgressStart(static_cast<int32_t>((box.Y2 - box.Y1) / h.CellSizeY) + 1);
    auto lineStart = [&](double y) {
        ReliefProgressStep(++lines);
        const int32_t k = GridRowAtY(h, static_cast<float>(y));
        row = raster.RowTable[static_cast<size_t>(k)];
        // The y of the grid row itself, not the scan line's y, so heights are computed at the
        // position the cell stands for.
        rowY = h.OriginY + static_cast<double>(k) * h.CellSizeY;
    };
    auto span = [&](double y, int32_t c1, int32_t c2) {
        for (int32_t c = c1; c <= c2; ++c) {
            // Computes only each step-th column, plus two cells at either end so that the edges
            // stay exact. With step 4 a span from 10 to 30 computes 10, 11, 12, 16, 20, 24, 28, 29
            // and 30; FillRowGapsRaw closes the rest after the scan.
            if (step > 1 && c % step != 0 && c > c1 + 1 && c < c2 - 1) continue;
            const double x = h.OriginX + static_cast<double>(c) * h.CellSizeX;
            int16_t raw = 0;
            if (!PathRawOfHeight(surface.CrestCellHeight(x, rowY, method, profile) + base, h.ZStep, raw)) continue;
            // Where spans meet the same cell more than once, the higher value stays.
            if (raw > row[c]) row[c] = raw;
        }
        if (draw) {
            int32_t sx = 0, sy = 0;
            WorldToScreenLong(h.OriginX, static_cast<float>(y), sx, sy);
            DrawCellSpanRaw(h, c1, c2, sy);
        }
    };
    bool escaped = false;
    ScanContourSpans(h, area.data(), static_cast<int32_t>(area.size()), box, true, lineStart, span, escaped);
    return !escaped;
}

void ComputeCrestCurveSurface(uint8_t mode, int32_t kind, int32_t method, float a, float b, float d, int32_t step,
                              bool draw) {
    // The profile travels through the scratch file, whose former content is lost. Callers must
    // have taken back anything they kept there.
    BuildProfileTempFile(kind, a, b);
    auto profile = std::make_unique<TProfileTable>();
    LoadProfileTable(WorkFilePath(kScratchFile), *profile, 1.0f, 1.0f);
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    std::vector<TVectorRecord> area;
    TWorldRect box{};
    int32_t count = 0;
    // The active file must hold just the area at this point; the crest is read from its own file
    // below.
    LoadActiveObjectsBox(area, box, count);
    area.resize(static_cast<size_t>(std::max(count, 0)));
    std::vector<TVectorRecord> crest = ReadVectorRecordFile(WorkFilePath(kCrestCurveFile));
    CalcErrorCode = 0;
    if (!raster.RowTable.empty() && profile->Step > 0) {
        // On Esc the gaps are left unfilled and the error code is set before the raster is closed.
        if (!FillCrestSurfaceRaster(area, crest, method, *profile, d, step, draw, raster))
            CalcErrorCode = 1;
        else if (step > 1)
            FillRowGapsRaw(raster, static_cast<int16_t>(step));
    }
    CloseReliefWork(raster, snapshotFlag, mode);
}

// ---- Files --------------------------------------------------------------------------------------------

std::vector<TVectorRecord> ReadVectorRecordFile(const std::string& name) {
    std::vector<TVectorRecord> records;
    // ReliefStatus is put back after reading, so a file that cannot be read gives an empty list
    // without leaving an error behind.
    const int16_t status = ReliefStatus;
    if (!ReadWholeFile(name, records)) records.clear();
    ReliefStatus = status;
    return records;
}

// Rewrites the chosen object as a single contour of 3D points, whose Z is the height factor. A
// start at (0, 0) with plain points at (10, 0) and (20, 0) becomes the same start followed by 3D
// points at (0, 0), (10, 0) and (20, 0), each with factor 1. An empty source writes an empty file.
void MakeCrestCurveFile(const std::string& source, const std::string& target) {
    const std::vector<TVectorRecord> in = ReadVectorRecordFile(source);
    std::vector<TVectorRecord> out;
    if (!in.empty()) {
        out.push_back(in[0]);
        size_t next = 1;
        if (in.size() > 1) {
            if (in[1].Op != op::Point3D) {
                out.push_back(TVectorRecord{op::Point3D, in[0].X, in[0].Y, 1.0f});
                out.push_back(TVectorRecord{op::Point3D, in[1].X, in[1].Y, 1.0f});
            } else {
                out.push_back(in[1]);
            }
            next = 2;
        }
        // Later contour starts are turned into 3D points as well, which joins several contours
        // into one crest. Existing 3D points keep their factors.
        for (size_t i = next; i < in.size(); ++i)
            out.push_back(in[i].Op == op::Point3D ? in[i] : TVectorRecord{op::Point3D, in[i].X, in[i].Y, 1.0f});
    }
    WriteVectorRecords(target, out, false);
}

void WriteBackCrestObject(const std::string& file) {
    const std::vector<TVectorRecord> object = ReadVectorRecordFile(file);
    if (object.empty()) return;
    std::vector<TVectorRecord> store = ReadVectorRecordFile(ReliefObjectPath());
    // The Z of the first record serves as the tag by which the object is found in the store.
    const float tag = object[0].Z;
    // With both at the end, nothing is erased and the object is appended; this applies if the tag
    // is 0 or no stored object carries it.
    size_t from = store.size(), to = store.size();
    if (tag != 0.0f) {
        for (size_t i = 0; i < store.size(); ++i)
            if (store[i].Op == op::ContourStart && store[i].Z == tag) {
                from = i;
                to = i + 1;
                while (to < store.size() && store[to].Op != op::ContourStart) ++to;
                break;
            }
    }
    // The whole object is replaced, whatever its length: records behind it keep their place.
    store.erase(store.begin() + static_cast<std::ptrdiff_t>(from), store.begin() + static_cast<std::ptrdiff_t>(to));
    store.insert(store.begin() + static_cast<std::ptrdiff_t>(from), object.begin(), object.end());
    WriteVectorRecords(ReliefObjectPath(), store, false);
    DrawVectorFile(file, platform::R2_COPYPEN, kColourReliefObjects, 0);
}

bool PickCrestCurve() {
    // Empties the active file for the new selection, so the caller must have put the area
    // elsewhere first.
    ClearActiveObjects();
    WriteStatusLine(1, GetMessageText(699, 19), 261, 274);
    SignalBeep();
    // The colour is shared program state: it is changed only for the selection and then put back.
    const uint16_t xor0 = XorColour;
    XorColour = kColourReliefObjects;
    SelectObjectsInteractively(WorkFilePath(kParkingFile), kSelectNoUndo);
    XorColour = xor0;
    RestoreStatusLine();
    if (GetRecordCountQuiet(WorkFilePath(kActiveObjectsFile)) <= 0) return false;
    MakeCrestCurveFile(WorkFilePath(kActiveObjectsFile), WorkFilePath(kCrestCurveFile));
    return true;
}

// ---- The tool -------------------------------------------------------------------------------------------

namespace {

constexpr int16_t kCrestCombineFlags = 8;
constexpr int16_t kValueRow = 6;

std::string Msg(int16_t n, int length) { return GetMessageText(n, length); }

struct TCrestSession {
    TCrestCurveSurfaceProperty P;
    TPopupPanel PreviewPanel;
    TScreenRect Preview;
    // Set once the crest has been changed in the dialog. The re-edit uses it to decide whether the
    // stored object has to be replaced.
    bool CrestEdited = false;

    // Overwrites the scratch file with the profile of the current settings, then draws it into
    // Preview, which must have been set by then.
    void RebuildProfile() {
        BuildProfileTempFile(P.ProfileKind, P.ProfileHeight, P.ProfileParam);
        DrawProfilePreview(WorkFilePath(kScratchFile), Preview);
    }
};

// The callbacks refer to s, which must outlive the steps. No compute or write callback is set,
// because RunCrestCurveSurfaceTool does both itself after the dialog.
TReliefToolSteps CrestSteps(TCrestSession& s) {
    TReliefToolSteps tool;
    tool.Name = "RunCrestCurveSurfaceTool";
    tool.CombineFlags = kCrestCombineFlags;
    tool.AcceptPicture = "SelSurfScheitK";
    tool.Mode = &s.P.CombineMode;
    tool.SetDefaults = [&s] {
        s.P = TCrestCurveSurfaceProperty{};
        s.P.LineKind = 3;
        s.P.CurveFileText = ".PLI";
    };
    tool.ReadProperty = [&s](int32_t n) {
        ReadToolProperty(n, s.P);
        // LineKind is used as the column step, where 0 has no meaning; 1 computes each column.
        if (s.P.LineKind == 0) s.P.LineKind = 1;
    };
    tool.OpenDialog = [&s] {
        PlaceProfilePreviewBox2(s.PreviewPanel);
        // The preview box comes from the panel, so the panel is placed first and the profile drawn
        // last.
        s.Preview = PanelRect(s.PreviewPanel);
        s.RebuildProfile();
    };
    tool.CloseDialog = [&s] {
        ClosePanel(s.PreviewPanel);
        s.Preview = TScreenRect{};
    };
    tool.FillItems = [&s](TChoiceMenu& menu) {
        const TCrestCurveSurfaceProperty& p = s.P;
        auto number = [](float v) { return FormatNumber(0, 3, v); };
        menu.Title = Msg(3106, -39);
        menu.Items[0] = Msg(1954, 20) + " " + number(p.ProfileHeight);
        menu.ItemPictures[0] = "RelSpiegRad";
        menu.Items[1] = Msg(703, 19) + " " + number(p.ProfileParam);
        menu.ItemPictures[1] = "RelSpiegFla";
        const int16_t kindText = p.ProfileKind == 1   ? 2570
                                 : p.ProfileKind == 4 ? 2571
                                 : p.ProfileKind == 5 ? 2572
                                                      : 3105;
        const char* kindPicture = p.ProfileKind == 1   ? "RelLLin"
                                  : p.ProfileKind == 4 ? "RelLParab"
                                  : p.ProfileKind == 5 ? "RelLCUBIC"
                                                       : "_RELLRADIUS";
        menu.Items[2] = Msg(kindText, 29);
        menu.ItemPictures[2] = kindPicture;
        menu.Items[3] = Msg(1030, 16) + " " + std::to_string(p.CrestPointMode);
        menu.ItemPictures[3] = "SelSurfScheitK";
        menu.Items[4] = Msg(kMsgLowerLimit, 20) + " " + number(p.LowerLimit);
        menu.ItemPictures[4] = "GrenzeUnten";
        menu.Items[5] = Msg(1974, 16) + " " + std::to_string(p.LineKind);
        menu.ItemPictures[5] = "LinieFreihand";
        menu.Items[6] = Msg(2133, 20);
        menu.ItemPictures[6] = "LiearVerl3D";
    };
    tool.ActOnItem = [&s](int16_t item) {
        TCrestCurveSurfaceProperty& p = s.P;
        uint8_t exitCode = 0;
        // Item n belongs to Items[n - 1] in FillItems; the two lists must be kept in step.
        switch (item) {
            case 1:
                EnterToolHeight(Msg(1954, 20), p.ProfileHeight, kValueRow, false);
                s.RebuildProfile();
                break;
            case 2:
                InputValueStepped(Msg(703, 19), kValueRow, p.ProfileParam, 0.0f, 100.0f, 0.1f, exitCode);
                s.RebuildProfile();
                break;
            case 3:
                // Steps through 1, 2, 4, 5 and back to 1. Kind 3 is not offered, and a property
                // holding it moves on to 1.
                p.ProfileKind = static_cast<uint8_t>(p.ProfileKind == 1   ? 2
                                                     : p.ProfileKind == 2 ? 4
                                                     : p.ProfileKind == 4 ? 5
                                                                          : 1);
                s.RebuildProfile();
                break;
            case 4: p.CrestPointMode = static_cast<uint8_t>(p.CrestPointMode >= 3 ? 1 : p.CrestPointMode + 1); break;
            case 5: EnterToolHeight(Msg(kMsgLowerLimit, 20), p.LowerLimit, kValueRow, false); break;
            case 6: p.LineKind = static_cast<uint8_t>(p.LineKind >= 5 ? 1 : p.LineKind + 1); break;
            // The editor stands on the left of the ||, so it opens on each choice. The other way
            // round, it would no longer open after the first successful edit.
            case 7: s.CrestEdited = Edit3DLineProfile(WorkFilePath(kCrestCurveFile)) || s.CrestEdited; break;
            default: break;
        }
    };
    return tool;
}

// Appends the crest behind the area and then the property behind both, so that one object group
// holds the complete input. SplitActiveAtLevel takes the crest out again before a re-edit or a
// recomputation.
void StoreCrestProperty(TCrestSession& s) {
    AppendFileToActive(WorkFilePath(kActiveObjectsFile), WorkFilePath(kCrestCurveFile));
    s.P.CurveFileText = ".pli";
    WriteToolProperty(WorkFilePath(kActiveObjectsFile), s.P);
}

bool ClosedContoursOnly() {
    int32_t n = 0;
    if (FindObjectProperty(WorkFilePath(kActiveObjectsFile), 0, n) == kObjectsClosed) return true;
    ShowError(GetMessageText(kMsgWrongObjectKinds, 39));
    return false;
}

void EditCrestCurveSurface() { RunCrestCurveSurfaceTool(0); }
void RunCrestCurveSurfaceCommand() { RunCrestCurveSurfaceTool(1); }

}  // namespace

void RunCrestCurveSurfaceTool(uint16_t runFlag) {
    TCrestSession s;
    const TReliefToolSteps tool = CrestSteps(s);
    const std::string active = WorkFilePath(kActiveObjectsFile);
    const std::string parking = WorkFilePath(kParkingFile);
    if ((runFlag & 0xFF) == 0) {
        // The crest is split off first, since the test for closed contours below reads the active
        // file.
        SplitActiveAtLevel(active, WorkFilePath(kCrestCurveFile));
        int32_t n = 0;
        bool accepted = false;
        if (ClosedContoursOnly()) {
            FindObjectProperty(active, 0, n);
            // Without a stored property the dialog starts from the defaults, as for a new
            // application.
            if (n > 0)
                tool.ReadProperty(n);
            else
                tool.SetDefaults(), ZeroFirstActiveZ();
            accepted = RunReliefToolDialog(tool, false);
            if (accepted) {
                // The settings may have changed, so the stored snapshot no longer matches them.
                // This branch only stores the property and computes no surface.
                DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
                StoreCrestProperty(s);
            }
        }
        if (!accepted)
            DrawVectorFile(WorkFilePath(kCrestCurveFile), platform::R2_COPYPEN, kColourReliefObjects, 0);
        else if (s.CrestEdited)
            WriteBackCrestObject(active);
        DrawVectorFile(active, platform::R2_COPYPEN, kColourReliefObjects, 0);
        ClearActiveObjects();
        return;
    }

    if (!CheckReliefPresent()) return;
    PickReliefToolObjects();
    if (GetRecordCountQuiet(active) <= 0) return;
    TakeReliefUndoCopy();
    // Keeps the area while PickCrestCurve clears and refills the active file.
    CopyVectorFile(active, WorkFilePath(kScratchFile), kCopyReplace, 0);
    // Without a crest the area goes to the parking file, so the selection is not lost.
    if (!PickCrestCurve()) {
        CopyVectorFile(WorkFilePath(kScratchFile), parking, kCopyDraw, kColourWaitingObjects);
        ClearActiveObjects();
        return;
    }
    // Must happen before the dialog opens, because its profile preview writes to the same scratch
    // file.
    CopyVectorFile(WorkFilePath(kScratchFile), active, kCopyReplace, 0);
    bool accepted = false;
    if (ClosedContoursOnly()) {
        tool.SetDefaults();
        ZeroFirstActiveZ();
        accepted = RunReliefToolDialog(tool, true);
        if (accepted) {
            DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
            const TCrestCurveSurfaceProperty& p = s.P;
            // An inactive application is stored with its settings but leaves the relief unchanged.
            if ((p.CombineMode & kCombineInactive) == 0)
                ComputeCrestCurveSurface(p.CombineMode, p.ProfileKind, p.CrestPointMode, p.ProfileHeight,
                                         p.ProfileParam, p.LowerLimit, p.LineKind, true);
            // Has to follow the computation, which loads the active file as the area; crest and
            // property would otherwise be taken as part of it.
            StoreCrestProperty(s);
            RedrawView("", 7);
        }
    }
    if (accepted) {
        CopyVectorFile(active, ReliefObjectPath(), kCopyDraw, kColourReliefObjects);
    } else {
        // After a cancel the crest has not been appended to the active file, so both are returned
        // separately.
        CopyVectorFile(active, parking, kCopyDraw, kColourWaitingObjects);
        CopyVectorFile(WorkFilePath(kCrestCurveFile), parking, kCopyDraw, kColourWaitingObjects);
    }
    WarnReliefRangeLimit();
    ClearActiveObjects();
}

void RecomputeCrestCurveSurface(int32_t n) {
    TCrestCurveSurfaceProperty p;
    ReadToolProperty(n, p);
    if (p.LineKind == 0) p.LineKind = 1;
    if (p.CombineMode & kCombineInactive) return;
    // If the stored snapshot could be applied, nothing needs computing. Otherwise the old one is
    // deleted, the surface computed without drawing, and a new snapshot saved.
    if (ReapplyReliefSnapshot(n, p.CombineMode)) return;
    DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
    // The computation expects area and crest in separate files, so the stored group is split
    // before it.
    SplitActiveAtLevel(WorkFilePath(kActiveObjectsFile), WorkFilePath(kCrestCurveFile));
    ComputeCrestCurveSurface(p.CombineMode, p.ProfileKind, p.CrestPointMode, p.ProfileHeight, p.ProfileParam,
                             p.LowerLimit, p.LineKind, false);
    SaveReliefSnapshot(n);
}

void RegisterCrestCurveSurfaceHooks() {
    RegisterReliefToolEntries(kCrestCurveSurfaceOp, EditCrestCurveSurface, RecomputeCrestCurveSurface);
    RunCrestCurveSurfaceCommandHook = RunCrestCurveSurfaceCommand;
}

}  // namespace zevo
