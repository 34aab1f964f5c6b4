// The ISO line export of a relief: a DIN/ISO text (lines ending in CR LF) of straight
// moves, one pass along every row from the top row down. Each row starts with a rapid
// move to its first cell at Z 0 and a feed move down to that cell's height; then the
// cells follow with feed moves whose Z is the cell's height, leaving out cells whose
// height differs from the cell before by less than 0.001 mm (the last such cell before
// a step is written as the step's start); the last cell is always written.
//
// Cell (row r from the top, column c): X = OriginX + c x CellSizeX, Y = OriginY +
// (Rows - 1 - r) x CellSizeY, Z = raw x ZStep + OriginZ (empty cells are not treated
// specially). Numbers have 3 decimals; the G word ("G0 " rapid, "G1 " feed) is written
// only when it changes. Comment lines come first: the program title, the relief's Title
// and Code when not empty, the date and time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ReliefHeader.h"

namespace zevo {

// Heights closer than this to the last one are left out.
inline constexpr float kIsoSameHeight = 0.001f;

// The move lines of one row of cells (without line ends), continuing the modal state of
// the rows before: lastG -1 none, 0 rapid, 1 feed.
struct TIsoState {
    int LastG = -1;
    float LastZ = 0.0f;
};
void AppendIsoRowMoves(const TReliefHeader& header, int32_t row, const int16_t* cells, TIsoState& state,
                       std::vector<std::string>& lines);

// Writes the relief file as an ISO text. A relief that cannot be opened writes nothing;
// a header shorter than 64 records leaves the target empty; Esc or a short row ends the
// text after the rows done.
void ExportIsoLines(const std::string& relief, const std::string& target);
// The command: the file selection for saving in the folder of parameter section 13 with
// the extension ".ISO", then the export of the working relief.
void ChooseAndExportIso();

}  // namespace zevo
