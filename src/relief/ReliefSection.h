// The live height section of the relief working file (relief command 1710): a panel above
// the graphics view, exactly as wide as the visible part of the relief, shows the heights
// of the row under the mouse as a curve over the same pixel columns as the relief below.
// Moving the mouse to another row redraws it; a click ends it. The middle button (or Shift
// with the right button) offers to keep the section of the row as a path in the relief
// clipboard "VekArZw.TMP": the whole row, each point at its true X, even when only part of
// the row is visible. The working file is not changed.
#pragma once

#include <cstdint>

namespace zevo {

inline constexpr int16_t kHeightSectionCommand = 1710;

inline constexpr int16_t kMsgSectionTitle = 1059;
inline constexpr int16_t kMsgSectionKeep = 2714;

void DrawHeightSection();
// The question at the mouse; true when the section of the row was appended.
bool SaveHeightSectionMenu(int32_t row);
// Appends the row's section as one path: op 11 at column 0, op 10 at every further column,
// X = column x CellSizeX + OriginX, Y = raw x ZStep + OriginY, Z = 0. False when the row
// cannot be read or the file not written.
bool AppendHeightSection(int32_t row);

}  // namespace zevo
