// Closing the gaps that relief tools leave between the lines they write into a 16-bit work
// raster, and smoothing the raster.
//
// A gap is a run of cells of exactly -32767 between two filled cells (above -32767) of one
// row or column; maxGap is the distance in cells between the two filled cells, so a gap
// of g cells is filled (linearly, rounded halves to even) only when g + 1 <= maxGap. A
// cell of -32768 neither starts a gap nor counts as filled. Cells before the first and
// after the last filled cell stay empty.
#pragma once

#include <cstdint>

#include "relief/ReliefWork.h"

namespace zevo {

// Every row / every column (rows in table order); nothing while CalcErrorCode is above 0.
void FillRowGapsRaw(TReliefWork& raster, int16_t maxGap);
void FillColumnGapsRaw(TReliefWork& raster, int16_t maxGap);
// The same fills for the rasterising of vector files: nothing while ReliefStatus is above 0.
void FillCellGaps(TReliefWork& raster, int32_t maxGap);
void FillCellGapsColumns(TReliefWork& raster, int32_t maxGap);
// A cell of -32767 between a filled cell above and below it (rows 1 .. Rows-2, columns
// 1 .. Columns-2, in table order, so a cell filled in one row counts in the next) takes
// their rounded mean. Nothing while CalcErrorCode is above 0 or below 3 rows.
void FillSingleGapsRaw(TReliefWork& raster);
// One smoothing pass of strength 1 to 4 (callers repeat it strength times): every row but
// the first and last three is blended with the diagonal and axial neighbours up to the
// strength's distance, computed from the unsmoothed rows around it; a step whose
// neighbours or whose cell is empty leaves the cell. A raster of fewer than 8 rows is left
// as it is. Nothing while CalcErrorCode is above 0.
void SmoothReliefWork(TReliefWork& raster, int16_t strength);

}  // namespace zevo
