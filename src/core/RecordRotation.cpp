/*
 * Turns the coordinates of records in a buffer and works out the bounds of a turned box, both
 * through RotatePointAbout.
 */
#include "core/RecordRotation.h"

#include <algorithm>

#include "core/Geometry.h"

namespace zevo {

void RotateRecordBuffer(TVectorRecord* records, int32_t count, const TVectorRecord& centre, float angle) {
    for (int32_t i = 0; i < count; ++i) {
        TVectorRecord& r = records[i];
        if (r.Op != 10 && r.Op != 11 && r.Op != 12 && r.Op != 27) continue;
        // RotatePointAbout changes its arguments in place, so copies are turned and then stored
        // back.
        float x = r.X, y = r.Y;
        RotatePointAbout(x, y, centre, angle);
        r.X = x;
        r.Y = y;
    }
}

void RotatedBoxExtent(TWorldRect& box, float margin, float angle) {
    box.X1 -= margin;
    box.Y1 -= margin;
    box.X2 += margin;
    box.Y2 += margin;
    if (angle == 0.0f) return;
    TVectorRecord centre{};
    centre.X = (box.X1 + box.X2) / 2;
    centre.Y = (box.Y1 + box.Y2) / 2;
    // The corners are those of the widened box: 0..10 by 0..4 with margin 1 becomes -1..11 by
    // -1..5, and a quarter turn about (5, 2) gives 2..8 by -4..8.
    const float corners[4][2] = {{box.X1, box.Y1}, {box.X2, box.Y1}, {box.X2, box.Y2}, {box.X1, box.Y2}};
    float minX = 100000, minY = 100000, maxX = -100000, maxY = -100000;
    for (const auto& c : corners) {
        float x = c[0], y = c[1];
        RotatePointAbout(x, y, centre, angle);
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    box.X1 = minX;
    box.Y1 = minY;
    box.X2 = maxX;
    box.Y2 = maxY;
}

}  // namespace zevo
