// The grid of a relief raster as the scan-line tools walk it: snapping a world X or Y to
// the nearest column or row position, the range of scan lines over a box, and the cell
// window a box covers; and the crossings of a scan line with the contours of a record
// buffer.
//
// Columns lie at x = OriginX + c x CellSizeX (c = 0 .. Columns - 1), rows at
// y = OriginY + r x CellSizeY (r = 0 .. Rows - 1, row 0 the lowest). Nothing here reads
// or writes a file or sets a status word.
#pragma once

#include <cstdint>

#include "core/ReliefHeader.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"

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

// ---- Crossings of a scan line ----------------------------------------------------------------
//
// A contour is a run of records: an op-10 record is a segment from the record before it;
// any other op starts a new run. A finder appends, for every segment whose ends lie
// strictly on both sides of the line, the crossing's coordinate along the line (X for a
// horizontal line, Y for a vertical one). A line that passes through a record's point
// (from the second record on, or the first record itself) or gives an odd number of
// crossings is tried again `step` lower (left), up to ten times; after the eleventh
// failure there are no crossings. The crossings of a lowered line count for the line
// asked for. A line with more crossings than the list holds fails like an odd count:
// nothing is ever written past the list.

// Room of a crossing list.
inline constexpr int32_t kCrossingCapacity = 5001;
// Failed lines after which a finder gives up.
inline constexpr int kCrossingRetries = 10;

#pragma pack(push, 1)
struct TCrossing {
    uint8_t Free;       // 1 not yet paired, 0 used
    float Coordinate;   // X on a horizontal line, Y on a vertical one
};
#pragma pack(pop)
static_assert(sizeof(TCrossing) == 5);

// The crossings of the horizontal line at y into crossings (kCrossingCapacity entries).
void FindCrossingsAtY(const TVectorRecord* records, int32_t count, TCrossing* crossings, int32_t& n, double step,
                      double y);
void FindCrossingsAtYRaw(const TVectorRecord* records, int32_t count, TCrossing* crossings, int16_t& n, double step,
                         double y);
// The same for the vertical line at x.
void FindCrossingsAtXRaw(const TVectorRecord* records, int32_t count, TCrossing* crossings, int16_t& n, double step,
                         double x);
// The free entry with the largest coordinate (of equals the last), not marked; n when
// none is free. Coordinates below -10000 are never taken.
void TakeLargestCrossing(const TCrossing* crossings, int32_t n, int32_t& index);
void TakeLargestCrossingRaw(const TCrossing* crossings, int16_t n, int16_t& index);

}  // namespace zevo
