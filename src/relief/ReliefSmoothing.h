// The smoothing brush of the relief workspace (relief command 1713): while the left button
// is held, the block of n x n cells (n 2, 3 or 4) at the cursor in the 16-bit relief
// working file is replaced by its mean (truncated toward zero), its maximum or its
// minimum, in place, once per block per press. One undo copy "RELAR0.BAK" per command.
//
// The block of cursor cell (column c, row r) starts at column max(c - 1, 0) and row
// max(r - 1, 0), limited to Columns - n and Rows - n so that it never reaches into the
// next row or past the file; a relief narrower or lower than the block is not smoothed.
#pragma once

#include <cstdint>

namespace zevo {

inline constexpr int16_t kReliefSmoothingCommand = 1713;

inline constexpr int kSmoothMean = 1;
inline constexpr int kSmoothMaximum = 2;
inline constexpr int kSmoothMinimum = 3;

inline constexpr int16_t kMsgSmoothingTitle = 1331;
inline constexpr int16_t kMsgSmoothingSize = 2465;

void RunReliefSmoothing();
// The mode and size menu: a mode 1 .. 3 ends it; the size item steps n 2 -> 3 -> 4 -> 2 and
// shows the menu again; a cancelled menu leaves the mode as it was.
void ChooseSmoothingMode(int& mode, int& size);
// The brush loop until the right button.
void SmoothReliefBlocks(int mode, int size);

// The first cell (column v, row w) of the block of the cursor cell; false when the relief
// is smaller than the block.
bool SmoothingBlockOrigin(int32_t columns, int32_t rows, int32_t size, int32_t column, int32_t row, int32_t& v,
                          int32_t& w);
// The value of the mode over count cells.
int16_t SmoothedValue(int mode, const int16_t* cells, int32_t count);

}  // namespace zevo
