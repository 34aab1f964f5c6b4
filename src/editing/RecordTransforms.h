// Plane maps of vector records: scaling about a point, shearing, turning, mirroring and
// moving the records of a drawing, a work file or a record array, each record by what
// its fields mean.
//
// A map sends (x, y) to (A x + B y + E, C x + D y + F), computed in double and stored
// back as float. How the records of a run are changed:
//
//   ops 10, 11, 12, 14 ... 19, 25 ... 28  X and Y are a point: mapped; Z kept
//   op 0 right after an arc (op 13)       the arc's end point: mapped
//   op 13 arc (radius X, start angle Y, sweep Z, from the point before it)
//                                         kept as an arc when the map keeps circles
//                                         (a turn, a mirror, a uniform scale): radius times
//                                         the scale, start angle turned with the map, the
//                                         sweep negated by a mirror
//   op 20 after a contour start           the full ellipse (radii X, Y) that starts at its
//                                         angle 0: kept when the map sends it to an upright
//                                         ellipse (radii rescaled, swapped by a quarter
//                                         turn); the start record is put back on the new
//                                         ellipse's angle 0
//   op 20 followed by op 21               the radii of the elliptical arc of op 21 (start
//                                         angle X, sweep Y): kept on the same terms, angles
//                                         as for op 13
//   op 24 after a contour start           the rectangle (width X, height Y) whose lower-left
//                                         corner is the start record: kept when the map is
//                                         upright (a scale, a quarter turn, a mirror in X or
//                                         Y); the start record moves to the new lower-left
//                                         corner
//   ops 1 and 5 (an extents pair)         the box of the four mapped corners
//   everything else (pens 128, tool header 150 ... 157, path headers 6, 7, 9, the
//   records 129 ... 134 and 158)          byte-identical
//
// An arc, ellipse or rectangle that the map cannot keep in its own form (a shear, a
// scale that differs in X and Y, a turn of an ellipse or a rectangle by other than a
// quarter turn) becomes the op-10 points of its outline (the arc points of
// core/ArcPoints.h, the four corners of the rectangle) at the Z of the point before it,
// and those points are mapped. Such a run grows; no other record is added or dropped.
//
// No routine here draws or sets CalcErrorCode, except the file routine (file errors).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorChannels.h"
#include "core/VectorRecords.h"

namespace zevo {

struct TPlaneMap {
    double A = 1.0, B = 0.0;  // x' = A x + B y + E
    double C = 0.0, D = 1.0;  // y' = C x + D y + F
    double E = 0.0, F = 0.0;
};

// x := cx + (x - cx) * fx, y := cy + (y - cy) * fy.
TPlaneMap ScaleMapAbout(double cx, double cy, double fx, double fy);
// x := x + (y - refY) * k; y unchanged.
TPlaneMap ShearMap(double refY, double k);
// Turned about (cx, cy) by angle radians, counter-clockwise for positive angles.
TPlaneMap RotateMapAbout(double cx, double cy, double angle);
// Reflected in the line through (x1, y1) and (x2, y2); the identity when the two
// points are the same.
TPlaneMap MirrorMapAboutLine(double x1, double y1, double x2, double y2);
// x := x + dx, y := y + dy.
TPlaneMap MoveMap(double dx, double dy);

// The mapped point (x, y), in place.
void MapPoint(const TPlaneMap& map, float& x, float& y);
// The X and Y of a record mapped, in place (the packed fields are read and written by
// value); op and Z stay.
void MapPoint(const TPlaneMap& map, TVectorRecord& record);
void MapPoint(const TPlaneMap& map, TVectorRecord2D& record);

// True for the ops whose X and Y are a point of the drawing (the first row of the table
// above); op 0 only counts after an arc, which a single op cannot tell.
bool IsPointRecordOp(uint8_t op);

// Maps every record of the run as the table above says.
void TransformRecords(std::vector<TVectorRecord>& records, const TPlaneMap& map);
// The same on a record array; the array is reallocated when the run grows. An array
// that cannot grow (out of memory) is left as it was and the result is false.
bool TransformVectorArray(TVectorArray& array, const TPlaneMap& map);
// The same on a whole file of 13-byte records, read whole and written back. False when
// the file could not be read or written (the checked file routines have reported it).
bool TransformRecordFile(const std::string& name, const TPlaneMap& map);

}  // namespace zevo
