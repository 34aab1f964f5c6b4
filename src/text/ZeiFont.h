// ZEI stroke fonts: 100 characters (codes 0 to 99) in a ".ZEI" file, held as one memory
// image that mirrors the file byte for byte.
//
// Image and file layout (little-endian):
//   0      21 bytes  header text: length byte 20, "ubu 86            20"
//   21     101 x 6   character entries TZeiCharEntry; entry 100 only holds the end offset
//   627    <= 50,001 stroke records; character c owns 627 + offset(c) up to 627 + offset(c + 1)
// A saved file is 628 + offset(100) bytes long.
//
// Numbers are a u16 whole part Trunc(|v|) and a hundredths byte; in signed fields the
// hundredths byte carries 100 extra for negative values. A stroke record is framed by
// its length L (at byte 0 and byte L - 1, a length byte of 0 counting as 1), with the op
// at byte 1.
//
// Loading checks the table: characters whose records lie past the bytes loaded, whose
// offsets descend or whose records run past their end lose their strokes, and the table
// is rebuilt so that every later reader and the save stay inside the image.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

inline constexpr int32_t kZeiImageSize = 50628;
inline constexpr int32_t kZeiTableEnd = 627;
inline constexpr int32_t kZeiRecordSpace = 50001;
inline constexpr int32_t kZeiMaxLoad = 50000;
inline constexpr int32_t kZeiCharCount = 100;

#pragma pack(push, 1)
struct TZeiCharEntry {
    uint8_t Reserved;
    uint8_t WidthHundredths;
    uint16_t WidthWhole;
    uint16_t Offset;
};
struct TZeiFontImage {
    uint8_t Bytes[kZeiImageSize];
};
#pragma pack(pop)
static_assert(sizeof(TZeiCharEntry) == 6);

// 1 while the image is allocated.
extern uint8_t ZeiBufferAllocated;
extern TZeiFontImage* ZeiBuffer;

// Allocates (when needed) and clears the image, then reads at most 50,000 bytes of the
// file into it; a missing file leaves the cleared image. Damaged tables are mended (see
// above).
void LoadZeiFont(const std::string& name);
// Frees the image; ZeiBufferAllocated := 0.
void FreeZeiFont();
// The header text, then zeroes: no character has strokes.
void ClearZeiBuffer();
// Width of character code in millimetres; 0 for codes above 99 or without an image.
float GetZeiCharWidth(uint16_t code);
// Whether character code (0..99) of the loaded font has strokes.
bool ZeiCharHasStrokes(uint16_t code);
// Stores the magnitude of width as the width of character code (0..99).
void SetZeiCharWidth(uint16_t code, float width);
// Writes the first 628 + offset(100) bytes of the image to the file (beside it first, so
// that a failure keeps the file there and shows the write error) and frees the image;
// nothing without an image.
void SaveZeiFont(const std::string& name);
// Replaces the strokes of character code (0..99) with records converted from a vector
// file. Status: 0 done, 2 no room, 3 no image, 4 a record kind that cannot be converted
// (the rest of its block of 300 records is still converted).
void ReplaceZeiCharacter(const std::string& vectorFile, uint16_t code, int16_t& status);

// ---- Reading and writing the image -----------------------------------------------------

// Offset of entry c (0..100) relative to byte 627; 0 without an image.
uint16_t ZeiOffset(int32_t c);
// Image byte and little-endian u16 at an absolute position (0 outside the image).
uint8_t ZeiByte(int32_t position);
uint16_t ZeiWord(int32_t position);
// A stored value from its whole part and hundredths byte; signed fields take 100 extra
// in the hundredths byte as the sign.
double ZeiValue(uint16_t whole, uint8_t hundredths, bool isSigned);
// The parts of a value: Trunc(|v|) and Trunc(|frac v| x 100) (+100 for negative values
// in signed fields), both cut, never rounded (7.899 is stored as 7.89). A value within a
// thousandth of a hundredth below a hundredth counts as that hundredth, so a float that lies
// just below its decimal value (7.89f is 7.8899998...) keeps it. Magnitudes of 65536 and
// more are stored as 65535.99.
void SplitZeiValue(double v, bool isSigned, uint16_t& whole, uint8_t& hundredths);
// The same with |v| rounded to hundredths (halves to even) instead of cut: the relative
// steps of 3D lines (op 101 records).
void SplitZeiValueRounded(double v, bool isSigned, uint16_t& whole, uint8_t& hundredths);
// Length of the stroke record at an absolute position (a length byte of 0 counts as 1).
int32_t ZeiRecordLength(int32_t position);

// No ZEI image loaded (FreeZeiFont).
void ResetZeiFont();

}  // namespace zevo
