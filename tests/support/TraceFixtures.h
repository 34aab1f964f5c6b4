// Drawn 1-bit pictures for the tracing tests and benchmarks: strokes, rings and rows of
// letter-like glyphs of a given stroke width, written as scan raster rows or as PBM, and
// the reading of the vector records the tracers write. Header-only, so that the bench
// programs use the same pictures.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo::test {

// A 1-bit picture in the scan raster's layout: rows top first, width / 8 bytes a row,
// the most significant bit the leftmost pixel, a set bit ink. The width is a multiple
// of 8.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits;

    Bitmap(int w, int h) : width(w), height(h), bits(static_cast<size_t>(w / 8) * static_cast<size_t>(h), 0) {}

    int RowBytes() const { return width / 8; }
    void Set(int c, int r) {
        if (c < 0 || r < 0 || c >= width || r >= height) return;
        bits[static_cast<size_t>(r) * static_cast<size_t>(RowBytes()) + static_cast<size_t>(c / 8)] |=
            static_cast<uint8_t>(0x80 >> (c % 8));
    }
    bool Get(int c, int r) const {
        if (c < 0 || r < 0 || c >= width || r >= height) return false;
        return (bits[static_cast<size_t>(r) * static_cast<size_t>(RowBytes()) + static_cast<size_t>(c / 8)] &
                (0x80 >> (c % 8))) != 0;
    }
};

// Ink at every pixel whose centre lies within w / 2 of the segment (pixel coordinates,
// the centre of pixel (c, r) at (c + 0.5, r + 0.5)).
inline void DrawStroke(Bitmap& b, double x1, double y1, double x2, double y2, double w) {
    const double half = w / 2;
    const int c0 = static_cast<int>(std::floor(std::min(x1, x2) - half - 1));
    const int c1 = static_cast<int>(std::ceil(std::max(x1, x2) + half + 1));
    const int r0 = static_cast<int>(std::floor(std::min(y1, y2) - half - 1));
    const int r1 = static_cast<int>(std::ceil(std::max(y1, y2) + half + 1));
    const double dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
    for (int r = std::max(r0, 0); r <= std::min(r1, b.height - 1); ++r)
        for (int c = std::max(c0, 0); c <= std::min(c1, b.width - 1); ++c) {
            const double px = c + 0.5, py = r + 0.5;
            const double t = len2 > 0 ? std::clamp(((px - x1) * dx + (py - y1) * dy) / len2, 0.0, 1.0) : 0.0;
            const double ex = x1 + t * dx - px, ey = y1 + t * dy - py;
            if (ex * ex + ey * ey <= half * half + 1e-9) b.Set(c, r);
        }
}

// A ring of stroke width w around (cx, cy) with the radius to the stroke's middle.
inline void DrawRing(Bitmap& b, double cx, double cy, double radius, double w) {
    const double half = w / 2;
    for (int r = std::max(0, static_cast<int>(cy - radius - w - 1));
         r <= std::min(b.height - 1, static_cast<int>(cy + radius + w + 1)); ++r)
        for (int c = std::max(0, static_cast<int>(cx - radius - w - 1));
             c <= std::min(b.width - 1, static_cast<int>(cx + radius + w + 1)); ++c)
            if (std::abs(std::hypot(c + 0.5 - cx, r + 0.5 - cy) - radius) <= half + 1e-9) b.Set(c, r);
}

// Glyph strokes between the points of a 3 x 4 grid (index = column + 3 x row); a few
// letters of a plain sans face.
struct GlyphStroke {
    int from, to;
};
inline const std::vector<std::vector<GlyphStroke>>& TestGlyphs() {
    static const std::vector<std::vector<GlyphStroke>> glyphs{
        {{0, 9}, {9, 11}},                  // L
        {{0, 2}, {1, 10}},                  // T
        {{0, 9}, {2, 11}, {3, 5}},          // H
        {{9, 1}, {1, 11}, {6, 8}},          // A
        {{0, 2}, {2, 9}, {9, 11}},          // Z
        {{0, 9}, {0, 2}, {3, 4}},           // F
        {{9, 0}, {0, 10}, {10, 2}, {2, 11}},  // M
        {{2, 0}, {0, 9}, {9, 11}, {11, 8}},   // C-like
        {{0, 10}, {10, 2}},                 // V
        {{0, 11}, {2, 9}},                  // X
    };
    return glyphs;
}

// Fills the picture with lines of glyphs (cells of 8 w x 12 w pixels, at least 16 x 24),
// a ruled line under every text line, and rings and diagonals in every fourth line:
// generated text and line art with strokes w pixels wide.
inline void DrawTestText(Bitmap& b, int w) {
    const int cellW = std::max(16, 8 * w), cellH = std::max(24, 12 * w);
    const int margin = cellW;
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const auto& glyphs = TestGlyphs();
    int line = 0;
    for (int top = margin; top + 2 * cellH < b.height - margin; top += 2 * cellH, ++line) {
        if (line % 4 == 3) {
            for (int x = margin; x + 3 * cellH < b.width - margin; x += 4 * cellH) {
                DrawRing(b, x + 1.5 * cellH, top + cellH, 0.8 * cellH, w);
                DrawStroke(b, x, top + 2 * cellH - w, x + 3 * cellH, top + w, w);
            }
            continue;
        }
        for (int left = margin; left + cellW < b.width - margin; left += cellW) {
            if (next() % 7 == 0) continue;  // a space
            const auto& glyph = glyphs[next() % glyphs.size()];
            const double gx = left + 0.2 * cellW, gy = top + 0.15 * cellH;
            const double sx = 0.3 * cellW, sy = 0.23 * cellH;
            for (const GlyphStroke& s : glyph)
                DrawStroke(b, gx + (s.from % 3) * sx, gy + (s.from / 3) * sy, gx + (s.to % 3) * sx, gy + (s.to / 3) * sy,
                           w);
        }
        DrawStroke(b, margin, top + 1.5 * cellH, b.width - margin, top + 1.5 * cellH, w);
    }
}

// The first `rows` rows (all when negative) as the bytes of "Scan0.TMP".
inline std::vector<uint8_t> ScanBytes(const Bitmap& b, int rows = -1) {
    const int n = rows < 0 ? b.height : std::min(rows, b.height);
    return std::vector<uint8_t>(b.bits.begin(), b.bits.begin() + static_cast<std::ptrdiff_t>(n) * b.RowBytes());
}

// The picture as a binary PBM (P4): the same rows, a set bit black.
inline void WritePbm(const Bitmap& b, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P4\n" << b.width << " " << b.height << "\n";
    out.write(reinterpret_cast<const char*>(b.bits.data()), static_cast<std::streamsize>(b.bits.size()));
}

// The 13-byte records of a headerless vector file (none when it is missing).
inline std::vector<TVectorRecord> ReadVectorRecords(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<char> bytes(in ? static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)) : 0);
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));  // header-only: the benchmarks use it too
    std::vector<TVectorRecord> records(bytes.size() / sizeof(TVectorRecord));
    if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(TVectorRecord));
    return records;
}

}  // namespace zevo::test
