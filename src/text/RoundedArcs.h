// Arcs appended with values that survive the engraving font's number coding: a source
// vector file in the form the arc fitting writes (each op-13 arc record followed by an
// op-10 record at the arc's end point) is appended to the end of a target file with every
// arc's radius rounded to hundredths and its angles cut to hundredths of a degree.
//
// Records by op, in source order:
//   13  held until the next record; an arc not followed by an op-10 record is dropped.
//   10  after a held arc: the arc is written with radius round(r, 0.01), start angle
//       trunc(deg + 0.001, 0.01) and sweep of the same magnitude rule with its sign kept
//       (both back in radians); the point is written only when it lies more than 0.01
//       from the end of that arc (computed from the record before the arc). When the
//       contour ends here (the next record is a move, op 11, or the source ends) and the
//       contour now ends closer than 0.02 (but not at 0) to its start, a line to the start
//       is added.
//   11  written; it becomes the contour start.
//   others, and op 10 without a held arc, written as they are.
//
// The source is read in blocks of 5000 records, the target written through a buffer of
// 1000 records. A missing target is created. File errors stay in CalcErrorCode.
#pragma once

#include <string>

#include "core/VectorRecords.h"

namespace zevo {

// The rounded arc record for a fitted one: radius to hundredths (halves to even), start
// angle and sweep in degrees cut to hundredths after adding 0.001 to their magnitude.
TVectorRecord RoundedArc(const TVectorRecord& arc);
void AppendRoundedArcs(const std::string& source, const std::string& target);

}  // namespace zevo
