// The travel-limit picture that explains a refused machine run: the machine's travel box
// (0, 0)-(TravelX, TravelY) in colour 10 over the path's box in colour 12, so that what
// lies outside the travel stays red, the path itself in colour 274, a legend "OK" /
// "Error!" in the status line, and the two corners of the path box marked and labelled.
#pragma once

#include <string>

#include "core/MachineSections.h"
#include "core/VectorRecords.h"

namespace zevo {

// Where the path lies on the machine: the offset of the current zero point (its X and Y,
// less the middle of the path's X or Y range where the zero point centres that axis). A
// zero-point number outside 1..20 takes zero point 1.
void TravelOffset(const TMachineRecord& machine, const TExtentsPair& extents, float& dx, float& dy);

// The picture for the path file with its extents (minimum and maximum corner). The view
// is set to the smallest window holding both boxes. A path file that cannot be opened
// leaves the path out (CalcErrorCode as the channel layer sets it).
void DrawTravelLimitCheck(const TExtentsPair& extents, const std::string& pathFile, const TMachineRecord& machine);

}  // namespace zevo
