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
#include "TextPicture.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace zevo::tools;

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
