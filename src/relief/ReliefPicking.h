// Picking relief cells with the mouse and reading heights of the relief working file: one
// step of finding the cell under the mouse, the interactive pick with its live readout
// (position, height and the two slope angles), the height pick, the number entry whose F2
// key takes a picked height, and the height at a point without interaction. The working
// file is read cell by cell and never changed.
#pragma once

#include <cstdint>
#include <string>

#include "core/ReliefHeader.h"

namespace zevo {

// One tracking step, then the cell under the mouse; column and row -1 when the mouse lies
// outside the graphics area.
void PickReliefCell(int32_t rows, int32_t columns, int32_t& column, float originX, float originY, float cellSizeX,
                    float cellSizeY, int32_t& row);
// The interactive pick with the readout lines; x and y start the rubber line and end as the
// picked cell's centre. True when it ended with the left button; false at once when the
// working file cannot be read.
bool PickReliefCellWithReadout(const std::string& prompt, float& x, float& y, bool rubberLine, bool absolute,
                               int32_t& column, int32_t& row, int16_t& raw, int32_t& level);
bool PickReliefPoint(int16_t& raw, int32_t& level, bool absolute);
// z := raw x ZStep (+ OriginZ when absolute) of a cell picked with the left button; else
// unchanged.
void PickReliefHeight(bool absolute, float& z);
// A stepped number entry (step 0.1, -9999 .. 9999) whose F2 key picks the height instead.
void EnterValueOrPickZ(const std::string& caption, float& value, int16_t row, bool absolute);
// The height in mm of the cell of (x, y) in the working file; z unchanged when the file
// cannot be read.
void HeightAtPoint(float& z, float x, float y);

// The slopes in degrees of a cell from its neighbours: along the rows (A, positive when the
// surface falls toward +Y) and along the columns (B, positive when it falls toward +X).
// A relief of one row or one column has slope 0 across it.
struct TCellSlopes {
    int16_t Left = 0, Right = 0, Up = 0, Down = 0;  // raw neighbours
    float A = 0.0f, B = 0.0f;
};
// The slopes of a cell of the working file (all 0 when it cannot be read).
TCellSlopes ReadReliefCellSlopes(int32_t column, int32_t row);
// The text colour readable on the colour level.
int32_t ReadoutTextColour(int32_t level);
// The readout texts (for the lines below).
std::string ReliefCellReadoutText(const TReliefHeader& header, int32_t column, int32_t row, bool absolute,
                                  int16_t raw, const TCellSlopes& slopes);
std::string ReliefCellNeighboursText(int32_t column, int32_t row, int16_t raw, const TCellSlopes& slopes);
std::string ReliefCellShortReadoutText(const TReliefHeader& header, int32_t column, int32_t row, bool absolute,
                                       int16_t raw);
// The long readout at (textColumn, textRow) in the height's colours and the line of the raw
// neighbours one text row above it.
void ShowReliefCellReadout(const TReliefHeader& header, int32_t column, int32_t row, bool absolute, int32_t level,
                           int16_t textColumn, int16_t textRow, const TCellSlopes& slopes, int16_t raw);
void ShowReliefCellShortReadout(const TReliefHeader& header, int32_t column, int32_t row, bool absolute,
                                int32_t level, int16_t textColumn, int16_t textRow, int16_t raw);

}  // namespace zevo
