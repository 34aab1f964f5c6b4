/*
 * Finds how wide the closed contours of a drawing get and works out what a V-cutter does with that
 * width. WidestLineRadius turns the records into straight edges, samples the distance to them on a
 * grid and refines the best samples by hill climbing. PlanVCarve takes the resulting half width
 * together with the tool and the contour offset. The two share no state, so the caller carries the
 * radius from one to the other.
 */
#include "machining/VCarveWidth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Geometry.h"

namespace zevo {

namespace {

struct TSegment {
    double x1, y1, x2, y2;
};

// The segments of the closed contours: op 11 starts a contour, ops 10 and 12 continue it;
// each contour is closed on its first point.
std::vector<TSegment> ContourSegments(const std::vector<TVectorRecord>& records) {
    std::vector<TSegment> segments;
    bool open = false;
    double sx = 0, sy = 0, px = 0, py = 0;
    // Adds the closing edge unless the contour already ends on its start. It runs before each new
    // start and once after the loop, so the last contour is closed too.
    auto close = [&] {
        if (open && (px != sx || py != sy)) segments.push_back({px, py, sx, sy});
        open = false;
    };
    for (const TVectorRecord& r : records) {
        if (r.Op == op::ContourStart) {
            close();
            sx = px = r.X;
            sy = py = r.Y;
            open = true;
        } else if ((r.Op == op::Point || r.Op == op::Point3D) && open) {
            if (r.X != px || r.Y != py) segments.push_back({px, py, +r.X, +r.Y});
            px = r.X;
            py = r.Y;
        }
    }
    close();
    return segments;
}

double SegmentDistance(const TSegment& s, double x, double y) {
    // The foot of the perpendicular, clamped to the ends of the edge. For (0,0)-(10,0) and the
    // point (13,4), t is 1.3, clamped to 1, and the distance is hypot(3,4) = 5. An edge of no
    // length keeps t at 0.
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((x - s.x1) * dx + (y - s.y1) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (s.x1 + t * dx), y - (s.y1 + t * dy));
}

// Inside by the even-odd rule; the distance to the nearest contour inside, -1 outside.
double InsideDistance(const std::vector<TSegment>& segments, double x, double y) {
    bool inside = false;
    double nearest = 1e30;
    for (const TSegment& s : segments) {
        // One end counts as above and the other as not above, so a corner at height y is not
        // counted twice. Level edges fail the test, which keeps the division below from a zero
        // divisor.
        if ((s.y1 > y) != (s.y2 > y)) {
            const double cx = s.x1 + (y - s.y1) * (s.x2 - s.x1) / (s.y2 - s.y1);
            if (cx > x) inside = !inside;
        }
        nearest = std::min(nearest, SegmentDistance(s, x, y));
    }
    return inside ? nearest : -1;
}

}  // namespace

float WidestLineRadius(const std::vector<TVectorRecord>& records) {
    const std::vector<TSegment> segments = ContourSegments(records);
    if (segments.size() < 3) return 0;
    double x1 = segments[0].x1, x2 = x1, y1 = segments[0].y1, y2 = y1;
    for (const TSegment& s : segments) {
        x1 = std::min({x1, s.x1, s.x2});
        x2 = std::max({x2, s.x1, s.x2});
        y1 = std::min({y1, s.y1, s.y2});
        y2 = std::max({y2, s.y1, s.y2});
    }
    // A coarse grid first, then each of the best grid points climbs the distance to the
    // contours in steps that halve down to the accuracy.
    constexpr int kCells = 96;
    constexpr size_t kStarts = 12;
    constexpr double kAccuracy = 0.0001;
    // A drawing of 48 x 12 mm gets cells of 0.5 mm, 96 x 24 samples. The lower limit keeps the
    // grid loops advancing when the extent is tiny.
    const double cell = std::max(std::max(x2 - x1, y2 - y1) / kCells, kAccuracy);
    struct TCandidate {
        double d, x, y;
    };
    std::vector<TCandidate> candidates;
    for (double y = y1 + cell / 2; y < y2; y += cell)
        for (double x = x1 + cell / 2; x < x2; x += cell) {
            const double d = InsideDistance(segments, x, y);
            if (d > 0) candidates.push_back({d, x, y});
        }
    if (candidates.empty()) return 0;
    const size_t starts = std::min(kStarts, candidates.size());
    // Several starts are climbed because a climb can end on the local maximum of a narrower line.
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(starts), candidates.end(),
                      [](const TCandidate& a, const TCandidate& b) { return a.d > b.d; });
    double best = 0;
    for (size_t i = 0; i < starts; ++i) {
        TCandidate c = candidates[i];
        // A cell of 0.5 mm gives twelve step sizes, from 0.25 down to about 0.00012 mm.
        for (double step = cell / 2; step >= kAccuracy; step /= 2) {
            for (bool moved = true; moved;) {
                moved = false;
                for (int k = 0; k < 8; ++k) {
                    const double a = k * std::numbers::pi / 4;
                    const double x = c.x + step * std::cos(a), y = c.y + step * std::sin(a);
                    const double d = InsideDistance(segments, x, y);
                    // Outside points return -1 and lose here. The strict comparison makes each
                    // move a gain, so the climb ends.
                    if (d > c.d) {
                        c = {d, x, y};
                        moved = true;
                    }
                }
            }
        }
        best = std::max(best, c.d);
    }
    return static_cast<float>(best);
}

TVCarvePlan PlanVCarve(const TToolRecord& tool, float offset, float widest) {
    TVCarvePlan plan;
    TToolRecord copy = tool;
    plan.Radius = GetToolCutWidth(copy) + offset;
    plan.Widest = widest;
    // A line as wide as the cut leaves no flat part; the offset engine's own tolerance.
    plan.FlatParts = widest > plan.Radius + 0.01f;
    const double slope = std::tan(static_cast<double>(tool.FWi) * std::numbers::pi / 180.0);
    const double tip = double{tool.FrS} + offset;
    // With FWi 45, FrS 0.1, no offset and widest 3.1, the slope is 1 and the depth 3.0. A width
    // below the tip gives 0.
    if (slope > 0) plan.FullDepth = static_cast<float>(std::max(0.0, (widest - tip) / slope));
    // In the same example an SnR of 3 is too narrow, as 3.1 exceeds 3.01.
    plan.ToolTooNarrow = !(slope > 0) || widest > double{tool.SnR} + offset + 0.01;
    return plan;
}

}  // namespace zevo
