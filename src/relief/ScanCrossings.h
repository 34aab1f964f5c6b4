// The grid of a relief raster as the scan-line tools walk it: snapping a world X or Y to
// the nearest column or row position, the range of scan lines over a box, and the cell
// window a box covers.
//
// Columns lie at x = OriginX + c x CellSizeX (c = 0 .. Columns - 1), rows at
// y = OriginY + r x CellSizeY (r = 0 .. Rows - 1, row 0 the lowest). Nothing here reads
// or writes a file or sets a status word.
#pragma once

#include <cstdint>

#include "core/ReliefHeader.h"
#include "core/ScreenLayout.h"

namespace zevo {

// A box of cells: first and last column and row, rows counted from the top row.
struct TCellWindow {
    int32_t Col0 = 0;
    int32_t Row0 = 0;
    int32_t Col1 = 0;
    int32_t Row1 = 0;
};

// The row of world Y: round((y - OriginY) / CellSizeY), clamped to 0 .. Rows - 1 (halves
// to even; a value that is not a number, and a raster without rows, give 0).
int32_t GridRowAtY(const TReliefHeader& header, float y);
// OriginX + c x CellSizeX with c := round((x - OriginX) / CellSizeX), clamped to
// 0 .. Columns - 1.
float SnapToColumnXRaw(const TReliefHeader& header, float x);
// OriginY + r x CellSizeY with r := GridRowAtY. The float and the 16-bit raster share the grid; both names are kept for
// their callers.
float SnapToRowY(const TReliefHeader& header, float y);
float SnapToRowYRaw(const TReliefHeader& header, float y);

// The scan lines over a box (its Y1 the lowest, Y2 the highest Y), with margin m:
// yStart := SnapToRowY(box Y2) + m; yEnd := box Y1 - m, raised to OriginY - m when below
// it, or else set to yStart when above OriginY + Rows x CellSizeY (a box above the raster
// gets the one line at its top row). m is 0.2 x CellSizeY for the float tools and
// 0.1 x CellSizeY for the 16-bit ones (Raw).
void GetScanRangeY(float& yStart, float& yEnd, const TReliefHeader& header, const TWorldRect& box);
void GetScanRangeYRaw(float& yStart, float& yEnd, const TReliefHeader& header, const TWorldRect& box);

// The cells covering a box: columns round((x - OriginX) / CellSizeX) of its X1 and X2,
// rows Rows - round((y - OriginY) / CellSizeY) of its Y2 (first) and Y1 (last), each
// clamped to the raster. A raster without rows or columns gives all 0.
void GetBoxCellWindow(const TReliefHeader& header, const TWorldRect& box, TCellWindow& window);

}  // namespace zevo
