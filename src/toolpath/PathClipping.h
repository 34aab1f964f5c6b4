// Cutting paths against closed contours held in memory: SplitPathsAtContour splits every
// line of a path file where it crosses a boundary segment, AppendPathsInsideContour keeps
// the fragments that lie inside the boundary (even-odd rule).
//
// Boundary: records in memory; every op-11 record starts a contour and segments run
// between consecutive records. The split uses every segment that does not end in an op-11
// record; the point test only segments that end in an op-10 or op-12 record.
//
// Both filters handle path headers (op 1 ... op 9 with the record count put back into the
// op-1 record). The split shows the progress bar over the source's records and stops on
// Escape when asked to; the inside filter always shows it and, with an inside pen of 0 or
// more, draws the kept fragments in that colour and the dropped ones in the outside pen.
// The boundary segments are found through bands of Y, so a long boundary costs only the
// segments near each line.
//
// ReliefStatus: the file codes of the record files; the filters go on with what they read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/VectorRecords.h"

namespace zevo {

// Writes source, split at every boundary crossing, into target (created anew): op 11 is
// copied, ops 1, 5, 6, 7, 9 and 150 ... 157 are copied, op 10 and 12 lines are split
// (a crossing farther than 0.001 from the line's start gets a record of the line's op there
// and a new op-11 start; op 12 carries its interpolated Z), other records are dropped.
// False when Escape stopped it (tested every eighth record when showProgress is set);
// the target then holds what was written.
bool SplitPathsAtContour(const TVectorRecord* boundary, size_t count, const std::string& source,
                         const std::string& target, bool showProgress);

// Appends to target (which must exist) the fragments of source whose first segment of
// some length has its midpoint inside the boundary (the zero-length record that a split
// of a 3D line repeats at the crossing is passed over; a fragment of one place is tested
// there); ops 5, 6, 7 and 150 ... 157 are written, op-1 and
// op-9 path headers are written and the op-1 record's Z gets the records from it to the
// op 9 (as a 32-bit integer). An inside pen of 0 or more draws each fragment in the view:
// kept ones in it, dropped ones in the outside pen; below 0 nothing is drawn.
void AppendPathsInsideContour(const std::string& source, const std::string& target, const TVectorRecord* boundary,
                              size_t count, int16_t insidePen, int16_t outsidePen);

// Copies the count point records whose (X, Y) lies inside the region (the point test of the
// inside filter: even-odd over the region's segments that end in op-10 or op-12 records, a
// point level with the region's first record or a line record tested 0.0001 lower, at most
// 10 times) into out, in input order; kept gets their number. out holds count records.
void FilterPointsByRegion(const TVectorRecord* points, int32_t count, TVectorRecord* out, int32_t regionCount,
                          const TVectorRecord* region, int32_t& kept);

}  // namespace zevo
