// Pair spacing (kerning) of the current font.
//
// A pair value is a signed number of tenths of a font unit (-127..127) added to the
// advance of the first character. A font carries pair spacing in one of two forms:
// - the built-in pair classes: 92 fixed pairs ("AV", "To", ...) whose values are the
//   signed bytes 1398 + index of the font header (FindKerningPair gives the index);
// - the pair table: 80 x 80 signed bytes for 77 characters with a class, stored in the
//   6401 bytes behind the glyph data (byte i is table index i; the pair (a, b) is at
//   (class(a) - 1) x 80 + class(b), index 0 unused).
// When the current font has a pair table, it alone is used.
//
// KerningTable is one 6627-byte block: the fixed class map of the codes 32..256, the
// table and the present flag. It is made on first use and freed by ReleaseFont.
// Nothing here reports an error; file errors go through the checked file operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/CheckedFiles.h"

namespace zevo {

inline constexpr int32_t kKerningTableBytes = 6401;
inline constexpr int kKerningClassCount = 80;
inline constexpr int kKerningClassCodes = 225;  // codes 32 .. 256
inline constexpr int kBuiltInPairCount = 92;
inline constexpr int16_t kKerningLimit = 127;

#pragma pack(push, 1)
struct TKerningTable {
    uint8_t ClassMap[kKerningClassCodes];  // class 1..80 of the codes 32..256, 0 = none
    int8_t Table[kKerningTableBytes];
    uint8_t Present;                       // 1: the current font has a pair table
};
#pragma pack(pop)
static_assert(offsetof(TKerningTable, Table) == 225 && offsetof(TKerningTable, Present) == 6626);
static_assert(sizeof(TKerningTable) == 6627);

// ---- Module state -----------------------------------------------------------------------

extern std::unique_ptr<TKerningTable> KerningTable;

// ---- Routines -------------------------------------------------------------------------------

// The class of a code in the fixed class map (0 for codes without one, below 32 or above
// 256).
uint8_t KerningClassOf(uint16_t c);
// The built-in index of the pair (first compared whole, second by its low byte), or -1.
int16_t FindKerningPair(uint16_t first, uint16_t second);
// Stores value (held to -127..127) as the built-in value of the pair, when it has one.
void SetKerningClassValue(uint16_t first, uint16_t second, int16_t value);
// When the block exists: the table becomes present and all zero; the class map stays.
void ClearKerningTable();
// Without useTable the built-in index; with it the table index, or -1 when the block does
// not exist, either character has class 0, or first is one of "!,./:;=?".
int16_t GetKerningPairIndex(bool useTable, uint16_t first, uint16_t second);
// The pair value: from the table when it is present (0 when either character has no
// class), otherwise the built-in value (0 for a pair without one).
int16_t GetKerning(uint16_t first, uint16_t second);
// Sets the pair value (held to -127..127) where GetKerning reads it; nothing for a pair
// that has no place there.
void SetKerning(uint16_t first, uint16_t second, int16_t value);
// For the open font file whose header is current: makes the block when there is none,
// fills the class map and reads the table behind the glyph data when the file holds it
// whole (present 1); otherwise the table is zero and absent.
void LoadKerningTable(TFileVar& file);
// Writes the present table into the current font file at 1661 + D (extending the file);
// nothing when there is no block, no table or no current font.
void SaveKerningTable();
// Makes the block when there is none and marks the table absent (all zero, class map set).
void MarkKerningTableAbsent();

void ResetPairSpacing();

}  // namespace zevo
