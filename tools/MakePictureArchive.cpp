// Build step: packs picture files into one of the program's picture archives.
//
//   MakePictureArchive <target.DAT> [<picture> ...]
//
// Each picture becomes one entry, named by its file name in upper case (at most 39
// characters). A ".pic" file is a picture in readable text form and is stored as the
// BMP or GIF it describes, under its name without ".pic"; any other file is stored
// whole. Entries are sorted by name; a closing entry named "~end" (lower case, so never
// matched by an asked name) holds the length of the data area.
//
// Text pictures:
//   # comment
//   format BMP|GIF
//   size <width> <height>
//   scale <n>                      (optional: every pixel becomes n x n pixels)
//   colour <character> <red> <green> <blue>
//   pixels
//   <height lines of width characters, each a colour's character>
// BMPs are written with 8 bits per pixel and the colours as palette, GIFs with giflib.
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxName = 39;

struct Picture {
    std::string name;  // entry name
    std::vector<uint8_t> bytes;
};

struct Colour {
    uint8_t red = 0, green = 0, blue = 0;
};

bool Fail(const std::string& where, const std::string& what) {
    std::cerr << where << ": " << what << "\n";
    return false;
}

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
    const uint32_t stride = (static_cast<uint32_t>(width) + 3) & ~3u;
    const uint32_t offset = 14 + 40 + 4 * 256;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, offset + stride * static_cast<uint32_t>(height));
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, 8);
    Put32(out, 0);
    Put32(out, stride * static_cast<uint32_t>(height));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 256);
    Put32(out, 0);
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

int AppendBytes(GifFileType* gif, const GifByteType* data, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + count);
    return count;
}

bool WriteGif(int width, int height, const std::vector<Colour>& palette, const std::vector<uint8_t>& indices,
              std::vector<uint8_t>& out, const std::string& where) {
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
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(indices.data()) + static_cast<size_t>(y) * width, width) ==
             GIF_OK;
    if (gif && EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    if (map) GifFreeMapObject(map);
    return ok || Fail(where, "GIF could not be written");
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
        if (!line.empty() && line.back() == '\r') line.pop_back();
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
        if (key == "format") {
            words >> format;
            if (format != "BMP" && format != "GIF") return Fail(where, "format must be BMP or GIF");
        } else if (key == "size") {
            if (!(words >> width >> height) || width < 1 || height < 1 || width > 4096 || height > 4096)
                return Fail(where, "bad size");
        } else if (key == "scale") {
            if (!(words >> scale) || scale < 1 || scale > 16) return Fail(where, "bad scale");
        } else if (key == "colour") {
            std::string symbol;
            int r = -1, g = -1, b = -1;
            if (!(words >> symbol >> r >> g >> b) || symbol.size() != 1 || r < 0 || r > 255 || g < 0 || g > 255 ||
                b < 0 || b > 255)
                return Fail(where, "bad colour");
            if (index.count(symbol[0]) || palette.size() == 256) return Fail(where, "repeated or too many colours");
            index[symbol[0]] = static_cast<uint8_t>(palette.size());
            palette.push_back(Colour{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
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

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool ReadPicture(const std::string& path, Picture& picture) {
    std::string file = std::filesystem::path(path).filename().string();
    const bool text = file.size() > 4 && file.substr(file.size() - 4) == ".pic";
    if (text) file.resize(file.size() - 4);
    picture.name = Upper(file);
    if (picture.name.empty() || picture.name.size() > kMaxName)
        return Fail(path, "entry name must have 1 to 39 characters");
    if (text) return ReadTextPicture(path, picture.bytes);
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(path, "cannot be read");
    picture.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

void PutEntry(std::vector<uint8_t>& out, const std::string& name, uint32_t offset) {
    out.push_back(static_cast<uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    out.resize(out.size() + (kMaxName - name.size()), 0);
    Put32(out, offset);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: MakePictureArchive <target.DAT> [<picture> ...]\n";
        return 2;
    }
    std::vector<Picture> pictures;
    for (int i = 2; i < argc; ++i) {
        Picture picture;
        if (!ReadPicture(argv[i], picture)) return 1;
        pictures.push_back(std::move(picture));
    }
    std::sort(pictures.begin(), pictures.end(), [](const Picture& a, const Picture& b) { return a.name < b.name; });
    for (size_t i = 1; i < pictures.size(); ++i)
        if (pictures[i].name == pictures[i - 1].name) {
            std::cerr << pictures[i].name << ": two pictures of this name\n";
            return 1;
        }

    std::vector<uint8_t> out = {'Z', 'E', 'V', 'O', 'P', 'I', 'C'};
    Put32(out, static_cast<uint32_t>(pictures.size() + 1));
    uint64_t offset = 0;
    for (const Picture& p : pictures) {
        PutEntry(out, p.name, static_cast<uint32_t>(offset));
        offset += p.bytes.size();
    }
    if (offset > 0x7FFFFFFF) {
        std::cerr << "pictures too large for one archive\n";
        return 1;
    }
    PutEntry(out, "~end", static_cast<uint32_t>(offset));
    for (const Picture& p : pictures) out.insert(out.end(), p.bytes.begin(), p.bytes.end());

    const std::string target = argv[1];
    const std::string temporary = target + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
        if (!file) {
            std::cerr << temporary << ": cannot be written\n";
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::cerr << target << ": " << ec.message() << "\n";
        return 1;
    }
    return 0;
}
