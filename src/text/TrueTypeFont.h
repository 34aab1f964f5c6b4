// TrueType fonts (".TTF", and ".OTF" with TrueType outlines) turned into engraving fonts
// (".HZE", text/HzeFont.h).
//
// The font file is read whole into memory and parsed by our own reader: big-endian
// tables found through the table directory ("name", "maxp", "head", "loca", "hhea",
// "OS/2", "cmap", "glyf"). Every table, offset, count and index is checked against the
// bytes really present before it is used; a damaged font never reads outside the file.
// Tables are sized from the font's own counts (no glyph-count limit).
//
// Characters 32..255 are converted. The character map is the first Windows (platform 3)
// subtable of format 4. A text font maps the program's code page to Unicode (a fixed table
// for the German characters, the rest unchanged); a symbol font (first character in the
// Windows symbol area 0xF000..0xF0FF) maps code c to c + first character - 32.
//
// Quadratic outlines are kept as they are: every point becomes one record of the short
// glyph form (op, x, y as int16 hundredths):
//   op 11  the first point of a contour
//   op 10  an on-curve point after an on-curve point
//   op 25  an off-curve point
//   op 26  the on-curve point after off-curve points
// and each contour ends with one more record back to its first point (op 26 when an
// off-curve point is pending, else op 10).
//
// Mapping into the engraving font, from the glyph's first outline (for a composite glyph
// its first component): H = ascender + descender (descender negative; "OS/2" win metrics
// where present, else "hhea"), k = 1000 / H, x' = (X - minX) k, y' = (Y + D - yMin) k with
// yMin from "head", advance = (maxX - minX) k. The space gets the advance of "A".
//
// Composite glyphs: component offsets are signed (bytes or words), point-matched
// components are placed by their points, transforms compose through the nesting, and the
// nesting is capped (kTtfMaxComponentDepth, kTtfMaxComponentVisits), so a glyph that
// contains itself ends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zevo {

// Errors of ConvertTrueTypeFont.
inline constexpr uint8_t kTtfOk = 0;
inline constexpr uint8_t kTtfSourceNotOpened = 1;
inline constexpr uint8_t kTtfTargetNotCreated = 2;
// The source is a sound font without what we convert: no "glyf"/"loca" (a CFF OpenType
// font), no usable character map, or no vertical metrics.
inline constexpr uint8_t kTtfNotConvertible = 3;
// The source is damaged: too short for its table directory, a table that runs past the
// end of the file, or a Windows character map whose subtable lies outside "cmap".
inline constexpr uint8_t kTtfDamaged = 4;

inline constexpr int kTtfMaxComponentDepth = 16;
inline constexpr int kTtfMaxComponentVisits = 4096;
// The largest font file read.
inline constexpr int64_t kTtfMaxFileBytes = 64 * 1024 * 1024;

// One table of the directory: its place in the file (already checked to lie inside it).
struct TTtfTable {
    uint32_t Offset = 0;
    uint32_t Length = 0;
    bool Present = false;
};

// What the conversion keeps of a font.
struct TTtfFont {
    std::vector<uint8_t> Bytes;
    TTtfTable Name, Maxp, Head, Loca, Hhea, Os2, Cmap, Glyf;
    uint16_t GlyphCount = 0;
    int16_t XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    int16_t LocaFormat = 0;
    int32_t Ascender = 0;
    int32_t Descender = 0;  // negative below the baseline
    uint32_t FirstChar = 32;
    uint32_t LastChar = 255;
    bool HasCharMap = false;
    // Set by ReadTrueTypeFont when the file is damaged (kTtfDamaged); such a font is refused.
    bool Damaged = false;
    // The glyph index of every code 32..255 (index 0 = the missing glyph).
    std::array<uint16_t, 224> GlyphOfCode{};
    // The display name: the low bytes of the Windows full name (name ID 4).
    std::string FontName;
    // Glyph byte ranges within the file, glyph g from LocaStart[g] to LocaStart[g + 1]
    // (absolute file offsets; an empty or damaged range is empty).
    std::vector<uint32_t> GlyphStart;
    std::vector<uint32_t> GlyphEnd;
};

// The mapping of one glyph into the engraving font, and the records it gives.
struct TTtfGlyphState {
    bool Mapped = false;
    double MinX = 0;
    double Scale = 0;      // k
    double YShift = 0;     // D - yMin
    int32_t Advance = 0;   // hundredths
    int Visits = 0;
    // Absolute points of the glyph so far (font units, before mapping), for point-matched
    // components, and where each contour ends.
    struct Point {
        double X, Y;
        bool OnCurve;
    };
    std::vector<Point> Points;
    std::vector<size_t> ContourEnds;  // one past the last point of each contour
};

// The code point a code 32..255 of the program's code page looks up; 0 above the last
// character.
uint32_t TtfCodeToUnicode(uint16_t code, uint32_t firstChar, uint32_t lastChar);
// Parses the tables of the font in font.Bytes. False when it cannot be converted: with
// font.Damaged set for a damaged file (kTtfDamaged), else kTtfNotConvertible. Damage
// inside single glyphs is no refusal: those glyphs stay empty.
bool ReadTrueTypeFont(TTtfFont& font);
// The glyph index of a code point through the format 4 subtable at the given file offset;
// 0 when none.
uint16_t TtfGlyphIndex(const TTtfFont& font, uint32_t subtable, uint32_t u);
// Collects the points of one glyph (recursively through its components) into state,
// placed by the offset and the transform (xscale, scale01, scale10, yscale: x' = xscale x +
// scale10 y + ox, y' = scale01 x + yscale y + oy). The first outline reached with first
// set fixes the mapping.
void ConvertTtfGlyph(const TTtfFont& font, uint16_t glyph, double offsetX, double offsetY, bool first,
                     double xscale, double scale01, double scale10, double yscale, TTtfGlyphState& state,
                     int depth = 0);
// The short-form glyph stream of the collected points (mapped), appended to out.
void EncodeTtfGlyph(const TTtfGlyphState& state, std::vector<uint8_t>& out);
// Converts the font file source into the engraving font target. error: kTtfOk,
// kTtfSourceNotOpened, kTtfTargetNotCreated, kTtfNotConvertible or kTtfDamaged; nothing is
// written unless kTtfOk. The target is written
// to a temporary and put in place only when complete. The flag does not change the result.
void ConvertTrueTypeFont(const std::string& source, const std::string& target, bool flag, uint8_t& error);

}  // namespace zevo
