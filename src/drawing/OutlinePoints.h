// Closed outlines built point by point in a growing array of records, as the shape
// dialogs hand them to the constructions: an op-11 start, op-10 points and arcs as the
// points of ArcToPoints, Z 0 throughout.
#pragma once

#include <cstddef>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

// Appends the point (op, x, y, 0).
void AppendOutlinePoint(std::vector<TVectorRecord>& records, uint8_t op, double x, double y);

// Appends the points of the arc that starts at the last record of the array (its start is
// not repeated): radii, start angle of that point and signed sweep in radians, at the
// normal arc resolution. An empty array gets nothing.
void AppendOutlineArc(std::vector<TVectorRecord>& records, double radiusX, double radiusY, double startAngle,
                      double sweep);

// Closes the outline that begins at records[first]: the last point gets exactly the
// start's x and y.
void CloseOutline(std::vector<TVectorRecord>& records, size_t first);

// Turns the points from records[first] on about (cx, cy) by the angle in radians
// (RotatePointAbout); an angle of 0 leaves them as they are.
void TurnOutline(std::vector<TVectorRecord>& records, size_t first, float cx, float cy, float angle);

}  // namespace zevo
