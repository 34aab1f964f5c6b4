// Build step: turns text pictures into the BMP files of a bitmap folder (the named
// button and toolbar pictures beside the executable).
//
//   MakeBitmapFolder <target folder> [<picture>.BMP.pic ...]
//
// Each "<NAME>.BMP.pic" becomes "<target folder>/<NAME>.BMP", an 8-bit BMP with the
// picture's colours as palette. The text format is the one of the picture archives'
// text pictures (tools/MakePictureArchive.cpp), with BMP as the only format:
//   # comment
//   format BMP
//   size <width> <height>
//   colour <character> <red> <green> <blue>
//   pixels
//   <height lines of width characters, each a colour's character>
// Two pictures whose names differ only in case would be one picture for the program,
// which looks names up without regard to case: the tool refuses them. The folder is the
// tool's alone: BMP files in it that no source names any more are removed.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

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

// An 8-bit BMP: 1078-byte head (file header, bitmap header, 256 colours), then the rows
// bottom row first, each padded to 4 bytes.
std::vector<uint8_t> WriteBmp(int width, int height, const std::vector<Colour>& palette,
                              const std::vector<uint8_t>& indices) {
    const uint32_t stride = (static_cast<uint32_t>(width) + 3) & ~3u;
    const uint32_t offset = 14 + 40 + 4 * 256;
    std::vector<uint8_t> out = {'B', 'M'};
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

bool ReadTextPicture(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path);
    if (!in) return Fail(path, "cannot be read");
    std::string format;
    int width = 0, height = 0;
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
            if (format != "BMP") return Fail(where, "format must be BMP");
        } else if (key == "size") {
            if (!(words >> width >> height) || width < 1 || height < 1 || width > 256 || height > 256)
                return Fail(where, "bad size");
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
    std::vector<uint8_t> indices(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const char symbol = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            const auto it = index.find(symbol);
            if (it == index.end()) return Fail(path, std::string("no colour for '") + symbol + "'");
            indices[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = it->second;
        }
    out = WriteBmp(width, height, palette, indices);
    return true;
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: MakeBitmapFolder <target folder> [<picture>.BMP.pic ...]\n";
        return 2;
    }
    const std::filesystem::path target = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(target, ec);
    if (ec) {
        std::cerr << target.string() << ": " << ec.message() << "\n";
        return 1;
    }
    std::set<std::string> names;
    for (int i = 2; i < argc; ++i) {
        const std::string path = argv[i];
        std::string file = std::filesystem::path(path).filename().string();
        const std::string suffix = ".BMP.pic";
        if (file.size() <= suffix.size() || file.substr(file.size() - suffix.size()) != suffix) {
            std::cerr << path << ": a picture's file name ends in .BMP.pic\n";
            return 1;
        }
        file.resize(file.size() - 4);  // "<NAME>.BMP"
        if (!names.insert(Upper(file)).second) {
            std::cerr << path << ": another picture has this name in other case\n";
            return 1;
        }
        std::vector<uint8_t> bytes;
        if (!ReadTextPicture(path, bytes)) return 1;
        const std::filesystem::path out = target / file;
        const std::filesystem::path temporary = target / (file + ".tmp");
        {
            std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
            stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!stream) {
                std::cerr << temporary.string() << ": cannot be written\n";
                return 1;
            }
        }
        std::filesystem::rename(temporary, out, ec);
        if (ec) {
            std::cerr << out.string() << ": " << ec.message() << "\n";
            return 1;
        }
    }
    // Pictures of sources that were removed or renamed would still be found by name.
    for (const auto& entry : std::filesystem::directory_iterator(target, ec)) {
        const std::string file = entry.path().filename().string();
        if (file.size() > 4 && Upper(file.substr(file.size() - 4)) == ".BMP" && !names.count(Upper(file)))
            std::filesystem::remove(entry.path(), ec);
    }
    return 0;
}
