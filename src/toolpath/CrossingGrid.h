// The crossing search of the path checks and of the split at crossings: the segments of a
// record list are put into the cells of a grid over the file's extents (about 80 records
// per cell below 10,000 records, else 100; a single cell from (-10,000, -10,000) to
// (10,000, 10,000) when the grid has one cell), and every segment is tested against the
// later ones of its cell. A crossing is reported once, by the cell that holds its point,
// although both segments lie in every cell their bounds touch; cells are taken row by row
// from the top and left to right, segments in file order.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

// A segment of the list: from record A to record B; Start is the record that began its
// contour. Record numbers are kept in 32 bits: a list of 2^31 records would take 28 GB.
struct TPathSegment {
    int32_t A = 0, B = 0, Start = 0;
};

// What the search reports: the two segments (i before j in file order), the parameter s
// of the crossing on segment i, and the crossing point.
struct TSegmentCrossing {
    int64_t I = 0, J = 0;
    double S = 0, X = 0, Y = 0;
};

struct TCrossingSearch {
    // true: a crossing counts for 0.00001 < s, t < 0.999999 (the path check); false: for
    // 0 <= s, t <= 1 (the split at crossings).
    bool Strict = true;
    // Polled for a stop every 16,384 outer segments; a true answer ends the search.
    std::function<bool()> Stop;
    // Called once per cell with the number of cells done and in all.
    std::function<void(int64_t, int64_t)> CellDone;
};

// Reports the crossings of the segments; report answers false to end the search. The
// answer is false when the search was ended (by report or Stop).
bool FindSegmentCrossings(const std::vector<TVectorRecord>& records, const std::vector<TPathSegment>& segments,
                          int64_t recordCount, const TCrossingSearch& search,
                          const std::function<bool(const TSegmentCrossing&)>& report);

}  // namespace zevo
