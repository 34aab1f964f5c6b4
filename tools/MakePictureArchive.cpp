// Build step: packs picture files into one of the program's picture archives.
//
//   MakePictureArchive <target.DAT> [<picture> ...]
//
// Each picture becomes one entry, named by its file name (UTF-8, stored in the DOS code
// page) in upper case (at most 39 characters). A ".pic" file is a picture in readable text
// form and a ".vec" file a drawn picture (tools/VectorPicture.h); each is stored as the BMP
// or GIF it describes, under its name without ".pic" or ".vec". Any other file is stored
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
#include "TextPicture.h"
#include "VectorPicture.h"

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

using namespace zevo::tools;

constexpr size_t kMaxName = 39;

struct Picture {
    std::string name;  // entry name
    std::vector<uint8_t> bytes;
};

bool ReadPicture(const std::string& path, Picture& picture) {
    std::string file = std::filesystem::path(path).filename().string();
    const std::string ending = file.size() > 4 ? file.substr(file.size() - 4) : "";
    const bool text = ending == ".pic", drawn = ending == ".vec";
    if (text || drawn) file.resize(file.size() - 4);
    std::string name;
    if (!ToDos(file, name, path)) return false;
    picture.name = Upper(name);
    if (picture.name.empty() || picture.name.size() > kMaxName)
        return Fail(path, "entry name must have 1 to 39 characters");
    if (text) return ReadTextPicture(path, picture.bytes);
    if (drawn) return ReadVectorPicture(path, picture.bytes);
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
