// The edge relief of a relief: every cell that lies on the floor of a groove becomes 1000,
// every other cell 0. A cell is judged by twelve straight lines of three cells on each
// side through it; a line sees a valley when the relief falls towards the cell along one
// side and rises again along the other (CountValleyLine). A cell with more valley lines
// than the sensitivity (0 .. 5) is an edge cell.
//
// The source is read one row at a time and seven rows are kept (the row judged and three
// on each side); every output row is written as soon as it is judged. The three border
// rows and columns of the target are always 0. The target's header is the source's with
// MinRaw 0, MaxRaw 1000, ZStep 0.001 and OriginZ 0. Escape (confirmed) stops the scan: the
// rows judged so far and the three closing zero rows are written and the header names
// that many rows. A source that cannot be opened or holds no rows gives no target.
// File errors set CalcErrorCode (kErrReset, kErrRewrite, kErrBlock).
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// The question of the sensitivity.
inline constexpr int16_t kMsgEdgeSensitivity = 1901;
// The raw value of an edge cell of the target.
inline constexpr int16_t kEdgeCellRaw = 1000;

// Asks for the sensitivity in the stepped value panel (row 6, step 1, 0 .. 5, starting at
// 1); gives it rounded and the exit code of the panel (3: cancelled).
int16_t AskEdgeSensitivity(uint8_t& exitCode);

// Adds 1 to count when the line far1, mid1, near1 - centre - near2, mid2, far2 forms a valley
// at the centre.
void CountValleyLine(int16_t far1, int16_t mid1, int16_t near1, int16_t near2, int16_t mid2, int16_t far2,
                     int16_t centre, int32_t& count);

// Writes the edge relief of the source into the target (see above).
void DetectReliefEdges(const std::string& source, const std::string& target, int16_t sensitivity);

}  // namespace zevo
