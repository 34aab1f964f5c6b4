// Linking the contours of a file into one path: starting with the first (or the last)
// contour, the linking always goes on with the unused contour whose start is nearest to
// the end of the one before, and joins it with a straight link when the link is shorter
// than the contour's tool radius (or link-always is set) and crosses no boundary line;
// otherwise the next contour starts with a move. The contour table (core/ContourTable.h)
// holds the record ranges and points.
//
// The nearest start is found through a uniform grid over the starts; the result is the
// one of a plain scan over the unused contours in search order (ascending numbers when
// forward, descending otherwise) that keeps the first of equally near starts.
//
// Failures leave ReliefStatus (core/QuietFiles.h) set and the source file in place:
//   1103  the source holds fewer than 4 records     1101  too many contours
//   1001  the source or the destination cannot be opened
//   1011  a read or write fell short (the destination is cut back to its former size)
//   1004  a close failed
// On success ReliefStatus is 0 and the source file is deleted.
#pragma once

#include <cstdint>
#include <string>

#include "core/VectorChannels.h"

namespace zevo {

// Chains the contours of source onto the end of destination (which must exist), then
// deletes source. Only records of op 10, 11 and 12 are copied; a linked contour's start
// becomes a line point (op 10) when the record after it is of op 10 or 11, otherwise it
// is left out. The link limit of a contour is its ToolRadius in the table: 0.7 x radius,
// or 0.7 x the Z of the tool change (op 128) in force. A record that repeats the last
// one written is not written again. pen: the colour the copied contours are drawn in
// (moves for unlinked starts, lines for the rest); below 0 nothing is drawn. Names
// without a folder are taken in WorkFolder.
void LinkContoursInside(const std::string& source, const std::string& destination, const TVectorArray& boundary,
                        float radius, int16_t pen, bool linkAlways, bool forward);
// LinkContoursInside with the boundary read from a file (an empty name, or a file that
// cannot be read, gives no boundary).
void LinkContoursInsideFile(const std::string& source, const std::string& destination,
                            const std::string& boundaryFile, float radius, int16_t pen, bool linkAlways,
                            bool forward);

// The CalcErrorCode a caller reports for a ReliefStatus of the contour code: 0 for 0,
// 1 for a cancel, 100 for 1103 (no data), 101 for 1101 (too many pieces), the file
// error itself for 1001 ... 1100, and 103 (no path can be made) for anything else.
int32_t CalcErrorForReliefStatus(int16_t status);

}  // namespace zevo
