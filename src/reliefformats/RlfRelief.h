// ".RLF" reliefs, the height rasters of LANG machines: a 128-byte header of their own,
// then Rows rows (top row first) of 16-bit raw heights, each row padded with 0 to a
// multiple of 8 cells. Raw heights are those of the 16-bit relief (an empty cell keeps
// -32767); the Z step is 1 / (raw steps per mm).
//
// The import checks the header before it touches anything: a file shorter than the
// header, no rows or columns, more than 65,528 columns (a padded row must fit the
// 65,535-cell row buffer), raw steps per mm that are not above 0 or not finite, or
// Rows x padded columns beyond what the file holds are refused with error message 28;
// the working relief then stays as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ShortString.h"

namespace zevo {

#pragma pack(push, 1)
struct TRlfHeader {
    ShortString<8> Code;    // 0: the relief's Code (the import does not read it)
    uint16_t Rows;          // 9
    uint16_t Columns;       // 11
    uint16_t Groups;        // 13: Columns / 8 + 1
    uint16_t Blocks;        // 15: 128-byte data blocks
    float HeightMm;         // 17: Rows x cell size
    float WidthMm;          // 21: Columns x cell size
    float CellSize;         // 25: square cells
    int16_t MinRaw;         // 29
    int16_t MaxRaw;         // 31
    float StepsPerMm;       // 33: raw steps per mm
    uint8_t Byte37;         // 37
    uint8_t Free38[44];     // 38
    uint32_t Value82;       // 82
    uint8_t Byte86;         // 86
    uint8_t Byte87;         // 87
    uint8_t Free88[40];     // 88
};
#pragma pack(pop)
static_assert(sizeof(TRlfHeader) == 128);
static_assert(offsetof(TRlfHeader, Rows) == 9 && offsetof(TRlfHeader, Groups) == 13);
static_assert(offsetof(TRlfHeader, HeightMm) == 17 && offsetof(TRlfHeader, CellSize) == 25);
static_assert(offsetof(TRlfHeader, MinRaw) == 29 && offsetof(TRlfHeader, StepsPerMm) == 33);
static_assert(offsetof(TRlfHeader, Value82) == 82 && offsetof(TRlfHeader, Byte87) == 87);

// The relief commands of the import and the export.
inline constexpr int16_t kImportRlfCommand = 3301;
inline constexpr int16_t kExportRlfCommand = 3302;
// The widest .RLF the import reads: its padded row still fits the row buffer.
inline constexpr int32_t kRlfMaxColumns = 65528;
// Messages: a damaged or unreadable file, a relief without square cells, a short write.
inline constexpr uint16_t kMsgRlfNotReadable = 28;
inline constexpr uint16_t kMsgRlfSquareCells = 632;
inline constexpr uint16_t kMsgRlfWriteError = 8;
// The title of an imported relief: this text and the file's name without folder and
// extension.
inline constexpr const char* kRlfTitlePrefix = "LANG Relief ";

// Columns rounded up to a multiple of 8.
int32_t RlfPaddedColumns(int32_t columns);
// The header the export writes for a relief of these facts (the bytes it does not set are 0).
TRlfHeader MakeRlfHeader(const std::string& code, int32_t rows, int32_t columns, float cellSize, int16_t minRaw,
                         int16_t maxRaw, float zStep);
// True when the header may be read: see the head of this file. fileBytes is the whole
// file's size.
bool RlfHeaderUsable(const TRlfHeader& header, int64_t fileBytes);

// Pixel size of one cell for the import preview: the smaller of (graphics view width - 1)
// / columns and ScreenHeight / rows.
float PreviewPixelsPerCell(int32_t rows, int32_t columns);

// Converts an .RLF file into the working relief, drawing a preview line by line. The relief
// is made beside the working relief and replaces it only when every row was written
// (TakeNewWorkingRelief: the relief before becomes the undo copy). A refused header shows
// message 28 with the file's name, a relief too large or beyond the free disk space the box
// of ReliefSizeAccepted; a short write shows message 8; Esc ends the conversion. Each of
// these leaves every file as it was and gives false. Values are shifted down by the
// smallest raw height when the range fits 32,767 steps; MinRaw and MaxRaw are the range of
// the cells written.
bool ImportRlfRelief(const std::string& source);
// Decodes an .RLF file into a 16-bit relief file of any name, as the import converts it
// (the same header, cells and range), but leaves the working relief, its backup and the
// view alone: no backup, no preview, no progress bar, no message. False when the header
// is refused or a row cannot be read or written; the target is then removed.
bool DecodeRlfRelief(const std::string& source, const std::string& target);
// Writes a 16-bit relief file as an .RLF file: a relief without square cells shows
// message 632 and is written with CellSizeX; a short write shows message 8 and ends the
// export; Esc ends it after the rows done.
void ExportRlfRelief(const std::string& relief, const std::string& target);

// The commands: the file selection (folder of parameter section 13), then the import
// into the working relief with its redraw and title, or the export of the working relief.
void ChooseAndImportRlf();
void ChooseAndExportRlf();

}  // namespace zevo
