// The distances of holes and marks from the plate's edges, kept in the general settings
// (parameter-store section 0, offsets 139 and 143).
#pragma once

namespace zevo {

// The form (caption message 2639) with the X distance (2637) and the Y distance (2638),
// 0 ... 10000 mm, three decimals. OK stores both into section 0 and answers true with
// them; a cancel answers false and changes nothing.
bool AskPlateCornerDistances(float& x, float& y);

}  // namespace zevo
