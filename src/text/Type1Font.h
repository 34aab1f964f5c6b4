// PostScript Type 1 fonts (".PFB" with its ".afm" metrics) turned into engraving fonts
// (".HZE", text/HzeFont.h).
//
// Reading: the code mapping file "ZUORD.ASC" and the ".afm" file fill a table of 512
// glyph names (entries 0..255 the codes of the main font, 256..511 the glyphs without a
// code); the eexec portion of the ".PFB" is decrypted, its subroutines collected, and
// every charstring interpreted into a run of outline words (font units, absolute):
//   11 x y                  contour start
//   10 x y                  line to
//   16 x1 y1 x2 y2 x3 y3    cubic Bezier curve
// The words of all glyphs are kept in the conversion state and written to the word file
// "VekAR2.TMP" (2-byte records).
//
// Writing: codes 32..255 of the main font come from entries 0 + c, those of the
// special-character font from entries 224 + c; each point is scaled so that the cap
// height becomes 10 mm, the glyph's left box edge moves to x = 0, every contour is closed
// and the advance is the box width.
//
// Hostile input: every length, count and index from the files is checked against the
// bytes present and the fixed tables; subroutine calls nest at most kType1MaxSubrDepth
// deep. A check that fails gives kType1Damaged (-22), never a read outside the data.
// A ".PFB" is parsed by its 0x80 segment headers, so an encrypted portion split into
// several binary segments decrypts as one stream.
//
// Error codes (TType1Conversion::Error): 0 none, 1 the mapping file is missing, -1 the
// ".PFB" is missing, -10 too little memory, -21 no "eexec", -22 a missing structure
// element or a size out of range, -25 no character metrics in the ".afm"; -30 a converted
// font could not be written (the font of its name stays as it was).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ShortString.h"
#include "text/FontEditorState.h"

namespace zevo {

inline constexpr int16_t kType1Ok = 0;
inline constexpr int16_t kType1NoMapping = 1;
inline constexpr int16_t kType1NoPfb = -1;
inline constexpr int16_t kType1NoMemory = -10;
inline constexpr int16_t kType1NoEexec = -21;
inline constexpr int16_t kType1Damaged = -22;
inline constexpr int16_t kType1NoMetrics = -25;
inline constexpr int16_t kType1NotWritten = -30;
// "Type-1-Schrift nicht gelesen, Fehler", the error number and the chosen file's name: the
// import of one font failed.
inline constexpr int16_t kMsgType1NotRead = 4964;

inline constexpr int kType1NameEntries = 512;
inline constexpr int kType1FirstUncoded = 256;
inline constexpr int kType1SpecialFirstEntry = 224;
inline constexpr int kType1MaxSubrs = 1023;
inline constexpr int32_t kType1SubrAreaBytes = 60000;
inline constexpr int32_t kType1MaxCharStringBytes = 30976;
inline constexpr int kType1MaxSubrDepth = 10;
// Largest run of outline words kept for one glyph; a larger glyph stays empty.
inline constexpr int32_t kType1MaxGlyphWords = 16384;
// Largest glyph written (records of 5 bytes); a larger glyph is written empty.
inline constexpr int32_t kType1MaxGlyphRecords = 6400;
// The largest font, metrics or mapping file read.
inline constexpr int64_t kType1MaxFileBytes = 16 * 1024 * 1024;

#pragma pack(push, 1)
struct TType1GlyphName {
    ShortString<15> Name;   // empty = free entry
    int32_t Position = 0;   // first outline word of the glyph
    int16_t Count = 0;      // number of outline words
    int16_t Width = 0;      // WX of the ".afm" line
    int16_t Llx = 0, Lly = 0, Urx = 0, Ury = 0;
};
#pragma pack(pop)
static_assert(sizeof(TType1GlyphName) == 32);
static_assert(offsetof(TType1GlyphName, Position) == 16 && offsetof(TType1GlyphName, Llx) == 24);

// Everything one conversion reads and produces.
struct TType1Conversion {
    int16_t Error = kType1Ok;
    std::array<TType1GlyphName, kType1NameEntries> Names{};
    std::string FontName;        // ".afm" FullName, at most 39 characters
    int16_t CapHeight = 1000;
    // Inputs: file contents (the caller fills them).
    bool MappingInUse = false;
    std::vector<uint8_t> Mapping;
    bool AfmPresent = false;
    std::vector<uint8_t> Afm;
    std::vector<uint8_t> Pfb;
    // Outline words of every glyph (Position and Count of the entries point into it).
    std::vector<int16_t> Words;
    // Shows each glyph's entry and name at text row 7 while decoding.
    bool ShowNames = false;
};

// One step of the Type 1 decryption: plain = cipher xor (r >> 8); r := (cipher + r) x
// 52845 + 22719 mod 65536.
uint8_t Type1Decrypt(uint8_t cipher, uint16_t& r);
// Clears the name table, then reads "ZUORD.ASC" (when MappingInUse) and the ".afm" (when
// AfmPresent; else the cap height is 1000): font name, cap height and per glyph width
// and box. Error -25 when the ".afm" has no "StartCharMetrics".
void ReadAfmMetrics(TType1Conversion& state);
// Decrypts the ".PFB" and interprets every charstring into state.Words, setting Position
// and Count of the glyph entries. Error -21 or -22.
void DecodeType1CharStrings(TType1Conversion& state);
// Writes one engraving font from entries firstEntry + 32 .. firstEntry + 255 (codes 32 to
// 255) to target, through a temporary that replaces it when complete. False when the file
// could not be written.
bool WriteType1Font(const std::string& displayName, const std::string& target, int firstEntry,
                    TType1Conversion& state);
// The whole conversion of basePath + ".PFB" / ".afm" into mainTarget and (when its name is
// not empty) specialTarget; mappingFile may be empty. error as above; the targets are
// written only when no negative error arose, each whole or not at all (-30 when one could
// not be written). state receives what was read.
void ConvertType1Font(const std::string& basePath, const std::string& mainTarget, const std::string& specialTarget,
                      int16_t& error, const std::string& mappingFile, TType1Conversion& state);
void ConvertType1Font(const std::string& basePath, const std::string& mainTarget, const std::string& specialTarget,
                      int16_t& error, const std::string& mappingFile);

// The special-character font's base name for a base name: padded with "_" to 8
// characters, cut to 8, the 8th character "S"; when that names the main font itself (a
// base name of 8 characters ending in "S", in any case) the 8th character is "_".
std::string Type1SpecialName(const std::string& baseName);
// The error as the batch shows it: " 1 ", "-1 ", "-10", "-21", "-22", "-25", "-30".
std::string Type1ErrorText(int16_t error);

// Font import menu item 1: one chosen font into a main and a special-character font. A font
// that is not converted asks with message 4964, its error and the file's name, and leaves
// the fonts of its name as they were.
void ImportType1Font(TFontEditorState& state);
void ImportType1Font();
// Font import menu item 2: every ".PFB" of a folder into main fonts.
void ImportType1FontBatch();

}  // namespace zevo
