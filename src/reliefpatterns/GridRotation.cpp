/*
 * Turns single points, whole line files and boxes about a centre. The file and box routines both
 * go through RotateGridPoint, so the lines and the box they are generated over follow the same
 * arithmetic.
 */
#include "reliefpatterns/GridRotation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"

namespace zevo {

void RotateGridPoint(float& x, float& y, float cx, float cy, float angle) {
    const double dx = static_cast<double>(x) - cx, dy = static_cast<double>(y) - cy;
    const double r = std::sqrt(dx * dx + dy * dy);
    double direction = 0;
    // atan covers only the right half plane, so points left of the centre get pi added: (-1, 0)
    // has direction pi, and a quarter turn takes it to (0, -1). At the centre itself r is 0 and
    // the direction has no effect.
    if (dx != 0) {
        direction = std::atan(dy / dx);
        if (dx < 0) direction += std::numbers::pi;
    } else {
        direction = dy >= 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    }
    x = static_cast<float>(cx + r * std::cos(direction + angle));
    y = static_cast<float>(cy + r * std::sin(direction + angle));
}

void RotateFileAbout(const std::string& file, const TVectorRecord& centre, float angle) {
    std::vector<TVectorRecord> records = LoadVectorRecords(file);
    if (records.empty()) return;
    const float cx = centre.X, cy = centre.Y;
    for (TVectorRecord& r : records) {
        if (r.Op != op::Point && r.Op != op::ContourStart && r.Op != op::Point3D && r.Op != op::RapidMove) continue;
        float x = r.X, y = r.Y;
        RotateGridPoint(x, y, cx, cy, angle);
        r.X = x;
        r.Y = y;
    }
    WriteVectorRecords(file, records, false);
}

// A 4 x 2 box turned by 90 degrees gives a 2 x 4 box about the same centre.
TWorldRect RotateBoxBounds(const TWorldRect& box, float angle) {
    const float cx = (box.X1 + box.X2) / 2, cy = (box.Y1 + box.Y2) / 2;
    const float radians = static_cast<float>(-angle * std::numbers::pi / 180.0);
    const float xs[4] = {box.X1, box.X2, box.X2, box.X1};
    const float ys[4] = {box.Y1, box.Y1, box.Y2, box.Y2};
    TWorldRect out = box;
    for (int i = 0; i < 4; ++i) {
        float x = xs[i], y = ys[i];
        RotateGridPoint(x, y, cx, cy, radians);
        if (i == 0) {
            out.X1 = out.X2 = x;
            out.Y1 = out.Y2 = y;
        } else {
            // Unary plus makes a copy, so std::min binds its reference to that and not to the
            // member.
            out.X1 = std::min(+out.X1, x);
            out.X2 = std::max(+out.X2, x);
            out.Y1 = std::min(+out.Y1, y);
            out.Y2 = std::max(+out.Y2, y);
        }
    }
    return out;
}

}  // namespace zevo
