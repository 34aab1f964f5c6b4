// The relief workspace's menu of whole-relief corrections (relief command 1719) of the
// 16-bit relief working file: levelling a swept height range to one height, the tilting
// corrections of relief/ReliefTilt.h, and staggered rows (every second row shifted by one
// cell, the relief one column wider). Each correction turns the working file into the undo
// copy "RELAR0.BAK" and writes a new working file from it row by row
// (relief/ReliefRowRewrite.h); one that does not finish puts the working file back.
#pragma once

#include <cstdint>

namespace zevo {

inline constexpr int16_t kReliefFillCommand = 1719;

// Messages of the menu, the sweep, the level dialog and the stagger panel.
inline constexpr int16_t kMsgFillTitle = 1337;
inline constexpr int16_t kMsgLevelRange = 1338;
inline constexpr int16_t kMsgStaggerCaption = 1336;
inline constexpr int16_t kMsgSweep1 = 1469;
inline constexpr int16_t kMsgSweep2 = 1470;
inline constexpr int16_t kMsgLevelCaption = 1335;
inline constexpr int16_t kMsgStaggerEven = 446;
inline constexpr int16_t kMsgStaggerOdd = 447;
inline constexpr int16_t kMsgStaggerNote = 448;
inline constexpr int16_t kMsgReadFailed = 28;
inline constexpr int16_t kMsgWriteFailed = 8;

// The relief command 1719.
void RunReliefFillMenu();

// The sweep: the lowest and highest raw height of the cells entered with the left button
// held, until the right button. min > max when nothing was swept; raw the last cell read.
void SweepHeightRange(int16_t& minRaw, int16_t& maxRaw, int16_t& raw);
// The dialog of the range and the new height (mm in the fields, raw in and out); the exit
// code 3 when cancelled.
void EditLevelRange(int16_t& minRaw, int16_t& maxRaw, int16_t& level, uint8_t& exitCode);
// Every cell c with minRaw <= c <= maxRaw of the count cells becomes level; lowest and
// highest follow the values written.
void LevelRow(int16_t* cells, int32_t count, int16_t minRaw, int16_t maxRaw, int16_t level, int16_t& lowest,
              int16_t& highest);
// Sweep, dialog, rewrite. The rewrite alone: LevelReliefRange (false when it did not
// finish; the working file is then as before).
void LevelHeightRange();
bool LevelReliefRange(int16_t minRaw, int16_t maxRaw, int16_t level);

// One row of the staggered relief: count + 1 cells from count, the row shifted one cell
// to the right (its first cell repeated) when shift, else its last cell repeated.
void StaggerRow(const int16_t* cells, int32_t count, bool shift, int16_t* out);
// The question panel and the choice of the kind.
void RunStaggerRowsMenu();
// Kind 0 shifts the even rows (0, 2, ...), kind 1 the odd rows. Message 28 when the
// backup or a row cannot be read whole, 8 when a row cannot be written whole; Escape
// stops. False when it did not finish (the working file is then as before).
bool StaggerReliefRows(int kind);

}  // namespace zevo
