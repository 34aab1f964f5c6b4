// ".BFF" reliefs: 32-bit float depths behind a 128-byte header (cell size in X at byte
// 13 and in Y at 17, columns at 29 and rows at 33, the values from byte 128 row after
// row, the first row the top row of the relief). The import measures the range of every
// value of the file, picks a Z step for it (PickZStep) and writes each value v as the raw
// height rounded((max - v) / ZStep): the shallowest point is the top of the relief.
//
// The header is checked before anything changes: no rows or columns, or fewer values in
// the file than rows x columns, are refused with message 28; a file whose values are all
// equal, or whose span is not a finite number, changes nothing either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zevo {

#pragma pack(push, 1)
struct TBffHeader {
    uint8_t Free0[13];
    float CellSizeX;      // 13
    float CellSizeY;      // 17
    uint8_t Free21[8];
    uint16_t Columns;     // 29
    uint8_t Free31[2];
    uint16_t Rows;        // 33
    uint8_t Free35[93];
};
#pragma pack(pop)
static_assert(sizeof(TBffHeader) == 128);
static_assert(offsetof(TBffHeader, CellSizeX) == 13 && offsetof(TBffHeader, CellSizeY) == 17);
static_assert(offsetof(TBffHeader, Columns) == 29 && offsetof(TBffHeader, Rows) == 33);

inline constexpr int16_t kImportBffCommand = 3305;
// A damaged file or one whose values ran out; a short write.
inline constexpr uint16_t kMsgBffNotReadable = 28;
inline constexpr uint16_t kMsgBffWriteError = 8;
// The title of an imported relief: this text and the file's name with its extension.
inline constexpr const char* kBffTitlePrefix = "From ";

// Converts a .BFF file into the relief working file (ReliefFileName) with the title. The
// relief is made beside the working relief and replaces it only when whole (the relief
// before becomes the undo copy, TakeNewWorkingRelief). A refused file (a damaged header,
// too few values, one depth only, depths that are no numbers) shows message 28 with the
// file's name, a relief too large the box of ReliefSizeAccepted; Esc stops the import.
// Each leaves every file as it was and gives false.
bool ImportBffRelief(const std::string& source, const std::string& title);
// The command: the file selection in the folder of parameter section 50, the import, the
// title line and the redraw of the view.
void ChooseAndImportBff();

}  // namespace zevo
