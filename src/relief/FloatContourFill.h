// The scan-line fill of a float work raster by contours: the same lines, crossings and
// pairing as the 16-bit fill (relief/ContourFill.h), whose cells it reuses as a mask, so
// that both relief kinds cut exactly the same cells.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "relief/FloatReliefWork.h"

namespace zevo {

// Sets every cell the 16-bit fill would set (with the relief frame unless noFrame, so
// that the cells outside the contours are the ones set) to height. Escape: CalcErrorCode
// 1 and ReliefStatus 1, the cells filled so far stay.
void FillContourInFloatWork(TFloatReliefWork& raster, std::vector<TVectorRecord>& records, int32_t count, bool draw,
                            bool noFrame, float height, const TWorldRect& box);

}  // namespace zevo
