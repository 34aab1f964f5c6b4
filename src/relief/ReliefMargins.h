// Whole-raster operations that change the extent or the height range of a relief but
// not its shape: a margin of cells around it, a floor that raises everything below a
// level to that level (relief command 1789), the rewrite of raw heights into a new raw
// range, and the mirror of the cells of every row or of the order of the rows of an
// in-memory relief.
//
// ReliefStatus: 4 when a margin would make 32769 columns or rows or more (nothing
// written), else the quiet file statuses of the loaders and savers. Escape in the range
// rewrite writes nothing and sets CalcErrorCode 1.
#pragma once

#include <cstdint>
#include <string>

#include "core/ReliefMemory.h"

namespace zevo {

inline constexpr int16_t kReliefLevelCommand = 1789;
inline constexpr int16_t kReliefStatusTooWide = 4;
// The margin mode that repeats the edge cells; any other fills with one height.
inline constexpr char kMarginRepeatEdges = 'J';

// Messages of the floor command.
inline constexpr int16_t kMsgFloorTitle = 3951;
inline constexpr int16_t kMsgFloorCaption = 3952;
inline constexpr int16_t kMsgFloorItem = 3953;
inline constexpr int16_t kMsgFloorPrompt = 1736;

// The margin around an in-memory relief: c columns left and right, n rows above and
// below; fill is a raw value (16-bit) or a height in mm (float). 4 when too wide.
int16_t AddMarginToRaster(const TMemoryRelief& source, int32_t c, int32_t n, char mode, float fill,
                          TMemoryRelief& out);
// File to file. 16-bit: margin counts round(margin / CellSizeX) and round(margin /
// CellSizeY), each at least 1; the fill height in mm becomes raw steps limited to
// MinRaw .. MaxRaw. Float: one count round(margin / CellSizeX), at least 1, for both
// directions; the fill height unchanged.
void AddReliefMargin(const std::string& source, const std::string& target, char mode, float margin, float fillHeight);
void AddFloatReliefMargin(const std::string& source, const std::string& target, float margin, float fillHeight,
                          char mode);

// Raises every cell at or below the level (empty ones too) to it; the top of the relief
// goes to Z 0 (OriginZ := -MaxRaw x ZStep). Level in mm without OriginZ.
void FloorReliefAtLevel(const std::string& name, float level);
// The floor command: a level in mm or in percent of the height span above the lowest cell.
void RunReliefLevelMenu();

// Rewrites the raw heights of a 16-bit relief file into the range 0 .. high - low (floor
// flag: results of 0 or below become -1; MinRaw -1). A span of 32768 steps or more is
// halved, ZStep doubled. Empty cells become 0 (or -1).
void RebaseReliefRange(const std::string& source, const std::string& target, int32_t low, int32_t high, bool floor);

// Every row reversed (column c becomes Columns - 1 - c), and the order of the rows
// reversed. 16-bit cells move as raw values, so doing either twice restores the relief.
void MirrorReliefColumns(TMemoryRelief& relief);
void MirrorReliefRows(TMemoryRelief& relief);

}  // namespace zevo
