// Triangle files into a 16-bit work raster, and the turning of points about a centre.
//
// A triangle file is a headerless file of 39-byte records, each three TVectorRecords (the
// corners of one triangle; their op bytes are carried along and not read). Every triangle
// is turned about a centre and scan-filled into the work raster as a height field: a cell
// keeps the highest height any triangle gives it, and the raster header's MinRaw and
// MaxRaw widen with the cells written (RaiseCellTracked). Heights are millimetres; the
// raster's OriginZ and ZStep turn them into raw cells.
//
// Nothing here sets CalcErrorCode; a triangle file that cannot be opened or read leaves
// ReliefStatus at the quiet file code (1001, 1011) and the raster as it was.
#pragma once

#include <cstdint>
#include <string>

#include "core/PointRotation.h"
#include "core/VectorRecords.h"
#include "relief/ReliefWork.h"

namespace zevo {

// Triangles read and scanned per block; Escape is tested between blocks.
inline constexpr int32_t kTriangleBlock = 9999;

// Widens the pair by the record's X, Y and Z whatever its op (fields read by value).
void WidenExtentsXYZ(TExtentsPair& pair, const TVectorRecord& v);
// Raises the cells of the current work-raster row between xLeft and xRight (mm) to the
// heights interpolated linearly between (xLeft, zLeft) and (xRight, zRight), clipped to
// the raster: g := round((xLeft - OriginX) / CellSizeX), m likewise of xRight; a left end
// right of cell g's centre gives g the height zLeft alone, a right end left of m's centre
// gives m zRight alone, and the cells between step evenly from the height at g's centre
// to that at m's. A span inside one cell raises that cell to zLeft. screenRow is the
// pixel row of the view the cells g .. m are drawn on (DrawReliefCellSpanLine); below 0
// nothing is drawn.
void FillTriangleSpan(TReliefWork& raster, int32_t screenRow, float zRight, float zLeft, float xRight, float xLeft);

// Renders every triangle of the file into the raster, each corner turned about the centre
// by the three angles (radians). The file is read as whole 39-byte triangles: bytes after
// the last whole one are left unread. Scan lines run from the top of a triangle's Y range down
// in steps of CellSizeY (GetScanRangeY); a line through a corner, or one that crosses an
// odd number of edges, is moved down by CellSizeY / 20 and tried again, 11 lines in all,
// and the span is filled in the row of the unmoved line. With showProgress the progress
// bar counts triangles. Escape (ReliefEscPressed) is tested after each block of 9999
// triangles and ends the reading; the triangles scanned so far stay in the raster.
void RasterizeTriangleFile(const std::string& triangleFile, TReliefWork& raster, const TVectorRecord& centre,
                           bool showProgress, float angleXY, float angleYZ, float angleXZ);

}  // namespace zevo
