// Clipper's offsets as the outside reference of the offset tests, and the measures that
// compare two sets of closed contours: the Hausdorff distance of their edges and their
// areas. Test executables that include this link polyclipping (tests/CMakeLists.txt).
#pragma once

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/ContourFiles.h"

namespace zevo::test {

inline constexpr double kClipperScale = 1e6;  // Clipper works in integers: nanometres here

// Clipper's round offset: positive grows outer contours (counter-clockwise) and shrinks
// holes.
inline std::vector<Contour> ClipperOffset(const std::vector<Contour>& in, double delta, double arcTolerance) {
    ClipperLib::Paths paths;
    for (const Contour& c : in) {
        ClipperLib::Path p;
        for (const XY& q : c)
            p.push_back({static_cast<ClipperLib::cInt>(std::llround(q.x * kClipperScale)),
                         static_cast<ClipperLib::cInt>(std::llround(q.y * kClipperScale))});
        paths.push_back(p);
    }
    ClipperLib::ClipperOffset co(2.0, arcTolerance * kClipperScale);
    co.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths solution;
    co.Execute(solution, delta * kClipperScale);
    std::vector<Contour> out;
    for (const ClipperLib::Path& p : solution) {
        Contour c;
        for (const ClipperLib::IntPoint& q : p) c.push_back({q.X / kClipperScale, q.Y / kClipperScale});
        out.push_back(c);
    }
    return out;
}

inline double SegmentDistance(const XY& p, const XY& a, const XY& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The largest distance of a point on the edges of a (sampled every 0.05) from the edges
// of b (closed). The edges of b stand in a grid of cells: each sample looks at the cells
// around its own, ring by ring, until no farther cell can hold a nearer edge, so the
// result is the nearest edge of all of them.
inline double DirectedHausdorff(const std::vector<Contour>& a, const std::vector<Contour>& b) {
    struct Edge {
        XY p, q;
    };
    std::vector<Edge> edges;
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const Contour& cb : b)
        for (size_t j = 0; j < cb.size(); ++j) {
            const Edge e{cb[j], cb[(j + 1) % cb.size()]};
            edges.push_back(e);
            minX = std::min({minX, e.p.x, e.q.x}), maxX = std::max({maxX, e.p.x, e.q.x});
            minY = std::min({minY, e.p.y, e.q.y}), maxY = std::max({maxY, e.p.y, e.q.y});
        }
    if (edges.empty()) {
        for (const Contour& ca : a)
            if (!ca.empty()) return INFINITY;
        return 0;
    }
    const double cell = std::max({maxX - minX, maxY - minY, 1e-6}) / std::max(1.0, std::sqrt(double(edges.size())));
    const int nx = static_cast<int>((maxX - minX) / cell) + 1;
    const int ny = static_cast<int>((maxY - minY) / cell) + 1;
    std::vector<std::vector<size_t>> grid(static_cast<size_t>(nx) * ny);
    auto column = [&](double x) { return std::clamp(static_cast<int>(std::floor((x - minX) / cell)), 0, nx - 1); };
    auto row = [&](double y) { return std::clamp(static_cast<int>(std::floor((y - minY) / cell)), 0, ny - 1); };
    for (size_t k = 0; k < edges.size(); ++k) {
        const Edge& e = edges[k];
        for (int j = row(std::min(e.p.y, e.q.y)); j <= row(std::max(e.p.y, e.q.y)); ++j)
            for (int i = column(std::min(e.p.x, e.q.x)); i <= column(std::max(e.p.x, e.q.x)); ++i)
                grid[static_cast<size_t>(j) * nx + i].push_back(k);
    }
    auto nearest = [&](const XY& p) {
        double best = INFINITY;
        const int ci = column(p.x), cj = row(p.y);
        for (int r = 0; r <= std::max(nx, ny); ++r) {
            for (int j = cj - r; j <= cj + r; ++j)
                for (int i = ci - r; i <= ci + r; ++i) {
                    if (i < 0 || j < 0 || i >= nx || j >= ny) continue;
                    if (std::max(std::abs(i - ci), std::abs(j - cj)) != r) continue;
                    for (size_t k : grid[static_cast<size_t>(j) * nx + i])
                        best = std::min(best, SegmentDistance(p, edges[k].p, edges[k].q));
                }
            // Every cell not looked at yet lies at least r cells beyond the sample's own.
            if (best <= r * cell) break;
        }
        return best;
    };
    double worst = 0;
    for (const Contour& ca : a)
        for (size_t i = 0; i < ca.size(); ++i) {
            const XY& p0 = ca[i];
            const XY& p1 = ca[(i + 1) % ca.size()];
            const int steps = std::max(1, static_cast<int>(std::hypot(p1.x - p0.x, p1.y - p0.y) / 0.05));
            for (int s = 0; s < steps; ++s)
                worst = std::max(worst, nearest({p0.x + (p1.x - p0.x) * s / steps, p0.y + (p1.y - p0.y) * s / steps}));
        }
    return worst;
}

inline double Hausdorff(const std::vector<Contour>& a, const std::vector<Contour>& b) {
    return std::max(DirectedHausdorff(a, b), DirectedHausdorff(b, a));
}

inline double TotalArea(const std::vector<Contour>& cs) {
    double a = 0;
    for (const Contour& c : cs) a += SignedArea(c);
    return a;
}

inline double Perimeter(const std::vector<Contour>& cs) {
    double p = 0;
    for (const Contour& c : cs)
        for (size_t i = 0; i < c.size(); ++i)
            p += std::hypot(c[(i + 1) % c.size()].x - c[i].x, c[(i + 1) % c.size()].y - c[i].y);
    return p;
}

// Closed contours without the repeated first point at their end.
inline std::vector<Contour> WithoutClosingPoints(std::vector<Contour> cs) {
    for (Contour& k : cs)
        if (k.size() > 1 && k.front().x == k.back().x && k.front().y == k.back().y) k.pop_back();
    return cs;
}

}  // namespace zevo::test
