// Engraving fonts from ".BIN" fonts.
//
// A ".BIN" file has a 2560-byte head whose bytes 1024 + 4 i hold the i32 offset of the
// program of character index i (0..255), counted from byte 2560; an offset of 0 or less
// means no character. A program is read up to 4000 bytes and is a stream of commands,
// each a letter and its operands:
//   "M" point     move to the point (op 11)
//   "D" point     line to the point (op 10)
//   "W" 3 x 3     arc from the current point: start angle, sweep, radius (op 13)
//   "E" point     end of the character; its x is the width (0 when negative)
//   "N", bytes of 128 or more: skipped; any other byte is reported and skipped.
// A point is x and y of two bytes each: v = (b1 & 0x7F) x 128 + (b2 & 0x7F), a 14-bit
// sign-magnitude number (bit 13 the sign), times 0.0016658065 mm. An arc number is
// (b1 & 0x3F) x 16384 + (b2 & 0x7F) x 128 + (b3 & 0x7F), negative with bit 0x40 of b1,
// times 0.0000060178952608764485 radians; the radius uses the low 7 bits of b1 unsigned
// and the factor 0.00083287578 mm.
//
// A program runs until "E", until its position passes 4000, or until a command's operands
// would lie beyond the bytes the file holds: a damaged file ends the character, it is
// never read past its end. Each character is moved to x = 0 and gets its ink width as its
// advance; the space gets its "E" width. The characters 34, 35, 60, 62 and 94 are never
// read (variant 0). File errors set CalcErrorCode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int32_t kBinHeadBytes = 2560;
inline constexpr int32_t kBinOffsetTable = 1024;
inline constexpr int32_t kBinProgramWindow = 4000;
// Shown with the offending character when a program holds a byte that is no command.
inline constexpr int16_t kMsgBinUnknownCommand = 1234;

struct TBinFontImport {
    uint8_t Variant = 0;      // 0: codes 32..255 = indices; 1: codes 32..63 = indices 0..31
    uint16_t LastCode = 255;  // 255 or 63
    float Scale = 1.0f;
    float VerticalOffset = 0.0f;
    std::string FileName;     // the ".BIN" file
};

// The decoded program of one character.
struct TBinCharacter {
    std::vector<TVectorRecord> Records;  // ops 10, 11, 13 (z 0; an arc: radius, start, sweep)
    float EndWidth = 0.0f;               // x of "E", 0 when negative or missing
    std::vector<uint8_t> Unknown;        // bytes below 128 that are no command, in order
};

// Decodes a program of n bytes (n is what was read, at most 4000).
void DecodeBinProgram(const uint8_t* bytes, size_t n, TBinCharacter& character);
// Reads and decodes the program of index from the open ".BIN" file whose offset table is
// given (256 entries); empty for the never-read indices and offsets not above 0. Every
// unknown byte is shown (message 1234) in status row 0 with the error signal.
void ReadBinCharacter(TFileVar& file, const int32_t* offsets, int index, TBinCharacter& character);
// Moves the records to x = 0 by the smallest x of their drawn points (arcs sampled with
// ArcPrecision, at most 56 per radian) and applies scale and vertical offset; gives the
// ink width (maxX - minX) x scale, 0 when negative.
float NormalizeBinGlyph(std::vector<TVectorRecord>& records, float scale, float verticalOffset);
// The conversion into the base name + ".HZE" in the current folder, which becomes the
// font of the editor and the current font.
void ImportBinFont(const TBinFontImport& settings);
// Font import menu items 4 (variant 0) and 5 (variant 1).
void ImportBinFontMenu(uint8_t variant);

}  // namespace zevo
