// A generated path that a pick command took out of its layer and writes back at the end:
// its twelve header records, the rest of the path, the rebuilt contour and the op-9 end.
#pragma once

#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

// Renews the header of the block (its 12 header records first, the op-9 end last): the
// record count of the whole block into record 0 and the 2D extents of its points (ops 10,
// 11, 12) into records 0, 1 and 3, as a finished tool header holds them.
void RenewMovedPathHeader(std::vector<TVectorRecord>& block);

}  // namespace zevo
