// The straight-line constructions: lines to clicked or typed points, lines given by two
// typed values relative to the last point, polylines and single points with a height. They
// run inside the construction frame (drawing/ConstructionFrame.h), one step per run, and
// use its state (Construction) and its input and output routines.
//
//   93   LineToOrMove           left button: a line to the point; right button: a new
//                               contour start there, and the drawing goes on (Esc or N
//                               cancel instead)
//   105  LineToOrStartByLetter  a line to the point; the letter A typed first makes the
//                               point a new contour start, E a line end, S closes the
//                               contour to its start
//   106  DrawSingleLine         one line from a start to an end point
//   113  InputLineByValues(1, 11) a new contour start at LastPoint + (dX, dY)
//   114  InputLineByValues(1, 10) a line to LastPoint + (dX, dY)
//   115  InputLineByValues(2, 11) a new contour start at a length and angle from LastPoint
//   116  InputLineByValues(2, 10) a line by length and angle
//   117  InputLineByValues(3, 10) a line by length and angle in 15-degree steps
//   123  DrawPolylineRun        points joined by lines until the right button
//   131  PlacePoint3D           one point, with a height when three numbers are given
//   135  RunTypedLineMenu       the menu of the typed lines (kinds 1 ... 7)
//
// Rubber lines are drawn in XOR from LastPoint; a cancelled command draws its rubber line
// over in the plate colour. Written lines are drawn in the pen colour, solid for line-to
// records (op 10), dotted for jumps to a new contour start (op 11).
//
// Kinds of InputLineByValues and the two numbers a, b they read:
//   1 dX, dY; 2 and 3 R (length), Wi (angle, degrees; kind 3 rounds it to 15 degrees);
//   4 R, dX; 5 R, dY (the other offset from the length, its sign from the cursor's side;
//   impossible when R <= |dX| or |dY|); 6 Wi, dX; 7 Wi, dY (the other offset through the
//   tangent; impossible for a vertical line with kind 6 and a horizontal one with kind 7).
// An impossible pair writes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int16_t kMsgLineByOffsets = 20;
inline constexpr int16_t kMsgLineByLengthAngle = 21;
inline constexpr int16_t kMsgLineBy15Degrees = 23;
inline constexpr int16_t kMsgLineByLengthDx = 1717;  // then dY, angle and dX, angle and dY
inline constexpr int16_t kMsgTypedLineMenu = 1721;
inline constexpr int16_t kMsgPoint3D = 1636;
inline constexpr int16_t kMsgCancelByPlate = 371;

// The entry of the line family: runs the command of the code (93, 105, 106, 113 ... 117,
// 123, 131, 135).
void RunLineConstruction(uint16_t code);

void LineToOrMove();
void LineToOrStartByLetter();
void DrawSingleLine();
void InputLineByValues(uint8_t kind, uint8_t opCode);
void DrawPolylineRun();
void PlacePoint3D();
void RunTypedLineMenu();

// Moves the point onto the nearest 15-degree ray from LastPoint: within 0.01 mm of the
// vertical (horizontal) through LastPoint exactly onto it; otherwise the coordinate of the
// smaller offset is changed.
void LockTo15Degrees(TVectorRecord2D& point);

// ---- Pure pieces (the readout and the typed values) ------------------------------------

// The angle of the offset in degrees, in (-90, 270]: 90 when |dx| < 0.001.
double LineReadoutAngle(double dx, double dy);
// "dx=", dx, " dy=", dy, " R=", the length, " Wi=", the angle, from `from` to `to`.
std::string LineReadoutText(const TVectorRecord2D& from, const TVectorRecord2D& to);
// The end point of the kind for the typed numbers a and b from `last` (`cursor` gives the
// side for kinds 4 and 5: its offset from `last`, the positive side when it is 0). False
// for an impossible pair; end then is unchanged. Only x and y of end are set.
bool TypedLineEnd(uint8_t kind, float a, float b, const TVectorRecord2D& last, const TVectorRecord2D& cursor,
                  TVectorRecord2D& end);

}  // namespace zevo
