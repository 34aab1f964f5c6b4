// Contour direction and nesting: every contour gets the turning sense its nesting asks
// for (outer contours counter-clockwise, holes clockwise), and the reversal routines
// used wherever a direction must be flipped. Failures go to ReliefStatus: 1101 for a
// contour of 100,000 points or more, 1 for Escape during orientation, the file codes
// of the quiet file routines.
#pragma once

#include <cstdint>
#include <string>

#include "core/VectorRecords.h"

namespace zevo {

// Sense marks in the Z of a contour's start record.
inline constexpr float kMarkCounterClockwise = -4.0f;  // outer contour
inline constexpr float kMarkClockwise = -5.0f;         // hole

// Appends the closed contours of source (op 11 and its op-10/12 points; contours of 3
// records or fewer are dropped) to the existing file target, each turned so that a
// contour at even nesting depth runs counter-clockwise and one at odd depth clockwise.
// The depth is the parity of the crossings of the contour's middle horizontal with all
// edges of the file left of its own leftmost crossing (excludeOwnCrossing 0: counting
// that crossing, outer when odd; 1: without it, outer when even). markStarts writes
// -4 or -5 into the start's Z. showAndDraw advances the progress and draws each
// contour (pen 10 counter-clockwise, 9 clockwise); Escape then stops with status 1.
// A source of 25 bytes or less leaves target untouched.
void OrientContoursByNesting(const std::string& source, const std::string& target, uint8_t markStarts,
                             uint8_t showAndDraw, uint8_t excludeOwnCrossing);

// Reverses every contour of the file in place; ops other than 10, 11 and 12 are
// dropped. pen >= 0 draws the result in that pen.
void ReverseAllContours(const std::string& fileName, int16_t pen);

// Reverses one contour in memory: records[0] its op-11 start (or a first point),
// count records in all. The new start (the former last point) gets op 11 and the
// former start's Z; every other record becomes op 10, the former start taking the Z of
// the former last point. pen >= 0 draws it.
void ReverseContour(TVectorRecord* records, int32_t count, int16_t pen);

// Rewrites the file in reverse record order as one polyline: the first written record
// op 11, all others op 10, coordinates and Z unchanged.
void ReverseVectorFile(const std::string& fileName);

}  // namespace zevo
