// The engraving font file (".HZE") and the one font that is current.
//
// A font file has three areas, back to back, little-endian:
//   0         1661 bytes  THzeFontHeader (below)
//   1661      D bytes     the glyph data: the byte-coded stream of every character
//                         (text/GlyphCoding.h), in code order without gaps
//   1661 + D  6401 bytes  optional: the pair table (text/PairSpacing.h), present when the
//                         file is at least that long
// D is the offset of the glyph table's end mark (the entry of code 256). The glyph of code
// c (32..255) is the D-relative byte range [offset(c), offset(c + 1)); it exists when that
// range is not empty. Offsets and widths are in hundredths of a font unit, a font unit
// being a tenth of the nominal character height.
//
// Exactly one font is current: its header (CurrentFontHeader), its file name
// (CurrentFontFile, core/CharacterSetFile.h; empty = none), its glyph data in memory
// (GlyphBuffer, only for fonts of at most 65,535 data bytes; larger fonts are read from
// the file on demand) and its pair-spacing block (text/PairSpacing.h). Font files are
// named by their bare name and opened in the current folder (the program folder); the
// platform matches names without regard to case.
//
// A damaged file never leads to a read outside the data: a glyph whose offsets do not
// ascend, are negative, or reach past D or past the glyph bytes the file really holds is
// absent (GlyphRange).
//
// File errors go through the checked file operations (CalcErrorCode 1001-1011, the event
// log); nothing here shows a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/CheckedFiles.h"
#include "core/ShortString.h"

namespace zevo {

inline constexpr int32_t kHzeHeaderSize = 1661;
// The largest glyph data kept in memory.
inline constexpr int32_t kGlyphBufferSize = 65535;
// Codes with a glyph table entry: 32 .. 255, and 256 as the end mark.
inline constexpr uint16_t kFirstGlyphCode = 32;
inline constexpr uint16_t kLastGlyphCode = 255;
inline constexpr uint16_t kGlyphEndMark = 256;
inline constexpr int kGlyphEntries = 225;
// Built-in pair values in the header.
inline constexpr int kHeaderPairValues = 256;
// The longest font file name kept.
inline constexpr size_t kFontFileNameMax = 24;
// The longest name a missing font may have to be created as a new empty font.
inline constexpr size_t kNewFontNameMax = 12;

#pragma pack(push, 1)
struct THzeGlyphEntry {
    int32_t Offset;   // bytes from the start of the glyph data
    uint16_t Width;   // advance width, hundredths of a font unit
};
struct THzeFontHeader {
    ShortString<7> Maker;          // "ZV-Soft"; readers ignore it
    uint8_t FormatValue[6];        // 6-byte real 180900000.0; readers ignore it
    uint8_t FormatFlag;            // 1; readers ignore it
    ShortString<32> Name;          // display name, "KeinName" in a new header
    THzeGlyphEntry Glyphs[kGlyphEntries];  // codes 32 .. 256
    int8_t PairValues[kHeaderPairValues];  // built-in pair values, tenths of a unit
    uint8_t AutoSpacingGap;        // hundredths; written by the font editor
    uint8_t FormatCheck[6];        // 6-byte real 1 / 180900000; readers ignore it
};
#pragma pack(pop)

static_assert(sizeof(THzeGlyphEntry) == 6);
static_assert(offsetof(THzeFontHeader, FormatValue) == 8 && offsetof(THzeFontHeader, FormatFlag) == 14);
static_assert(offsetof(THzeFontHeader, Name) == 15 && offsetof(THzeFontHeader, Glyphs) == 48);
static_assert(offsetof(THzeFontHeader, PairValues) == 1398 && offsetof(THzeFontHeader, AutoSpacingGap) == 1654);
static_assert(offsetof(THzeFontHeader, FormatCheck) == 1655 && sizeof(THzeFontHeader) == kHzeHeaderSize);

// ---- Module state ----------------------------------------------------------------------

// The header of the current font; every reader of the glyph table reads it here.
extern THzeFontHeader CurrentFontHeader;
// The glyph data of the current font (kGlyphBufferSize bytes), or none.
extern std::unique_ptr<uint8_t[]> GlyphBuffer;
// The glyph bytes the font file really held when the header was loaded: D, or less for a
// file cut short (0 for a negative D). Glyphs reaching past it are absent.
extern int32_t GlyphDataLength;

// ---- Glyph table -------------------------------------------------------------------------

// The offset of the table entry of code c (32..256); 0 for other codes.
int32_t GlyphOffset(uint16_t c);
// D, the glyph data size kept in the header (the end mark's offset).
int32_t GlyphDataSize();
// The D-relative range of the glyph of c when it has a usable one: c in 32..255, the
// offsets non-negative and ascending, the end within D and within GlyphDataLength.
bool GlyphRange(uint16_t c, int32_t& start, int32_t& length);

// ---- Routines ------------------------------------------------------------------------------

// At start-up: no glyph data, no pair table, no font current. Allocates nothing.
void InitFontEngine();
// Frees the glyph data and the pair table and empties CurrentFontFile, so that the next
// LoadFont reads its file again whatever its name.
void ReleaseFont();
// The header of a new font: maker, format values, "KeinName", no glyphs (D = 0), no
// built-in pair values, gap 0. Bytes 24..47 (behind the name) are left as they were.
void ResetFontHeader();
// No font file current, and a new header (ResetFontHeader).
void NewEmptyFont();
// Makes the named font current. The folder of the name is dropped; a name without a base
// name means "G1500010.HZE". The same name as the current one (exact comparison) does
// nothing. An existing file is read (header, glyph data, pair table); one shorter than a
// header becomes a new empty font when its extension is ".HZE" (in any case), otherwise it
// is left untouched and no font is current. A missing file of at most 12 characters with
// the extension ".HZE" (upper case) is created as a new empty font; any other missing
// name (and a name with wildcards) leaves no font current.
void LoadFont(const std::string& name);
// Reads header, glyph data and pair table of CurrentFontFile again; nothing when no font
// is current.
void ReloadCurrentFont();
// With the open font file positioned behind the header: fills GlyphBuffer (or frees it
// for data above kGlyphBufferSize bytes), sets GlyphDataLength and loads the pair table.
void LoadGlyphData(TFileVar& file);
// ResetFontHeader, then creates the file with the header alone; the pair-spacing block is
// made (when there is none) and marked absent. GlyphBuffer stays.
void CreateEmptyFontFile(const std::string& file);
// Creates the named file (when the name is not empty) holding the current header alone.
void WriteEmptyFont(const std::string& name);
// True when c >= 32 and the current font has a usable glyph for c.
bool HasGlyph(uint16_t c);
// The advance width of c in font units; 0 for c < 32 and codes without an entry.
float GetGlyphWidth(uint16_t c);
// Sets the width entry of c (32..255) to round(width x 100) (half to even, held to
// 0..65535) and writes the whole header back over the font file's first 1661 bytes.
// Nothing for other codes or when no font is current.
void SetGlyphWidth(uint16_t c, float width);
// Writes CurrentFontHeader over the first bytes of the current font file (opened read and
// write). False when no font is current or the write failed.
bool WriteCurrentFontHeader();

void ResetFontEngine();

}  // namespace zevo
