// Clipper's offsets as the outside reference of the offset tests, and the measures that
// compare two sets of closed contours: the Hausdorff distance of their edges and their
// areas. Test executables that include this link polyclipping (tests/CMakeLists.txt).
#pragma once

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/ContourFiles.h"
#include "support/SegmentGrid.h"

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

// The largest distance of a point on the edges of a (sampled every 0.05) from the edges
// of b (closed).
inline double DirectedHausdorff(const std::vector<Contour>& a, const std::vector<Contour>& b) {
    std::vector<GridSegment> edges;
    for (const Contour& cb : b)
        for (size_t j = 0; j < cb.size(); ++j) {
            const XY& p = cb[j];
            const XY& q = cb[(j + 1) % cb.size()];
            edges.push_back({{p.x, p.y}, {q.x, q.y}});
        }
    const SegmentGrid grid(std::move(edges));
    if (grid.Empty()) {
        for (const Contour& ca : a)
            if (!ca.empty()) return INFINITY;
        return 0;
    }
    double worst = 0;
    for (const Contour& ca : a)
        for (size_t i = 0; i < ca.size(); ++i) {
            const XY& p0 = ca[i];
            const XY& p1 = ca[(i + 1) % ca.size()];
            const int steps = std::max(1, static_cast<int>(std::hypot(p1.x - p0.x, p1.y - p0.y) / 0.05));
            for (int s = 0; s < steps; ++s)
                worst = std::max(worst, grid.Nearest({p0.x + (p1.x - p0.x) * s / steps, p0.y + (p1.y - p0.y) * s / steps}));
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
