// Build tools: text pictures. A ".pic" file describes a small picture as rows of
// symbols with a colour per symbol; it becomes an 8-bit BMP or a GIF.
#pragma once

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DosText.h"

namespace zevo::tools {

// Turns a picture described in text lines into the bytes of a BMP or GIF file. The reader collects
// the header lines, then the pixel rows, replaces each symbol by its palette index and hands the
// finished index array to one of the two encoders. Palette and symbol map grow together, so an
// index is the position of its colour line, counted from 0. A bad line is reported through Fail
// with path and line number and ends the reading with false.
struct Colour {
    uint8_t red = 0, green = 0, blue = 0;
};

// Low byte first whatever the host's byte order: 0x1234 is stored as 34 12. Bits above the lower
// 16 are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// An 8-bit BMP, bottom row first, rows padded to 4 bytes.
std::vector<uint8_t> WriteBmp(int width, int height, const std::vector<Colour>& palette,
                              const std::vector<uint8_t>& indices) {
    // Rounds the width up to a multiple of 4: width 5 gives (5 + 3) & ~3 = 8, so three zero bytes
    // follow each row.
    const uint32_t stride = (static_cast<uint32_t>(width) + 3) & ~3u;
    // File header, info header and 256 palette entries of 4 bytes put the pixels at byte 1078.
    // This holds only because the palette is written in full, however few colours there are.
    const uint32_t offset = 14 + 40 + 4 * 256;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, offset + stride * static_cast<uint32_t>(height));
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    // A positive height declares bottom-up rows, which the row loop below must match or the
    // picture stands on its head.
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, 8);
    Put32(out, 0);
    Put32(out, stride * static_cast<uint32_t>(height));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 256);
    Put32(out, 0);
    // Entries past the given colours become black. BMP stores blue first and a zero byte last.
    for (size_t i = 0; i < 256; ++i) {
        const Colour c = i < palette.size() ? palette[i] : Colour{};
        out.insert(out.end(), {c.blue, c.green, c.red, 0});
    }
    for (int y = height - 1; y >= 0; --y) {
        const auto* row = indices.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        out.insert(out.end(), row, row + width);
        out.resize(out.size() + (stride - static_cast<uint32_t>(width)), 0);
    }
    return out;
}

// Output callback for giflib: UserData is the vector given to EGifOpen. Returning a number other
// than count would be taken as a write error.
int AppendBytes(GifFileType* gif, const GifByteType* data, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + count);
    return count;
}

bool WriteGif(int width, int height, const std::vector<Colour>& palette, const std::vector<uint8_t>& indices,
              std::vector<uint8_t>& out, const std::string& where) {
    // GIF colour tables have a power of two as size, so 5 colours give a table of 8 with the last
    // three black. One colour still gets a table of 2.
    int size = 2;
    while (size < static_cast<int>(palette.size())) size *= 2;
    std::vector<GifColorType> colours(static_cast<size_t>(size), GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size(); ++i)
        colours[i] = GifColorType{palette[i].red, palette[i].green, palette[i].blue};
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    int error = 0;
    GifFileType* gif = map ? EGifOpen(&out, AppendBytes, &error) : nullptr;
    bool ok = gif && EGifPutScreenDesc(gif, width, height, map->BitsPerPixel, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    // Rows go top first, unlike in the BMP. The cast is needed because EGifPutLine takes a
    // non-const pointer.
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(indices.data()) + static_cast<size_t>(y) * width, width) ==
             GIF_OK;
    // Closing comes even after a failed step, to release the handle. It also writes the end of the
    // file, so its failure fails the picture.
    if (gif && EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    // giflib keeps its own copy of the map for the screen, so this one must be freed here.
    if (map) GifFreeMapObject(map);
    return ok || Fail(where, "GIF could not be written");
}

// Reads the "format", "size" and "colour" lines that text and vector pictures share.
// False when key is none of them; otherwise true, with ok false after a bad line (reported).
bool ReadPictureHeaderLine(const std::string& key, std::istringstream& words, const std::string& where,
                           std::string& format, int& width, int& height, std::map<char, uint8_t>& index,
                           std::vector<Colour>& palette, bool& ok) {
    ok = true;
    if (key == "format") {
        words >> format;
        if (format != "BMP" && format != "GIF") ok = Fail(where, "format must be BMP or GIF");
    } else if (key == "size") {
        if (!(words >> width >> height) || width < 1 || height < 1 || width > 4096 || height > 4096)
            ok = Fail(where, "bad size");
    } else if (key == "colour") {
        std::string symbol;
        // Read as int so that 300 is caught by the range check instead of wrapping, and so that
        // digits are read as a number, not as a character.
        int r = -1, g = -1, b = -1;
        if (!(words >> symbol >> r >> g >> b) || symbol.size() != 1 || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 ||
            b > 255)
            ok = Fail(where, "bad colour");
        else if (index.count(symbol[0]) || palette.size() == 256)
            ok = Fail(where, "repeated or too many colours");
        else {
            // Taken before the push, so it equals the new colour's position. The limit of 256
            // colours keeps it within a byte.
            index[symbol[0]] = static_cast<uint8_t>(palette.size());
            palette.push_back(Colour{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
        }
    } else {
        return false;
    }
    return true;
}

// Reads a text picture and encodes it.
bool ReadTextPicture(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path);
    if (!in) return Fail(path, "cannot be read");
    std::string format;
    int width = 0, height = 0, scale = 1;
    std::map<char, uint8_t> index;
    std::vector<Colour> palette;
    std::vector<std::string> rows;
    bool inPixels = false;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = path + ":" + std::to_string(number);
        // A carriage return left from a Windows line end would otherwise count towards the row's
        // width.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Tested before blank and comment lines are skipped, so '#' and space can serve as
        // symbols. Everything after "pixels" is a row, so size and colours must come before it,
        // and a blank line at the end is an error.
        if (inPixels) {
            if (static_cast<int>(line.size()) != width)
                return Fail(where, "row is not " + std::to_string(width) + " wide");
            rows.push_back(line);
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string key;
        words >> key;
        bool ok = true;
        if (ReadPictureHeaderLine(key, words, where, format, width, height, index, palette, ok)) {
            if (!ok) return false;
        } else if (key == "scale") {
            if (!(words >> scale) || scale < 1 || scale > 16) return Fail(where, "bad scale");
        } else if (key == "pixels") {
            inPixels = true;
        } else {
            return Fail(where, "unknown line");
        }
    }
    if (format.empty() || width == 0 || !inPixels) return Fail(path, "format, size and pixels are needed");
    if (static_cast<int>(rows.size()) != height) return Fail(path, "expected " + std::to_string(height) + " rows");
    const int w = width * scale, h = height * scale;
    std::vector<uint8_t> indices(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer division repeats each symbol: with scale 3, x = 6, 7 and 8 all read column
            // 2.
            const char symbol = rows[static_cast<size_t>(y / scale)][static_cast<size_t>(x / scale)];
            const auto it = index.find(symbol);
            if (it == index.end()) return Fail(path, std::string("no colour for '") + symbol + "'");
            indices[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = it->second;
        }
    if (format == "BMP") {
        out = WriteBmp(w, h, palette, indices);
        return true;
    }
    return WriteGif(w, h, palette, indices, out, path);
}

// Changes only a to z, independent of the locale; other bytes, such as accented letters of the DOS
// code page, stay as they are.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace zevo::tools
