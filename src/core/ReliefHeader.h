// The 128-byte header that begins every relief file.
//
// A relief file is this header followed by Rows rows of Columns cells, the top row
// (largest Y) first, each row from column 0 (smallest X) to the right. Files with 16-bit
// cells (the working files ".TMR", ".HRL", the background relief ".TMH") read as
// two-byte records have the header as records 0 to 63 and cell (row, column) as record
// 64 + row x Columns + column; float files (".HRS") read as four-byte records have the
// header as records 0 to 31 and the cells from record 32 on. A 16-bit raw value below
// -32766 is an empty cell; its height in mm is raw x ZStep + OriginZ.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ShortString.h"

namespace zevo {

inline constexpr int32_t kReliefHeaderSize = 128;
// Format byte: 16-bit cells, float cells.
inline constexpr uint8_t kReliefFormat16 = 2;
inline constexpr uint8_t kReliefFormatFloat = 10;

#pragma pack(push, 1)
struct TReliefHeader {
    uint8_t Format;         // 0: 2 16-bit cells, 10 float cells, 1 a float relief held as 16-bit
    uint8_t HeightKind;     // 1: 0 raw heights, 10 float heights in mm
    uint16_t Rows;          // 2
    uint16_t Columns;       // 4
    int16_t MinRaw;         // 6: smallest raw height of a 16-bit relief
    int16_t MaxRaw;         // 8: largest raw height
    float CellSizeX;        // 10: mm between columns
    float CellSizeY;        // 14: mm between rows
    float ZStep;            // 18: mm per raw step
    float OriginX;          // 22: x of column 0
    float OriginY;          // 26: y of the bottom row
    float OriginZ;          // 30: mm added to every raw height
    float MinHeight;        // 34: lowest height in mm (true range of float reliefs)
    float MaxHeight;        // 38: highest height in mm
    uint8_t Reserved42[9];  // 42
    uint32_t RowTable;      // 51: meaningless in files
    ShortString<8> Code;    // 55
    ShortString<63> Title;  // 64
};
#pragma pack(pop)

static_assert(sizeof(TReliefHeader) == kReliefHeaderSize);
static_assert(offsetof(TReliefHeader, Rows) == 2 && offsetof(TReliefHeader, Columns) == 4);
static_assert(offsetof(TReliefHeader, MinRaw) == 6 && offsetof(TReliefHeader, MaxRaw) == 8);
static_assert(offsetof(TReliefHeader, CellSizeX) == 10 && offsetof(TReliefHeader, ZStep) == 18);
static_assert(offsetof(TReliefHeader, OriginZ) == 30 && offsetof(TReliefHeader, MinHeight) == 34);
static_assert(offsetof(TReliefHeader, MaxHeight) == 38 && offsetof(TReliefHeader, RowTable) == 51);
static_assert(offsetof(TReliefHeader, Code) == 55 && offsetof(TReliefHeader, Title) == 64);

}  // namespace zevo
