// Turning a lattice of lines about a centre: the lattice tools (grid, brick wall) generate
// their lines axis-parallel over a box wide enough to cover the turned area and then turn
// the line file in place.
//
// Angles: RotateFileAbout takes radians, RotateBoxBounds degrees (its box is turned by
// minus the angle, so that the lines generated over it cover the original box once they
// are turned by plus the angle).
#pragma once

#include <string>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"

namespace zevo {

// Rewrites the vector file: every record of op 10, 11,
// 12 or 27 is turned about the centre's X and Y by the angle (radians, counter-clockwise),
// by distance and direction (arctan(dy / dx), plus pi for dx < 0, plus or minus pi/2 for
// dx = 0); Z and all other records stay. A file that cannot be read whole is left alone.
void RotateFileAbout(const std::string& file, const TVectorRecord& centre, float angle);
// The bounding box of the box's four corners turned by -angle (degrees) about its centre.
TWorldRect RotateBoxBounds(const TWorldRect& box, float angle);
// One point turned about (cx, cy) as RotateFileAbout turns it.
void RotateGridPoint(float& x, float& y, float cx, float cy, float angle);

}  // namespace zevo
