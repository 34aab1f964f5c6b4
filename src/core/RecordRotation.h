// Turning a buffer of vector records about a point, and the box that still covers a
// rectangle once a grid over it is turned: the pattern fill and the rhinestone layouts lay
// their grids out axis-parallel over such a box and turn the generated points afterwards.
#pragma once

#include <cstdint>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"

namespace zevo {

// Turns, in place, X and Y of every record among the first count whose op is 10, 11, 12
// or 27 about the centre's X and Y by angle radians (counter-clockwise); Z and the records
// of other ops stay.
void RotateRecordBuffer(TVectorRecord* records, int32_t count, const TVectorRecord& centre, float angle);

// Widens box by margin on every side; then, for an angle other than 0, the box becomes the
// bounds of its four corners turned by angle about its centre.
void RotatedBoxExtent(TWorldRect& box, float margin, float angle);

}  // namespace zevo
