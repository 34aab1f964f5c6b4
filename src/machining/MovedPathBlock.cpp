#include "machining/MovedPathBlock.h"

#include <algorithm>
#include <limits>

namespace zevo {

void RenewMovedPathHeader(std::vector<TVectorRecord>& block) {
    if (block.size() < 13) return;
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    for (size_t i = 12; i < block.size(); ++i) {
        const TVectorRecord& r = block[i];
        if (r.Op != op::Point && r.Op != op::ContourStart && r.Op != op::Point3D) continue;
        minX = std::min(minX, +r.X);
        maxX = std::max(maxX, +r.X);
        minY = std::min(minY, +r.Y);
        maxY = std::max(maxY, +r.Y);
    }
    if (maxX < minX) return;
    block[0].X = minX;
    block[0].Y = minY;
    block[0].Z = IntToFloatBits(static_cast<int32_t>(block.size()));
    block[1].X = maxX;
    block[1].Y = maxY;
    block[1].Z = minX;
    block[3].Y = minY;
}

}  // namespace zevo
