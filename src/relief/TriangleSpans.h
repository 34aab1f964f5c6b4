// Scan filling of a triangle in pixel coordinates, the value of each pixel interpolated
// linearly between the corners: the rendered relief and the coloured 3D view both draw
// their quads as two triangles this way.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zevo {

struct TSpanPoint {
    double x = 0, y = 0, value = 0;
};

// Each pixel row y is cut with the triangle at y - rowCut and y + rowCut (once at y when
// rowCut is 0); the span runs from round(x1 - spanWiden) to round(x2 + spanWiden).
struct TSpanRules {
    double spanWiden = 0.45;
    double rowCut = 0.0;
    // Pixels outside 0 .. width - 1 and 0 .. height - 1 are not visited.
    int32_t width = 0, height = 0;
};

namespace detail {

// Widens [x1, x2] (with their values) by the cuts of the edges at height y.
inline void CutTriangleAt(const TSpanPoint* p, double y, double& x1, double& v1, double& x2, double& v2,
                          bool& any) {
    for (int i = 0; i < 3; ++i) {
        const TSpanPoint& a = p[i];
        const TSpanPoint& b = p[(i + 1) % 3];
        if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y)) continue;
        auto take = [&](double x, double v) {
            if (!any || x < x1) x1 = x, v1 = v;
            if (!any || x > x2) x2 = x, v2 = v;
            any = true;
        };
        if (a.y == b.y) {
            take(a.x, a.value);
            take(b.x, b.value);
        } else {
            const double t = (y - a.y) / (b.y - a.y);
            take(a.x + t * (b.x - a.x), a.value + t * (b.value - a.value));
        }
    }
}

}  // namespace detail

// Calls put(x, y, value) for every pixel of the triangle within the rules' size.
template <typename Put>
void FillTriangleSpans(const TSpanPoint& a, const TSpanPoint& b, const TSpanPoint& c, const TSpanRules& rules,
                       Put&& put) {
    const TSpanPoint p[3] = {a, b, c};
    const double lo = std::min({a.y, b.y, c.y}), hi = std::max({a.y, b.y, c.y});
    if (!std::isfinite(lo) || !std::isfinite(hi)) return;
    if (hi + rules.rowCut < 0 || lo - rules.rowCut > rules.height) return;
    const auto first = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(lo - rules.rowCut)));
    const auto last = std::min<int64_t>(rules.height - 1, static_cast<int64_t>(std::floor(hi + rules.rowCut)));
    for (int64_t y = first; y <= last; ++y) {
        double x1 = 0, v1 = 0, x2 = 0, v2 = 0;
        bool any = false;
        const double yy = static_cast<double>(y);
        if (rules.rowCut == 0.0) {
            detail::CutTriangleAt(p, yy, x1, v1, x2, v2, any);
        } else {
            detail::CutTriangleAt(p, std::clamp(yy - rules.rowCut, lo, hi), x1, v1, x2, v2, any);
            detail::CutTriangleAt(p, std::clamp(yy + rules.rowCut, lo, hi), x1, v1, x2, v2, any);
        }
        if (!any) continue;
        if (x2 + rules.spanWiden < -1 || x1 - rules.spanWiden > rules.width + 1) continue;
        const auto from = std::max<int64_t>(0, std::lround(x1 - rules.spanWiden));
        const auto to = std::min<int64_t>(rules.width - 1, std::lround(x2 + rules.spanWiden));
        const double dx = x2 - x1;
        for (int64_t x = from; x <= to; ++x) {
            double t = dx > 0 ? (static_cast<double>(x) - x1) / dx : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            put(static_cast<int32_t>(x), static_cast<int32_t>(y), v1 + t * (v2 - v1));
        }
    }
}

}  // namespace zevo
