// Qt's own fill of contours, as the reference the program's scan-line fill is measured
// against (the filled-drawing benchmark): the contours of device points filled together
// with the even-odd rule, without antialiasing and without outline.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Dc.h"

namespace zevo::platform {

// counts[i] points of points make contour i. The colour is a 0x00BBGGRR value.
void FillContoursEvenOdd(Dc* dc, const std::vector<Point>& points, const std::vector<int>& counts, uint32_t colour);

}  // namespace zevo::platform
