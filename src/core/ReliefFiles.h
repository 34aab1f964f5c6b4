// Relief file access: the cell of a point, the two header families with their repair
// rules, the header of a new 16-bit relief, float reliefs read whole, and the extents of
// a relief as a box.
//
// The quiet family (ReadHeaderRecords, ReadReliefHeaderQuiet, WriteReliefHeaderQuiet,
// LoadFloatReliefRows, GetReliefFileBox) works on four-byte records and reports only
// through ReliefStatus (core/QuietFiles.h); it never shows a box. The channel family
// (ReadReliefHeader, WriteReliefHeader and their callers) reads 16-bit relief files as
// two-byte records through the vector-file channels, whose failures set CalcErrorCode,
// write the event log and show the channel's box; ValidateReliefHeader warns about a
// bad height range.
//
// ReliefStatus values set here besides those of the quiet file operations:
//   1    a header with more than 32,768 columns (SanitizeReliefHeader)
//   1011 a float relief file too short for the rows its header names
//   1080 no memory for the rows of a float relief
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ReliefHeader.h"
#include "core/VectorRecords.h"

namespace zevo {

// A 16-bit raw value below this is an empty cell; code that writes one writes -32767.
inline constexpr int16_t kReliefEmptyLimit = -32766;
inline constexpr int16_t kReliefEmptyCell = -32767;
// A float cell at or below this height is empty.
inline constexpr float kFloatReliefEmpty = -9999.999f;
// The row buffers of the quiet readers hold at most this many cells.
inline constexpr int32_t kQuietReliefMaxColumns = 32768;
// BuildReliefHeader keeps a relief at most this many columns wide.
inline constexpr int32_t kReliefMaxColumns = 65534;
// The height range a repaired header gets (MinHeight, MaxHeight), and its HeightKind.
inline constexpr float kRepairedMinHeight = -1000.0f;
inline constexpr float kRepairedMaxHeight = 1000.0f;
inline constexpr uint8_t kHeightKindRaw = 0;
inline constexpr uint8_t kHeightKindFloat = 10;
inline constexpr uint8_t kHeightKindRepaired = 255;

inline constexpr int16_t kReliefStatusStopped = 1;
inline constexpr int16_t kReliefStatusRowMemory = 1080;

// The warning of a 16-bit header whose MaxRaw lies below MinRaw: message 697 (19
// characters), " - " and message 58 (39 characters).
inline constexpr int16_t kMsgReliefWord = 697;
inline constexpr int16_t kMsgBadReliefRange = 58;

// ---- Cells ----------------------------------------------------------------------------------

// The cell of a point (x, y) in mm: column = round((x - OriginX) / CellSizeX), row =
// round(Rows - (y - OriginY) / CellSizeY - 1), rows counted from the top row of the file;
// each limited to the relief (halves go to the even neighbour). A relief without rows or
// columns gives 0.
void ReliefCellOfPoint(const TReliefHeader& header, float x, float y, int32_t& row, int32_t& column);
// The centre of cell (row, column): x = OriginX + column x CellSizeX, y = OriginY +
// (Rows - 1 - row) x CellSizeY.
void ReliefCellCentre(const TReliefHeader& header, int32_t row, int32_t column, float& x, float& y);
// Height in mm of a 16-bit raw value: raw x ZStep + OriginZ.
float ReliefRawHeight(const TReliefHeader& header, int16_t raw);
inline bool IsEmptyReliefCell(int16_t raw) { return raw < kReliefEmptyLimit; }
// Bytes of a relief file with this header: 128 + Rows x Columns x cell size (2 or 4).
int64_t ReliefFileBytes(const TReliefHeader& header, int32_t cellSize);
// Bytes a file holds (64-bit); 0 when it is missing.
int64_t ReliefFileSizeOnDisk(const std::string& name);

// ---- Repair rules -----------------------------------------------------------------------------

// Quiet repair (every header read with four-byte records): origins outside +-10000 (X,
// Y) or +-5000 (Z), or not numbers, make all three 0; a cell size or Z step of 0 (or not
// a number) becomes 1; a height range that is not positive becomes -1000 .. 1000 with
// HeightKind 255; more than 32,768 columns set ReliefStatus 1 (the header stays).
void SanitizeReliefHeader(TReliefHeader& header);
// Repair with a message (every 16-bit header read through a channel): the origins and
// steps as above; MaxRaw below MinRaw becomes -32767 .. 32767 with HeightKind 255 and
// one warning box.
void ValidateReliefHeader(TReliefHeader& header);

// ---- Quiet header access (four-byte records) ---------------------------------------------------

// 128 zero bytes, then 32 records from the current position, then SanitizeReliefHeader.
void ReadHeaderRecords(TFileVar& f, TReliefHeader& header);
// Positions at record 0 and writes the 32 records.
void WriteHeaderRecords(TFileVar& f, const TReliefHeader& header);
// The header of a file, read-only; a file that cannot be opened gives the repaired
// all-zero header and leaves ReliefStatus non-zero (1004 last, from the close).
void ReadReliefHeaderQuiet(const std::string& name, TReliefHeader& header);
// Replaces the header of an existing file in place; the rows stay.
void WriteReliefHeaderQuiet(const std::string& name, const TReliefHeader& header);

// ---- Channel header access (two-byte records) -----------------------------------------------------

// 128 zero bytes; when the file exists, its 64 header records through a read-only
// channel, then ValidateReliefHeader. A missing file (or one whose channel cannot be
// opened) leaves the all-zero header, which callers know by Rows or Columns 0.
void ReadReliefHeader(const std::string& name, TReliefHeader& header);
// When the file exists: the 64 header records over the start of the file.
void WriteReliefHeader(const std::string& name, const TReliefHeader& header);
// ReadReliefHeader of the working file (ReliefFileName).
void ReadCurrentReliefHeader(TReliefHeader& header);

// The header of a 16-bit relief: Format 2, HeightKind 0, the arguments, MinHeight =
// minRaw x zStep, MaxHeight = maxRaw x zStep, reserved bytes 0, Code empty, the title
// cut to 63 characters. More than 65,534 columns become 65,534 with CellSizeX widened so
// that the relief keeps its width. RowTable is left as it was.
void BuildReliefHeader(TReliefHeader& header, int32_t rows, int32_t columns, int16_t minRaw, int16_t maxRaw,
                       float cellSizeX, float cellSizeY, float zStep, float originX, float originY,
                       float originZ, const std::string& title);

// ---- Float reliefs in memory ---------------------------------------------------------------------

// A float relief read whole: RowTable[i] is row i of the file (top row first), each
// Columns cells of one block Cells.
struct TFloatRelief {
    TReliefHeader Header{};
    std::vector<float> Cells;
    std::vector<float*> RowTable;
};
// Reads a float relief file (four-byte records): the header with SanitizeReliefHeader,
// then its rows. The rows are taken only when the header names at most 32,768 columns
// (else ReliefStatus 1), the file holds every row it names (else 1011) and the memory
// is there (else 1080); otherwise the relief keeps its header and has no rows. True when
// the rows were read.
bool LoadFloatReliefRows(const std::string& name, TFloatRelief& relief);
// Rows x Columns cells of the header, each fill, and the row table into them; true for
// a header without cells (none allocated). False, with nothing allocated, when the memory
// is not there.
bool AllocFloatReliefRows(TFloatRelief& relief, float fill);
// Frees the rows and the row table.
void FreeFloatReliefRows(TFloatRelief& relief);

// ---- Extents -------------------------------------------------------------------------------------

// The box of any relief header (op 10 in the first record, or 0 when a side had to be
// widened to 0.5 mm in X or Y or 0.005 mm in Z); Z from MinHeight and MaxHeight for
// HeightKind 10, else from the raw range with OriginZ.
void GetReliefHeaderBox(const TReliefHeader& header, TExtentsPair& box);
void GetReliefFileBox(const std::string& name, TExtentsPair& box);
// The box of a 16-bit relief: Z = raw x ZStep (+ OriginZ when asked); sides at least
// 0.1 mm in X and Y and 0.005 mm in Z.
void GetReliefExtents(const TReliefHeader& header, TExtentsPair& box, bool addOriginZ);
void GetCurrentReliefExtents(TExtentsPair& box, bool addOriginZ);
void GetReliefFileExtents(const std::string& name, TExtentsPair& box, bool addOriginZ);

// Positions a disk channel of two-byte cells at a record: relief offsets are 64-bit (a
// relief of 65,535 rows passes 2^31 records).
void SeekReliefChannel(uint8_t channel, int64_t record);

// Points ChannelBuffer2 at a buffer of the caller for the length of a call and puts the
// previous buffer back at its end.
class ChannelBuffer2Hold {
public:
    ChannelBuffer2Hold(int16_t* buffer, int32_t cells);
    ~ChannelBuffer2Hold();
    ChannelBuffer2Hold(const ChannelBuffer2Hold&) = delete;
    ChannelBuffer2Hold& operator=(const ChannelBuffer2Hold&) = delete;

private:
    int16_t* previous_;
    int32_t previousCells_;
};

}  // namespace zevo
