// Build tool: the preview pictures of the shape library's combined numbers 1 to 59,
// "FUP001.GIF" ... "FUP059.GIF", drawn from the library's own records: the body shapes by
// their outlines (body shape 1 as its circle), the outline and line shapes by their
// contours and strokes, combined numbers 58 and 59 (no records) as empty pictures. Each
// picture is 64 x 64 pixels, dark lines on white, the shape fitted into the picture.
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
constexpr int kMargin = 6;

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

void DrawLine(std::vector<uint8_t>& pixels, double x0, double y0, double x1, double y1) {
    const int steps = std::max(1, static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)) * 2)));
    for (int k = 0; k <= steps; ++k) {
        const double t = static_cast<double>(k) / steps;
        const int x = static_cast<int>(std::lround(x0 + t * (x1 - x0)));
        const int y = static_cast<int>(std::lround(y0 + t * (y1 - y0)));
        for (int dy = 0; dy <= 1; ++dy)
            for (int dx = 0; dx <= 1; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px >= 0 && px < kSide && py >= 0 && py < kSide) pixels[static_cast<size_t>(py) * kSide + px] = 1;
            }
    }
}

std::vector<uint8_t> Render(const std::vector<TVectorRecord>& records) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide, 0);
    double reach = 0;
    for (const TVectorRecord& r : records) reach = std::max({reach, std::fabs(static_cast<double>(r.X)), std::fabs(static_cast<double>(r.Y))});
    if (!(reach > 0)) reach = 1;
    const double scale = (kSide / 2.0 - kMargin) / reach;
    auto px = [&](float x) { return kSide / 2.0 + x * scale; };
    auto py = [&](float y) { return kSide / 2.0 - y * scale; };
    for (size_t i = 0; i < records.size(); ++i) {
        const TVectorRecord& r = records[i];
        if (r.Op != 10 || i == 0) continue;
        const TVectorRecord& p = records[i - 1];
        DrawLine(pixels, px(p.X), py(p.Y), px(r.X), py(r.Y));
    }
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: zevo_make_shape_previews <output folder>\n";
        return 2;
    }
    const std::vector<tools::Colour> palette = {{255, 255, 255}, {32, 32, 96}};
    for (int n = 1; n <= kCombinedShapes; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "FUP%03d.GIF", n);
        const std::string path = std::string(argv[1]) + "/" + name;
        std::vector<uint8_t> gif;
        if (!tools::WriteGif(kSide, kSide, palette, Render(ShapeRecords(n)), gif, path)) return 1;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(gif.data()), static_cast<std::streamsize>(gif.size()));
        if (!out) {
            std::cerr << path << ": could not be written\n";
            return 1;
        }
    }
    return 0;
}
