// Builders of ".HZE" engraving font files for the font tests: a header with a glyph table
// made from the glyph byte streams given, the glyph data, and an optional pair table.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "text/HzeFont.h"
#include "text/PairSpacing.h"

namespace zevo::test {

struct TFontGlyph {
    std::vector<uint8_t> bytes;
    uint16_t width = 0;  // hundredths of a font unit
};

struct TFontDescription {
    std::map<uint16_t, TFontGlyph> glyphs;  // codes 32 .. 255
    std::map<int, int8_t> pairValues;       // built-in index -> value
    bool withPairTable = false;
    std::map<int, int8_t> pairTable;        // table index -> value
};

// The header of a new font as the engine writes it, with the description's glyph table.
inline THzeFontHeader MakeFontHeader(const TFontDescription& font) {
    THzeFontHeader h{};
    h.Maker = "ZV-Soft";
    const uint8_t value[6] = {0x9C, 0x00, 0x00, 0x0A, 0x85, 0x2C};
    const uint8_t check[6] = {0x65, 0x02, 0x2A, 0x10, 0xF0, 0x3D};
    std::memcpy(h.FormatValue, value, 6);
    std::memcpy(h.FormatCheck, check, 6);
    h.FormatFlag = 1;
    h.Name = "Test";
    int32_t offset = 0;
    for (uint16_t c = kFirstGlyphCode; c <= kGlyphEndMark; ++c) {
        THzeGlyphEntry& e = h.Glyphs[c - kFirstGlyphCode];
        e.Offset = offset;
        const auto g = font.glyphs.find(c);
        if (g == font.glyphs.end()) continue;
        e.Width = g->second.width;
        offset += static_cast<int32_t>(g->second.bytes.size());
    }
    for (const auto& [index, v] : font.pairValues) h.PairValues[index] = v;
    return h;
}

inline std::vector<uint8_t> MakeFontBytes(const TFontDescription& font) {
    const THzeFontHeader h = MakeFontHeader(font);
    std::vector<uint8_t> out(sizeof h);
    std::memcpy(out.data(), &h, sizeof h);
    for (const auto& [code, g] : font.glyphs) out.insert(out.end(), g.bytes.begin(), g.bytes.end());
    if (font.withPairTable) {
        std::vector<uint8_t> table(kKerningTableBytes, 0);
        for (const auto& [index, v] : font.pairTable) table[static_cast<size_t>(index)] = static_cast<uint8_t>(v);
        out.insert(out.end(), table.begin(), table.end());
    }
    return out;
}

// Glyph command bytes.
inline void PutI16(std::vector<uint8_t>& b, int16_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
inline void PutF32(std::vector<uint8_t>& b, float v) {
    uint8_t raw[4];
    std::memcpy(raw, &v, 4);
    b.insert(b.end(), raw, raw + 4);
}
// A short point command (x, y in hundredths).
inline std::vector<uint8_t> ShortCommand(uint8_t command, int16_t x, int16_t y) {
    std::vector<uint8_t> b{command};
    PutI16(b, x);
    PutI16(b, y);
    return b;
}
// A wide point command (x, y in font units).
inline std::vector<uint8_t> WideCommand(uint8_t command, float x, float y) {
    std::vector<uint8_t> b{command};
    PutF32(b, x);
    PutF32(b, y);
    return b;
}
// A full arc record: radius, start angle and sweep in radians.
inline std::vector<uint8_t> ArcCommand(float radius, float start, float sweep) {
    std::vector<uint8_t> b{13};
    PutF32(b, radius);
    PutF32(b, start);
    PutF32(b, sweep);
    return b;
}
inline std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace zevo::test
