// Two-level dots: a two-colour picture held as the relief working file becomes one dot per
// bright raster cell (a cell above the middle of the raw range), written behind the tool's
// header into "WLayer0.TMP". Kind 0 (the dither picture, command 1793) writes single
// plunges with a tool of the table; kind 1 (the stone blaster) writes one continuous path
// with the built-in nozzle 1002 that dips at every dot. The scan runs in serpentine rows
// (dot direction 0) or columns (1); both kinds end with an op-28 record at the last place.
#pragma once

#include <cstdint>

#include "core/ReliefMemory.h"

namespace zevo {

inline constexpr int kDitherPictureDots = 0;
inline constexpr int kStoneBlasterDots = 1;

// The warning of a picture with more than two grey values.
inline constexpr int16_t kMsgWrongColourDepth = 5473;

// Shows the warning as soon as the cells hold more distinct values than the limit.
void CheckColourDepth(const TMemoryRelief& relief, int limit);

// The generator (see above); the relief's cells are inverted in place when section 27
// asks for it. False when the tool fails its check.
bool GenerateTwoLevelDots(TMemoryRelief& relief, int kind);

// The dialog of kind 0 (the dither picture, always starting at tool 0) or kind 1 (the
// stone blaster, its built-in tool); exit code 2 OK (section 27 written), 3 cancelled.
void RunTwoLevelDotsDialog(int kind, uint8_t& exitCode);

// Command 1793: true when dots were written.
bool RunDitherPicture();

}  // namespace zevo
