// Builds the default engraving font "G1500010.HZE" from the single-stroke Hershey font
// "futural" (Debian's hershey-fonts-data), with the font engine's own encoder.
//
//   zevo_make_hershey_font <futural.jhf> <output folder>
//
// Every stroke becomes a contour: an op-11 start and op-10 line points, in font units
// (a tenth of the capital height): capitals stand on y = 0 and are 10 units high; x runs
// from the left side bearing, and the advance width is the distance of the two bearings.
// The German letters of the DOS code page are composed from the base letters: two dots
// over a, o, u, A, O, U, and the sharp s as a long s (f without its bar) joined with s.
// The built-in pair values tighten the usual pairs.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "HersheyGlyphs.h"
#include "core/CheckedFiles.h"
#include "core/VectorRecords.h"
#include "text/GlyphCoding.h"
#include "text/HzeFont.h"
#include "text/PairSpacing.h"

namespace {

using zevo::hershey::Glyph;
using zevo::hershey::Point;
using zevo::hershey::Stroke;

constexpr double kUnitsPerHershey = 10.0 / 21.0;  // capitals are 21 Hershey units high
constexpr int kBaseline = 9;
constexpr const char* kStrokeFile = "HERSHEY.TMP";
constexpr const char* kFontFile = "G1500010.HZE";
constexpr const char* kDisplayName = "Hershey Futura L";

// DOS code page letters and the letters they are made from.
struct Umlaut {
    uint16_t code;
    char base;
};
constexpr Umlaut kUmlauts[] = {{132, 'a'}, {148, 'o'}, {129, 'u'}, {142, 'A'}, {153, 'O'}, {154, 'U'}};
constexpr uint16_t kSharpS = 225;

// The dot of the period, a small diamond about its centre.
Stroke Dot(int cx, int cy) { return {{cx, cy - 1}, {cx - 1, cy}, {cx, cy + 1}, {cx + 1, cy}, {cx, cy - 1}}; }

Glyph WithUmlautDots(const Glyph& base, bool capital) {
    int minX = 1000, maxX = -1000, top = 1000;
    for (const Stroke& s : base.strokes)
        for (const Point& p : s) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            top = std::min(top, p.y);
        }
    Glyph g = base;
    const int cx = (minX + maxX) / 2;
    const int spread = capital ? 4 : 3;
    const int cy = top - 3;
    g.strokes.push_back(Dot(cx - spread, cy));
    g.strokes.push_back(Dot(cx + spread, cy));
    return g;
}

// The long s (the stem and hook of f, without its bar) followed by s.
Glyph SharpS(const Glyph& f, const Glyph& s) {
    constexpr int kShift = 7;
    Glyph g;
    g.left = f.left;
    g.right = s.right + kShift;
    g.strokes.push_back(f.strokes.front());
    for (Stroke stroke : s.strokes) {
        for (Point& p : stroke) p.x += kShift;
        g.strokes.push_back(stroke);
    }
    return g;
}

// Writes the glyph's strokes as a vector file in font units.
bool WriteStrokes(const Glyph& g) {
    std::vector<zevo::TVectorRecord> records;
    for (const Stroke& s : g.strokes) {
        for (size_t i = 0; i < s.size(); ++i) {
            const float x = static_cast<float>((s[i].x - g.left) * kUnitsPerHershey);
            const float y = static_cast<float>((kBaseline - s[i].y) * kUnitsPerHershey);
            records.push_back({i == 0 ? zevo::op::ContourStart : zevo::op::Point, x, y, 0.0f});
        }
    }
    FILE* out = std::fopen(kStrokeFile, "wb");
    if (!out) return false;
    const size_t n = records.empty() ? 0 : std::fwrite(records.data(), sizeof records[0], records.size(), out);
    return std::fclose(out) == 0 && n == records.size();
}

// Built-in pair values in tenths of a font unit, by pair.
void SetPairValues() {
    struct Pair {
        char first;
        const char* seconds;
        int value;
    };
    static const Pair kPairs[] = {
        {'A', "TVY'", -8},  {'A', "W", -5},     {'A', "vwy", -4},    {'F', ",.", -10}, {'F', "A", -6},
        {'L', "TVY'", -9},  {'L', "W", -6},     {'L', "y", -4},      {'O', "T", -3},   {'P', ",.", -12},
        {'P', "A", -6},     {'R', "TVY", -3},   {'R', "W", -2},      {'T', ",.", -8},  {'T', "-:;", -4},
        {'T', "A", -8},     {'T', "O", -2},     {'T', "aceos", -8},  {'T', "j", -3},   {'T', "ruwy", -6},
        {'V', ",.", -8},    {'V', "-:;", -4},   {'V', "A", -8},      {'V', "aeo", -6}, {'V', "jruy", -4},
        {'W', ",.", -6},    {'W', "-", -3},     {'W', "A", -5},      {'W', "aeo", -4}, {'W', "jruy", -3},
        {'Y', ",.", -9},    {'Y', "-:;", -5},   {'Y', "A", -8},      {'Y', "aeoq", -8}, {'Y', "jpuv", -5},
        {'f', "'", 4},      {'r', "'", 2},      {'r', ",.", -6},     {'r', "-", -2},   {'v', ",.", -6},
        {'w', ",.", -5},    {'y', ",.", -6},    {'\'', "s", -3},
    };
    for (const Pair& p : kPairs)
        for (const char* s = p.seconds; *s; ++s)
            zevo::SetKerningClassValue(static_cast<uint8_t>(p.first), static_cast<uint8_t>(*s),
                                       static_cast<int16_t>(p.value));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <futural.jhf> <output folder>\n", argv[0]);
        return 2;
    }
    const std::vector<Glyph> hershey = zevo::hershey::ReadJhf(argv[1]);
    if (hershey.size() < 95) {
        std::fprintf(stderr, "%s: cannot read the Hershey glyphs of %s\n", argv[0], argv[1]);
        return 1;
    }
    if (chdir(argv[2]) != 0) {
        std::fprintf(stderr, "%s: no folder %s\n", argv[0], argv[2]);
        return 1;
    }
    std::map<uint16_t, Glyph> glyphs;
    for (uint16_t c = 32; c <= 126; ++c) glyphs[c] = hershey[c - 32];
    for (const Umlaut& u : kUmlauts) glyphs[u.code] = WithUmlautDots(glyphs[static_cast<uint8_t>(u.base)], u.base < 'a');
    glyphs[kSharpS] = SharpS(glyphs['f'], glyphs['s']);

    zevo::NewEmptyFont();
    zevo::THzeFontHeader& header = zevo::CurrentFontHeader;
    header.Name = kDisplayName;
    SetPairValues();

    const std::string temporary = std::string(kFontFile) + "~";
    zevo::TFileVar font;
    zevo::AssignFileChecked(font, temporary);
    zevo::RewriteFileChecked(font, 1);
    int32_t done = 0;
    zevo::BlockWriteLong(font, &header, zevo::kHzeHeaderSize, done);
    int32_t dataSize = 0;
    for (uint16_t c = zevo::kFirstGlyphCode; c <= zevo::kLastGlyphCode; ++c) {
        zevo::THzeGlyphEntry& entry = header.Glyphs[c - zevo::kFirstGlyphCode];
        entry.Offset = dataSize;
        const auto found = glyphs.find(c);
        if (found == glyphs.end()) continue;
        const Glyph& g = found->second;
        entry.Width = static_cast<uint16_t>(std::nearbyint((g.right - g.left) * kUnitsPerHershey * 100.0));
        if (!WriteStrokes(g)) return 1;
        zevo::EncodeGlyphFromFile(kStrokeFile, font, c, dataSize);
    }
    header.Glyphs[zevo::kGlyphEndMark - zevo::kFirstGlyphCode].Offset = dataSize;
    zevo::SeekFile(font, 0);
    zevo::BlockWriteLong(font, &header, zevo::kHzeHeaderSize, done);
    zevo::CloseFileChecked(font);
    std::remove(kStrokeFile);
    if (zevo::CalcErrorCode != 0 || std::rename(temporary.c_str(), kFontFile) != 0) {
        std::fprintf(stderr, "%s: writing %s failed (error %d)\n", argv[0], kFontFile, zevo::CalcErrorCode);
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
