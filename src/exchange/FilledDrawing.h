// The filled drawing of a vector file (print and picture kind 'J'): closed contours are
// filled in horizontal scan lines one device pixel apart with the even-odd rule, open ones
// drawn as lines.
//
// Contours: a move (op 11) followed by lines (op 10, 12). A contour of more than two
// records whose last point lies within kCloseTolerance mm of its start is closed (a line
// back to the start is added when they differ); it waits with the other closed contours of
// its colour, which are filled together when the colour changes (op 128 pen, op 151
// colour record) or the file ends. Other contours of two or more records are drawn as
// lines at once; single records are dropped.
//
// Filling: from the top of the contours' extents (not above the view) down to their bottom
// (not below the view), for each scan line y the crossings of the edges with y (strictly
// inside the edge) are sorted by X; a scan line that meets a corner exactly or gives an odd
// number of crossings is raised by 1/20 pixel, at most 6 times. Crossings outside -9999 to
// 10000 are left out; the others give spans from every odd to the next even one, drawn as
// horizontal lines through the view (MoveToWorld, LineToWorld). The edges are indexed by
// their top Y, so that a scan line looks only at the edges it can meet, and no fill runs
// out of room however many records one colour holds.
//
// The current colour, line width 1 and copy mode are set; Escape (confirmed), during a
// fill or between blocks of the file, stops the whole drawing and sets CalcErrorCode to 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

inline constexpr float kCloseTolerance = 0.001f;

// The colour a pen record (op 128 of pen 0 ... 50, a pen above MaxLayer counting as
// MaxLayer) or a colour record (op 151) sets in a printed drawing; false for every other
// record.
bool ColourOfRecord(const TVectorRecord& record, uint16_t& colour);
// The records of the file filled in the view (colours black when colouredPens is false).
void DrawVectorFileFilled(const std::string& name, bool colouredPens);
// The fill of closed contours held in memory (each an op-11 record and its lines, ending
// at its start), in the current colour; false when a confirmed Escape stopped it.
bool FillClosedContours(const std::vector<TVectorRecord>& records);

}  // namespace zevo
