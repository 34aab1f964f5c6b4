// Build tools: drawn pictures. A ".vec" file describes a line drawing by a few commands;
// it becomes an 8-bit BMP or a GIF like a text picture (TextPicture.h).
//
//   # comment
//   format BMP|GIF
//   size <width> <height>
//   colour <character> <red> <green> <blue>   the first colour is the background
//   pen <character> [<width>]                  colour and width (1 ... 9) of what follows
//                                              (at first the second colour, width 1)
//   line <x> <y> <x> <y> ...                   a polyline
//   dashed <x> <y> <x> <y> ...                 a polyline of dashes, 4 pixels on, 3 off
//   arrow <x> <y> <x> <y> ...                  a polyline with an arrow head at its end
//   box <x1> <y1> <x2> <y2>                    a rectangle's outline
//   fill <x1> <y1> <x2> <y2>                   a filled rectangle
//   polygon <x> <y> <x> <y> ...                a filled polygon
//   circle <x> <y> <r>                         a circle's outline
//   disc <x> <y> <r>                           a filled circle
//   arc <x> <y> <r> <from> <to>                an arc, degrees counter-clockwise from the
//                                              right, drawn from "from" to "to"
//   text <x> <y> <characters>                  letters and digits in a 3 x 5 font, each
//                                              font pixel pen-width pixels wide; x, y the
//                                              top left corner
// Coordinates are pixels, x to the right and y downwards, (0, 0) the top left pixel;
// numbers may have decimals. Nothing is clipped but the picture's edge.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CommandIconPictures.h"
#include "TextPicture.h"

namespace zevo::tools {

class VectorCanvas {
public:
    VectorCanvas(int width, int height)
        : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height) {}

    void SetPen(uint8_t colour, int width) {
        colour_ = colour;
        pen_ = width;
    }
    void Dot(double x, double y) {
        const int left = static_cast<int>(std::lround(x - (pen_ - 1) / 2.0));
        const int top = static_cast<int>(std::lround(y - (pen_ - 1) / 2.0));
        for (int dy = 0; dy < pen_; ++dy)
            for (int dx = 0; dx < pen_; ++dx) Set(left + dx, top + dy);
    }
    // A straight line; with a dash pattern only the "on" stretches, the pattern running on
    // from the line before.
    void Line(double x0, double y0, double x1, double y1, bool dashed = false) {
        const double length = std::hypot(x1 - x0, y1 - y0);
        const int steps = std::max(1, static_cast<int>(std::ceil(length * 2)));
        for (int k = 0; k <= steps; ++k) {
            const double t = static_cast<double>(k) / steps;
            if (dashed && std::fmod(dashRun_ + t * length, 7.0) >= 4.0) continue;
            Dot(x0 + t * (x1 - x0), y0 + t * (y1 - y0));
        }
        if (dashed) dashRun_ += length;
    }
    void ArrowHead(double x0, double y0, double x1, double y1) {
        const double length = std::hypot(x1 - x0, y1 - y0);
        if (length <= 0) return;
        const double ux = (x1 - x0) / length, uy = (y1 - y0) / length;
        const double size = 4.0 + 2.0 * pen_;
        const double bx = x1 - ux * size, by = y1 - uy * size;
        Polygon({x1, y1, bx - uy * size * 0.5, by + ux * size * 0.5, bx + uy * size * 0.5, by - ux * size * 0.5});
    }
    void Polygon(const std::vector<double>& xy) {
        const size_t n = xy.size() / 2;
        for (int y = 0; y < height_; ++y) {
            const double cy = y + 0.5;
            std::vector<double> crossings;
            for (size_t i = 0; i < n; ++i) {
                const double ax = xy[2 * i], ay = xy[2 * i + 1];
                const double bx = xy[2 * ((i + 1) % n)], by = xy[2 * ((i + 1) % n) + 1];
                if ((ay <= cy) != (by <= cy)) crossings.push_back(ax + (cy - ay) * (bx - ax) / (by - ay));
            }
            std::sort(crossings.begin(), crossings.end());
            for (size_t i = 0; i + 1 < crossings.size(); i += 2)
                for (int x = static_cast<int>(std::ceil(crossings[i] - 0.5)); x + 0.5 <= crossings[i + 1]; ++x)
                    Set(x, y);
        }
        for (size_t i = 0; i < n; ++i)
            Line(xy[2 * i], xy[2 * i + 1], xy[2 * ((i + 1) % n)], xy[2 * ((i + 1) % n) + 1]);
    }
    void Arc(double cx, double cy, double r, double from, double to) {
        const double sweep = to - from;
        const int steps = std::max(8, static_cast<int>(std::fabs(sweep) / 360.0 * 2 * M_PI * r / 2));
        constexpr double kDegree = M_PI / 180;
        for (int k = 0; k < steps; ++k) {
            const double a = (from + sweep * k / steps) * kDegree, b = (from + sweep * (k + 1) / steps) * kDegree;
            Line(cx + r * std::cos(a), cy - r * std::sin(a), cx + r * std::cos(b), cy - r * std::sin(b));
        }
    }
    void Disc(double cx, double cy, double r) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) Set(x, y);
    }
    void Text(double x, double y, const std::string& characters) {
        const int left = static_cast<int>(std::lround(x)), top = static_cast<int>(std::lround(y));
        for (size_t i = 0; i < characters.size(); ++i) {
            const uint8_t* rows = GlyphRows(characters[i]);
            if (!rows) continue;
            for (int r = 0; r < 5; ++r)
                for (int b = 0; b < 3; ++b)
                    if (rows[r] & (4 >> b))
                        for (int dy = 0; dy < pen_; ++dy)
                            for (int dx = 0; dx < pen_; ++dx)
                                Set(left + (static_cast<int>(i) * 4 + b) * pen_ + dx, top + r * pen_ + dy);
        }
    }
    void ResetDashes() { dashRun_ = 0; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }

private:
    void Set(int x, int y) {
        if (x >= 0 && x < width_ && y >= 0 && y < height_) pixels_[static_cast<size_t>(y) * width_ + x] = colour_;
    }

    int width_, height_;
    std::vector<uint8_t> pixels_;
    uint8_t colour_ = 0;
    int pen_ = 1;
    double dashRun_ = 0;
};

// Reads a drawn picture and encodes it.
bool ReadVectorPicture(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path);
    if (!in) return Fail(path, "cannot be read");
    std::string format;
    std::map<char, uint8_t> index;
    std::vector<Colour> palette;
    std::vector<std::string> commands;
    std::vector<int> lineNumbers;
    int width = 0, height = 0;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = path + ":" + std::to_string(number);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string key;
        words >> key;
        bool ok = true;
        if (ReadPictureHeaderLine(key, words, where, format, width, height, index, palette, ok)) {
            if (!ok) return false;
        } else {
            commands.push_back(line);
            lineNumbers.push_back(number);
        }
    }
    if (format.empty() || width == 0 || palette.empty()) return Fail(path, "format, size and a colour are needed");
    VectorCanvas canvas(width, height);
    canvas.SetPen(palette.size() > 1 ? 1 : 0, 1);
    for (size_t c = 0; c < commands.size(); ++c) {
        const std::string where = path + ":" + std::to_string(lineNumbers[c]);
        std::istringstream words(commands[c]);
        std::string key;
        words >> key;
        if (key == "pen") {
            std::string symbol;
            int penWidth = 1;
            if (!(words >> symbol) || symbol.size() != 1 || !index.count(symbol[0]))
                return Fail(where, "unknown colour");
            if (words >> penWidth) {
                if (penWidth < 1 || penWidth > 9) return Fail(where, "pen width must be 1 to 9");
            }
            canvas.SetPen(index[symbol[0]], penWidth);
            continue;
        }
        if (key == "text") {
            std::string characters;
            double x = 0, y = 0;
            if (!(words >> x >> y >> characters)) return Fail(where, "text needs x, y and characters");
            canvas.Text(x, y, characters);
            continue;
        }
        std::vector<double> v;
        for (double d; words >> d;) v.push_back(d);
        if (!words.eof()) return Fail(where, "numbers expected");
        const size_t n = v.size();
        auto needs = [&](bool ok) { return ok || Fail(where, "wrong number of values for " + key); };
        if (key == "line" || key == "dashed" || key == "arrow") {
            if (!needs(n >= 4 && n % 2 == 0)) return false;
            canvas.ResetDashes();
            for (size_t i = 2; i < n; i += 2) canvas.Line(v[i - 2], v[i - 1], v[i], v[i + 1], key == "dashed");
            if (key == "arrow") canvas.ArrowHead(v[n - 4], v[n - 3], v[n - 2], v[n - 1]);
        } else if (key == "box") {
            if (!needs(n == 4)) return false;
            for (const auto& [a, b, c2, d] : {std::array<double, 4>{v[0], v[1], v[2], v[1]},
                                              std::array<double, 4>{v[2], v[1], v[2], v[3]},
                                              std::array<double, 4>{v[2], v[3], v[0], v[3]},
                                              std::array<double, 4>{v[0], v[3], v[0], v[1]}})
                canvas.Line(a, b, c2, d);
        } else if (key == "fill") {
            if (!needs(n == 4)) return false;
            canvas.Polygon({v[0], v[1], v[2], v[1], v[2], v[3], v[0], v[3]});
        } else if (key == "polygon") {
            if (!needs(n >= 6 && n % 2 == 0)) return false;
            canvas.Polygon(v);
        } else if (key == "circle") {
            if (!needs(n == 3)) return false;
            canvas.Arc(v[0], v[1], v[2], 0, 360);
        } else if (key == "disc") {
            if (!needs(n == 3)) return false;
            canvas.Disc(v[0], v[1], v[2]);
        } else if (key == "arc") {
            if (!needs(n == 5)) return false;
            canvas.Arc(v[0], v[1], v[2], v[3], v[4]);
        } else {
            return Fail(where, "unknown line");
        }
    }
    if (format == "BMP") {
        out = WriteBmp(width, height, palette, canvas.Pixels());
        return true;
    }
    return WriteGif(width, height, palette, canvas.Pixels(), out, path);
}

}  // namespace zevo::tools
