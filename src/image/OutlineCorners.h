// The corners of a traced outline: the walked pixel centres moved outward to the paper
// side and intersected, and the sequence that turns a walk into closed corner contours.
// Shared by the outline, width-outline and smoothed-outline engines.
#pragma once

#include <cmath>
#include <cstdint>

namespace zevo {

struct TracePointF {
    float x = 0;
    float y = 0;
    bool operator==(const TracePointF&) const = default;
};

// Which way the paper lies of a walk that keeps the ink on its right: on its left in
// screen coordinates (rows downward), on its right in millimetres (Y upward).
enum class PaperSide { ScreenLeft, MillimetreRight };

// The staircase rule of the width outlines: the point that the first segment of the corner
// at p2 runs to. A diagonal step followed by an axis-parallel step of `unit` is treated as
// an axis-parallel step, so that a staircase keeps its pixel-edge corners; otherwise p2.
inline TracePointF StaircasePoint(TracePointF p1, TracePointF p2, TracePointF p3, float unit = 1.0f) {
    const float l = p2.y - p3.y, m = p2.x - p3.x, o = p1.y - p3.y, t = p1.x - p3.x;
    if (l == 0 && ((o == unit && m == unit && t == 2 * unit) || (o == -unit && m == -unit && t == -2 * unit)))
        return TracePointF{p1.x, p2.y};
    if (m == 0 && ((l == -unit && o == -2 * unit && t == unit) || (l == unit && o == 2 * unit && t == -unit)))
        return TracePointF{p2.x, p1.y};
    return p2;
}

// The corner at p2 of the path p1, p2, p3: the segments p1-m and p2-p3, each moved by d
// perpendicular to itself to the paper side, intersected. p2 when the walk turned back
// (p3 equals p1); p2 moved with the second segment when the two lines are parallel
// (|sine of their angle| at most parallel).
inline TracePointF OffsetCorner(TracePointF p1, TracePointF m, TracePointF p2, TracePointF p3, double d,
                                PaperSide side, double parallel = 1e-6) {
    if (p3 == p1) return p2;
    const double sign = side == PaperSide::ScreenLeft ? 1.0 : -1.0;
    double ux = double{m.x} - p1.x, uy = double{m.y} - p1.y;
    double len = std::hypot(ux, uy);
    if (len == 0) {
        ux = double{p2.x} - p1.x;
        uy = double{p2.y} - p1.y;
        len = std::hypot(ux, uy);
    }
    double vx = double{p3.x} - p2.x, vy = double{p3.y} - p2.y;
    const double len2 = std::hypot(vx, vy);
    if (len2 == 0) return p2;
    vx /= len2;
    vy /= len2;
    const double bx = p2.x + sign * d * vy, by = p2.y - sign * d * vx;
    if (len == 0) return TracePointF{static_cast<float>(bx), static_cast<float>(by)};
    ux /= len;
    uy /= len;
    const double ax = p1.x + sign * d * uy, ay = p1.y - sign * d * ux;
    const double det = ux * vy - uy * vx;
    if (std::abs(det) <= parallel) return TracePointF{static_cast<float>(bx), static_cast<float>(by)};
    const double s = ((bx - ax) * vy - (by - ay) * vx) / det;
    return TracePointF{static_cast<float>(ax + s * ux), static_cast<float>(ay + s * uy)};
}

// Turns the walked points of contours into their corners: Offer(op, point) with op 11 at
// each walk's start; Emit(op, corner) receives a move at each contour's first corner (the
// corner at its second point) and draws after it. A point equal to the last one is ignored.
// The contour is closed at the next start or by Close(): the corner at its last point,
// then a draw back to its first corner.
template <class Emit>
class CornerSequence {
public:
    CornerSequence(Emit emit, bool staircase) : emit_(emit), staircase_(staircase) {}

    void Offer(uint8_t op, TracePointF p) {
        if (op == 11) {
            Close();
            count_ = 1;
            first_ = last_ = p;
            return;
        }
        if (count_ == 0 || p == last_) return;
        ++count_;
        if (count_ == 2) {
            second_ = p;
        } else {
            const TracePointF corner = Corner(prev_, last_, p);
            if (count_ == 3) {
                firstCorner_ = corner;
                emit_(uint8_t{11}, corner);
            } else {
                emit_(uint8_t{10}, corner);
            }
        }
        prev_ = last_;
        last_ = p;
    }

    // Closes the current contour when it has more than three distinct points. A walk ends
    // on its start, so the corner at the last point looks on to the contour's second point.
    void Close() {
        if (count_ > 3) {
            const TracePointF next = last_ == first_ ? second_ : first_;
            emit_(uint8_t{10}, Corner(prev_, last_, next));
            emit_(uint8_t{10}, firstCorner_);
        }
        count_ = 0;
    }

private:
    TracePointF Corner(TracePointF p1, TracePointF p2, TracePointF p3) const {
        const TracePointF m = staircase_ ? StaircasePoint(p1, p2, p3) : p2;
        return OffsetCorner(p1, m, p2, p3, 0.5, PaperSide::ScreenLeft);
    }

    Emit emit_;
    const bool staircase_;
    int64_t count_ = 0;
    TracePointF first_, second_, prev_, last_, firstCorner_;
};

}  // namespace zevo
