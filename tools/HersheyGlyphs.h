// The strokes of a Hershey font in the ".jhf" text form, as the font tool reads them.
//
// Each glyph is a 5-character number, a 3-character vertex count and that many pairs of
// characters (line breaks inside a glyph are skipped); a coordinate is the character's
// code minus 'R'. The first pair holds the left and right side bearings; " R" lifts the
// pen. y grows downwards; the capitals of the Roman fonts stand on y = 9 and reach up to
// y = -12. The glyphs of a font file are the ASCII codes 32, 33, ... in order.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace zevo::hershey {

struct Point {
    int x;
    int y;
};
using Stroke = std::vector<Point>;
struct Glyph {
    int left = 0;
    int right = 0;
    std::vector<Stroke> strokes;
};

// The glyphs of the file in order; empty when it cannot be read or is malformed.
inline std::vector<Glyph> ReadJhf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Glyph> glyphs;
    size_t pos = 0;
    auto skipBreaks = [&] {
        while (pos < text.size() && (text[pos] == '\n' || text[pos] == '\r')) ++pos;
    };
    for (;;) {
        skipBreaks();
        if (pos + 8 > text.size()) break;
        int count = 0;
        try {
            count = std::stoi(text.substr(pos + 5, 3));
        } catch (...) {
            return {};
        }
        pos += 8;
        std::string pairs;
        while (static_cast<int>(pairs.size()) < 2 * count && pos < text.size()) {
            if (text[pos] != '\n' && text[pos] != '\r') pairs += text[pos];
            ++pos;
        }
        if (static_cast<int>(pairs.size()) < 2 * count || count < 1) return {};
        Glyph g;
        g.left = pairs[0] - 'R';
        g.right = pairs[1] - 'R';
        Stroke current;
        for (int i = 1; i < count; ++i) {
            const char a = pairs[2 * static_cast<size_t>(i)], b = pairs[2 * static_cast<size_t>(i) + 1];
            if (a == ' ' && b == 'R') {
                if (!current.empty()) g.strokes.push_back(current);
                current.clear();
                continue;
            }
            current.push_back({a - 'R', b - 'R'});
        }
        if (!current.empty()) g.strokes.push_back(current);
        glyphs.push_back(g);
    }
    return glyphs;
}

}  // namespace zevo::hershey
