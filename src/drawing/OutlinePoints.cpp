/*
 * Collects outline points in an array the caller owns, then closes and turns them in place. Order
 * matters: an arc continues from the last record, so a start point must be there first.
 */
#include "drawing/OutlinePoints.h"

#include "core/ArcPoints.h"
#include "core/Geometry.h"

namespace zevo {

void AppendOutlinePoint(std::vector<TVectorRecord>& records, uint8_t op, double x, double y) {
    records.push_back(TVectorRecord{op, static_cast<float>(x), static_cast<float>(y), 0.0f});
}

void AppendOutlineArc(std::vector<TVectorRecord>& records, double radiusX, double radiusY, double startAngle,
                      double sweep) {
    if (records.empty()) return;
    const TVectorRecord from = records.back();
    // A buffer of full capacity receives the arc; only the first count points are copied on.
    std::vector<TVectorRecord> points(kArcPointCapacity);
    int16_t count = 0;
    ArcToPoints(points.data(), count, from.X, from.Y, 0.0f, static_cast<float>(radiusX), static_cast<float>(radiusY),
                static_cast<float>(startAngle), static_cast<float>(sweep));
    records.insert(records.end(), points.begin(), points.begin() + count);
}

// Overwrites the last point instead of adding one, which removes small rounding gaps; its op and Z
// stay.
void CloseOutline(std::vector<TVectorRecord>& records, size_t first) {
    if (first >= records.size()) return;
    records.back().X = records[first].X;
    records.back().Y = records[first].Y;
}

// Records before first stay untouched, so earlier outlines in the same array keep their position.
void TurnOutline(std::vector<TVectorRecord>& records, size_t first, float cx, float cy, float angle) {
    if (angle == 0.0f) return;
    const TVectorRecord centre{0, cx, cy, 0.0f};
    for (size_t i = first; i < records.size(); ++i) {
        float x = records[i].X, y = records[i].Y;
        RotatePointAbout(x, y, centre, angle);
        records[i].X = x;
        records[i].Y = y;
    }
}

}  // namespace zevo
