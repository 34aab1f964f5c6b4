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

#include "core/VectorRecords.h"
#include "relief/ReliefWork.h"

namespace zevo {

// Triangles read and scanned per block; Escape is tested between blocks.
inline constexpr int32_t kTriangleBlock = 9999;

// One plane turn of (a, b) by angle w (radians) at unchanged distance from 0:
// phi := atan(b / a), plus pi when a < 0; a = 0 gives pi/2 for b > 0 and -pi/2 otherwise;
// then a := r cos(phi + w), b := r sin(phi + w), in 32-bit floats.
void TurnInPlane(float& a, float& b, float angle);
// Moves the point by minus the centre, turns it in the XY plane by angleXY, then in the
// YZ plane by angleYZ, then in the XZ plane by angleXZ (each skipped when 0) and moves
// it back. All three 0: the point is left untouched.
void RotatePoint3Angles(float& x, float& y, float& z, const TVectorRecord& centre, float angleXY, float angleYZ,
                        float angleXZ);
// Widens the pair by the record's X, Y and Z whatever its op (fields read by value).
void WidenExtentsXYZ(TExtentsPair& pair, const TVectorRecord& v);
// RotatePoint3Angles of a record's X, Y and Z (through aligned copies: records are packed).
void RotateRecord3Angles(TVectorRecord& v, const TVectorRecord& centre, float angleXY, float angleYZ, float angleXZ);

// Raises the cells of the current work-raster row between xLeft and xRight (mm) to the
// heights interpolated linearly between (xLeft, zLeft) and (xRight, zRight), clipped to
// the raster: g := round((xLeft - OriginX) / CellSizeX), m likewise of xRight; a left end
// right of cell g's centre gives g the height zLeft alone, a right end left of m's centre
// gives m zRight alone, and the cells between step evenly from the height at g's centre
// to that at m's. A span inside one cell raises that cell to zLeft. screenRow is the
// view row the span shows on (below 0: none); the relief picture that would draw it
// there is not part of the program yet, so spans show when the relief is drawn.
void FillTriangleSpan(TReliefWork& raster, int32_t screenRow, float zRight, float zLeft, float xRight, float xLeft);

// Renders every triangle of the file into the raster, each corner turned about the centre
// by the three angles (radians). Scan lines run from the top of a triangle's Y range down
// in steps of CellSizeY (GetScanRangeY); a line through a corner, or one that crosses an
// odd number of edges, is moved down by CellSizeY / 20 and tried again, 11 lines in all,
// and the span is filled in the row of the unmoved line. With showProgress the progress
// bar counts triangles. Escape (ReliefEscPressed) is tested after each block of 9999
// triangles and ends the reading; the triangles scanned so far stay in the raster.
void RasterizeTriangleFile(const std::string& triangleFile, TReliefWork& raster, const TVectorRecord& centre,
                           bool showProgress, float angleXY, float angleYZ, float angleXZ);

}  // namespace zevo
