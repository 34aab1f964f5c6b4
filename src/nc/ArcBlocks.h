// Arc blocks of NC output: an arc marker (op 19: X, Y the centre; Z 0 clockwise, any
// other value counter-clockwise) and the arc's end record (op 10 or 12) become one
// circular-interpolation block in the form of the dialect. The start is LastPosition.
//
// Direction word D (clockwise / counter-clockwise): 9, 106 "CWABS"/"CCWABS"; 31
// "CIR"/"CIL" (the block "SCI" before the first arc while the spindle flag is clear); 44
// "CIRC {"; 1, 25, 30, 33, 45, 51, 81, 103 "G02"/"G03"; all others "G2"/"G3".
//
// Words after D (c the centre, s the start, e the end; N the dialect's number, F3 three
// decimals with trailing zeros dropped, F4 exactly four decimals; XY the end words, each
// only when it changed, always both in 6 and 12, the end rounded to 0.001 for 1, 4, 9,
// 14, 22, 24, 38, 42, 46-49, 54, 67-71, 93, 99, 105, 106 and to 0.0001 for all others):
//   0, 41, 58, 107      ArcForm 1: " I" F4(cx) " J" F4(cy) XY; else XY " I" F4(cx-sx) " J" F4(cy-sy)
//   1, 4, 9, 106        " I" N(cx) " J" N(cy) XY
//   2, 18, 21, 26, 48, 62, 78   XY " I" F4(cx-sx) " J" F4(cy-sy)
//   3, 5-8, 10, 12, 13, 15-17, 19, 23, 40, 53, 63, 77, 79, 100, 102   " I" F4(cx) " J" F4(cy) XY
//   11                  XY " I" N(-cx) " K" N(cy)
//   14                  [" X" N(ex)] " I" N(cx) [Y word] " J" N(cy)
//   20, 39, 55, 57, 59, 65, 66, 82, 85, 86, 88, 91, 94-96, 98, 103, 108, 109, 111
//                       " I" F3(cx-sx) " J" F3(cy-sy) XY
//   24, 27, 28, 32, 34-38, 43, 49, 51, 52, 56, 60, 61, 64, 72, 83, 84, 89, 90, 104, 110, 112
//                       XY " I" N(cx-sx) " J" N(cy-sy)
//   25, 29, 30, 33, 45, 81, 92   XY " I" N(cx) " J" N(cy)
//   31                  X word " " N(cx) Y word " " N(cy) " Z" N(last Z), all always
//   42, 46, 50, 97      " I" F3(cx) " J" F3(cy) XY
//   44                  "X " N(mx) ", Y " N(my) "},{" X word "," Y word "}" (m the midpoint)
//   67                  XY " I" F3(cx) " J" F3(cy)
//   74                  " K=AC(" N(cx) ") J=AC(" N(-cy) ")" XY
//   75                  " I=AC(" N(cx) ") J=AC(" N(cy) ")" XY
//   76                  " I" F4(cx-sx) " J" F4(cy-sy) XY
//   80                  " I" F4(cx/25.4) " J" F4(cy/25.4) XY (inches)
//   87                  " I" N(cx-sx) " J" N(cy-sy) XY
//   101                 the block "M14" unless it is in force; " I" F4(cx) " J" F4(cy) XY
//   22, 47, 54 and 68-71, 73, 93, 99, 105 (plain language): the block "CC X" N(cx) " Y"
//                       N(cy), then "C X" N(ex) " Y" N(ey) " DR-"/" DR+" (" R" behind it
//                       for 22, 47, 54) and the feed (" F M" unchanged in 22, 47, 54)
// A changed feed goes behind the words; 9 and 31 write it as a block of its own before the
// arc, 38 not at all. Relative centres are taken from LastPosition before the end words
// change it.
#pragma once

#include "core/VectorRecords.h"
#include "nc/NcGeneratorState.h"

namespace zevo {

// Writes the arc from LastPosition around the marker's centre to the end record, adds its
// length to PathUsed (when the pass counts the tool life), marks its end on the screen (not for dialect 55 with rotary
// centring), moves the drawing pen there and runs CheckToolLife.
void WriteArcBlock(const TVectorRecord& arcMarker, const TVectorRecord& endRecord, float feed,
                   TNcGeneratorState& state);

// The length of the arc from LastPosition around the centre to the end, with the radius
// from centre to end: the sweep from the start angle to the end angle in the arc's
// direction, counter-clockwise in (0, 2 pi], clockwise in [-2 pi, 0) (equal angles give a
// full circle), times the radius.
double ArcLength(bool clockwise, const TVectorRecord& centre, const TVectorRecord& end,
                 const TNcGeneratorState& state);
// The point half way along that arc.
void ArcMidpoint(bool clockwise, const TVectorRecord& centre, const TVectorRecord& end,
                 const TNcGeneratorState& state, float& x, float& y);

}  // namespace zevo
