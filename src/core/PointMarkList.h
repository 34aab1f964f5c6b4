// The mark list: the points that the path checks and the work-layer clean-up mark for the
// user (crossings, doubled points, removed stubs), kept in parameter-store section 37
// (TPathCheckMarks, core/ToolRecord.h: a 16-bit count, 500 X and 500 Y values). The view
// draws them as markers of kind 1 in colour 13 (ui/RedrawModes.h).
#pragma once

#include "core/ToolRecord.h"

namespace zevo {

inline constexpr int kMaxPointMarks = 500;

// Copies section 37 into marks; a stored count outside 0 .. 500 reads as 0.
void ReadPointMarks(TPathCheckMarks& marks);
// Appends (x, y) while the list holds fewer than 500 points; false when it was full.
bool AddPointMark(TPathCheckMarks& marks, float x, float y);
// Writes marks back into section 37.
void StorePointMarks(const TPathCheckMarks& marks);

}  // namespace zevo
