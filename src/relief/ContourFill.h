// The scan-line fill of a work raster by contours: every scan line over the box (one per
// row, from the top) is crossed with the contours of a record buffer (relief/
// ScanCrossings.h), the crossings are paired from the right and the cells between each
// pair are set to one height. With the frame (noFrame false) the relief's own extents,
// lowered and raised by 0.2 cells, are one more contour for the fill, so that the area
// inside the relief and outside the contours is filled instead.
//
// Changes: the cells of the raster (overwritten, not raised), the raster's current row,
// CalcErrorCode := 1 when Escape stops the fill after a line. The caller's records, count
// and box are left as they were (the frame is appended past count for the fill only).
#pragma once

#include <cstdint>
#include <vector>

#include "core/ReliefHeader.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "relief/ReliefWork.h"

namespace zevo {

// The colour of the spans drawn while filling.
inline constexpr uint16_t kFillSpanColour = 7;

// Fills the 16-bit raster with height between the paired crossings of the first count
// records; rowIndex receives the row of each filled scan line. draw: each span is drawn
// on the screen row of its scan line too. A raster without rows, columns or a positive
// cell size fills nothing. The crossings come from an edge table sorted by Y (each line
// sees only the segments that reach it), with the same values and failed lines as the
// pass over every record per line gives.
void FillContourInReliefWork(TReliefWork& raster, int32_t& rowIndex, std::vector<TVectorRecord>& records,
                             int32_t count, const TWorldRect& box, int16_t height, bool noFrame, bool draw);
// The same fill with FindCrossingsAtY over every record on every line: the reference the
// tests and the benchmark run beside it.
void FillContourInReliefWorkPerLine(TReliefWork& raster, int32_t& rowIndex, std::vector<TVectorRecord>& records,
                                    int32_t count, const TWorldRect& box, int16_t height, bool noFrame, bool draw);
// The horizontal line of screen row screenRow from the screen x of column firstColumn to
// that of lastColumn, in colour 7.
void DrawCellSpanRaw(const TReliefHeader& header, int32_t firstColumn, int32_t lastColumn, int32_t screenRow);

}  // namespace zevo
