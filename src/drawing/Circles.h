// Full circles and ellipses of the construction frame (drawing/ConstructionFrame.h): each
// is a new closed contour whose start record (op 11) lies at angle 0, at centre + (x
// radius, 0), and which runs counter-clockwise once round (clockwise for a negative
// radius). Points variant: the turn flattened into op-10 records, the last exactly on the
// start; record variant: one op-20 record (|x radius|, |y radius|, -1).
//
// Command codes (RunCircleConstruction):
//   100, 227  circle by centre and radius (the frame has taken the centre as LastPoint)
//   101, 228  circle by two diameter points
//   96, 234   ellipse by centre and radii (the frame has taken the centre)
//   97, 235   ellipse inscribed in the rectangle of two corners
// The first of two points is not written. A shape of zero radius writes nothing.
#pragma once

#include <cstdint>

namespace zevo {

void RunCircleConstruction(uint16_t code);

}  // namespace zevo
