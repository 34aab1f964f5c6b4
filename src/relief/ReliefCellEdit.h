// Editing single cells of the 16-bit relief working file with the mouse, in place:
// a height brush of one cell (relief command 1711) and a straight ramp between two picked
// cells (relief command 1712). Both first copy the working file to the undo copy
// "RELAR0.BAK"; MinRaw and MaxRaw of the header are not brought up to date.
//
// Brush kinds, with ref the raw height of the reference cell and c that of the cell under
// the mouse (div truncates toward zero):
//   0 ref (only when c != ref)       1 ref when c < ref         2 ref when c > ref
//   3 min(c + ref, MaxRaw)           4 max(c - ref, 0)
//   5 c + (MaxRaw - c) div 5         6 c - c div 5
// Kinds 0 .. 2 leave a cell they do not change alone (no write, no mark).
#pragma once

#include <cstdint>
#include <vector>

namespace zevo {

inline constexpr int16_t kReliefCellEditCommand = 1711;
inline constexpr int16_t kReliefRampCommand = 1712;

inline constexpr int16_t kMsgCellEditTitle = 1321;
inline constexpr int16_t kMsgCellEditFirstItem = 1322;

class ReliefCellFile;

// The new value of cell c for the kind; false when the kind leaves it unchanged.
bool BrushCellValue(int kind, int16_t c, int16_t ref, int16_t maxRaw, int16_t& value);

// The relief command 1711 and its brush loop for one kind.
void RunReliefCellEditMenu();
void PaintReliefCells(int kind);

// The ramp's row buffer: one row of the working file and its number (-1: none).
struct TRampRows {
    ReliefCellFile* File = nullptr;
    std::vector<int16_t> Cells;
    int32_t Held = -1;
    int32_t HalfX = 0, HalfY = 0;  // half cell sizes in pixels of the cell marks
    float Scale = 0.0f;            // colour scale of the marks
};
// Writes the row held back and reads row r.
void SwitchRampRow(TRampRows& rows, int32_t r);
// The cells strictly between (column1, row1) and (column2, row2) along the longer axis get
// heights running linearly from raw1 to raw2; neighbouring cells only rewrite the second.
void DrawReliefRamp(TRampRows& rows, int32_t column1, int32_t row1, int16_t raw1, int32_t column2, int32_t row2,
                    int16_t raw2);
// The relief command 1712. A point picked outside the view ends it without a change.
void RunTwoPointReliefEdit();

}  // namespace zevo
