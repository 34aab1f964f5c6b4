// Turning points about a centre, plane by plane: the triangle imports turn models before
// they are laid onto a relief, and the projected views turn drawings for the 3D display.
//
// Angles are radians. A turn in the plane (a, b) goes counter-clockwise from the +a axis
// towards the +b axis. Every turn works on the distance from the centre and the direction
// angle (atan of b / a), in 32-bit floats, so results match the stored float records.
#pragma once

#include "core/VectorRecords.h"

namespace zevo {

// One plane turn of (a, b) by angle w at unchanged distance from 0:
// phi := atan(b / a), plus pi when a < 0; a = 0 gives pi/2 for b > 0 and -pi/2 otherwise;
// then a := r cos(phi + w), b := r sin(phi + w).
void TurnInPlane(float& a, float& b, float angle);
// Moves the point by minus the centre, turns it in the XY plane by angleXY, then in the
// YZ plane by angleYZ, then in the XZ plane by angleXZ (each skipped when 0) and moves
// it back. All three 0: the point is left untouched.
void RotatePoint3Angles(float& x, float& y, float& z, const TVectorRecord& centre, float angleXY, float angleYZ,
                        float angleXZ);
// The same with two turns, XY by angleXY and then YZ by angleYZ, both applied whenever
// either is not 0. Both 0: the point is left untouched.
void RotatePoint2Angles(float& x, float& y, float& z, const TVectorRecord& centre, float angleXY, float angleYZ);
// RotatePoint3Angles of a record's X, Y and Z (through aligned copies: records are packed).
void RotateRecord3Angles(TVectorRecord& v, const TVectorRecord& centre, float angleXY, float angleYZ, float angleXZ);

}  // namespace zevo
