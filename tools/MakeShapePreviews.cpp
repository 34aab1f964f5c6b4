// Build tool: the preview pictures of the shape library's combined numbers 1 to 59,
// "FUP001.GIF" ... "FUP059.GIF", drawn from the library's own records: the body shapes by
// their outlines (body shape 1 as its circle), the outline and line shapes by their
// contours and strokes, combined numbers 58 and 59 (no records) as empty pictures. Each
// picture is 64 x 64 pixels, dark lines on white, the shape fitted into the picture.
//
// Also the pictures of the pattern fill's chooser, "Fu001.GIF" ... "Fu066.GIF", 96 x 96:
// patterns 1 to 8 are strands (lines, waves and raised lines across the picture), 9 the
// dot, 10 to 43 the line shapes 1 to 34, 44 to 48 the body shapes and 49 to 66 the outline
// shapes 1 to 18, each drawn as its shape preview.
//
//   zevo_make_shape_previews <output folder>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "../tools/TextPicture.h"
#include "core/VectorRecords.h"
#include "reliefpatterns/ShapeLibrary.h"

namespace {

using namespace zevo;

constexpr int kSide = 64;
constexpr int kPatternSide = 96;
constexpr int kMargin = 6;
constexpr int kPatterns = 66;
constexpr int kStrandPatterns = 8;
constexpr int kDotPattern = 9;
constexpr int kFirstLinePattern = 10, kFirstBodyPattern = 44, kFirstOutlinePattern = 49;

// The records of combined number n about (0, 0) at size 1.
std::vector<TVectorRecord> ShapeRecords(int n) {
    std::vector<TVectorRecord> records;
    int32_t count = 0;
    if (n <= kBodyShapes) {
        static constexpr int kinds[] = {1, 1, 3, 3, 2};
        const int kind = kinds[n - 1];
        if (kind != 3) {
            BuildBodyOutline(kind, 0, 0, 1.0f, 0, 0, 0, 1, records);
            return records;
        }
        const int petals = n == 3 ? 3 : 5;
        for (int i = 0; i < petals; ++i) {
            std::vector<TVectorRecord> petal;
            BuildBodyOutline(3, static_cast<float>(i * 2 * 3.14159265358979 / petals), 0.4f, 1.0f, 0, 0, 0, 1, petal);
            records.insert(records.end(), petal.begin(), petal.end());
        }
        return records;
    }
    if (n < kFirstCombinedLine) {
        BuildOutlineShape(static_cast<int16_t>(n - kBodyShapes), records, count, 0, 0, 1, 1);
    } else {
        BuildLineShape(static_cast<int16_t>(n - kFirstCombinedLine + 1), records, count, 0, 0, 1, 1);
    }
    records.resize(static_cast<size_t>(count));
    return records;
}

void DrawLine(std::vector<uint8_t>& pixels, int side, double x0, double y0, double x1, double y1) {
    const int steps = std::max(1, static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)) * 2)));
    for (int k = 0; k <= steps; ++k) {
        const double t = static_cast<double>(k) / steps;
        const int x = static_cast<int>(std::lround(x0 + t * (x1 - x0)));
        const int y = static_cast<int>(std::lround(y0 + t * (y1 - y0)));
        for (int dy = 0; dy <= 1; ++dy)
            for (int dx = 0; dx <= 1; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px >= 0 && px < side && py >= 0 && py < side) pixels[static_cast<size_t>(py) * side + px] = 1;
            }
    }
}

std::vector<uint8_t> Render(const std::vector<TVectorRecord>& records, int side) {
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side, 0);
    double reach = 0;
    for (const TVectorRecord& r : records) reach = std::max({reach, std::fabs(static_cast<double>(r.X)), std::fabs(static_cast<double>(r.Y))});
    if (!(reach > 0)) reach = 1;
    const double scale = (side / 2.0 - kMargin) / reach;
    auto px = [&](float x) { return side / 2.0 + x * scale; };
    auto py = [&](float y) { return side / 2.0 - y * scale; };
    for (size_t i = 0; i < records.size(); ++i) {
        const TVectorRecord& r = records[i];
        if (r.Op != 10 || i == 0) continue;
        const TVectorRecord& p = records[i - 1];
        DrawLine(pixels, side, px(p.X), py(p.Y), px(r.X), py(r.Y));
    }
    return pixels;
}

// A strand pattern: 1 horizontal lines, 2 vertical lines, 3 both, 4 horizontal waves,
// 5 vertical waves, 6 both, 7 horizontal raised lines (double) with vertical lines, 8
// horizontal lines with vertical raised lines.
std::vector<uint8_t> RenderStrands(int pattern) {
    constexpr int side = kPatternSide;
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side, 0);
    const bool waves = pattern >= 4 && pattern <= 6;
    const bool across = pattern == 1 || pattern == 3 || pattern == 4 || pattern >= 6;
    const bool down = pattern == 2 || pattern == 3 || pattern >= 5;
    for (int k = 1; k <= 5; ++k) {
        const double at = k * side / 6.0;
        for (int step = 0; step < side; step += 2) {
            const double bend0 = waves ? 5 * std::sin(step * 0.2) : 0;
            const double bend1 = waves ? 5 * std::sin((step + 2) * 0.2) : 0;
            if (across) {
                DrawLine(pixels, side, step, at + bend0, step + 2, at + bend1);
                if (pattern == 7) DrawLine(pixels, side, step, at + 4, step + 2, at + 4);
            }
            if (down) {
                DrawLine(pixels, side, at + bend0, step, at + bend1, step + 2);
                if (pattern == 8) DrawLine(pixels, side, at + 4, step, at + 4, step + 2);
            }
        }
    }
    return pixels;
}

// The chooser picture of a pattern (1 ... 66).
std::vector<uint8_t> RenderPattern(int pattern) {
    if (pattern <= kStrandPatterns) return RenderStrands(pattern);
    if (pattern == kDotPattern) {
        std::vector<uint8_t> pixels(static_cast<size_t>(kPatternSide) * kPatternSide, 0);
        for (int y = 0; y < kPatternSide; ++y)
            for (int x = 0; x < kPatternSide; ++x)
                if (std::hypot(x + 0.5 - kPatternSide / 2.0, y + 0.5 - kPatternSide / 2.0) <= 8)
                    pixels[static_cast<size_t>(y) * kPatternSide + x] = 1;
        return pixels;
    }
    int combined = 0;
    if (pattern < kFirstBodyPattern) combined = kFirstCombinedLine + pattern - kFirstLinePattern;
    else if (pattern < kFirstOutlinePattern) combined = 1 + pattern - kFirstBodyPattern;
    else combined = kBodyShapes + 1 + pattern - kFirstOutlinePattern;
    return Render(ShapeRecords(combined), kPatternSide);
}

bool WritePicture(const std::string& folder, const char* name, int side, const std::vector<uint8_t>& pixels) {
    static const std::vector<tools::Colour> palette = {{255, 255, 255}, {32, 32, 96}};
    const std::string path = folder + "/" + name;
    std::vector<uint8_t> gif;
    if (!tools::WriteGif(side, side, palette, pixels, gif, path)) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(gif.data()), static_cast<std::streamsize>(gif.size()));
    if (!out) {
        std::cerr << path << ": could not be written\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: zevo_make_shape_previews <output folder>\n";
        return 2;
    }
    for (int n = 1; n <= kCombinedShapes; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "FUP%03d.GIF", n);
        if (!WritePicture(argv[1], name, kSide, Render(ShapeRecords(n), kSide))) return 1;
    }
    for (int n = 1; n <= kPatterns; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "Fu%03d.GIF", n);
        if (!WritePicture(argv[1], name, kPatternSide, RenderPattern(n))) return 1;
    }
    return 0;
}
