// Build step: turns text pictures into the BMP files of a bitmap folder (the named
// button and toolbar pictures beside the executable).
//
//   MakeBitmapFolder <target folder> [--command-icons own|library [--letters <list>]]
//                    [<picture>.BMP.pic|.BMP.vec ...]
//
// Each "<NAME>.BMP.pic" becomes "<target folder>/<NAME>.BMP", an 8-bit BMP with the
// picture's colours as palette; a "<NAME>.BMP.vec" is a drawn picture
// (tools/VectorPicture.h) that becomes the BMP the same way. The text format is the one of
// the picture archives' text pictures (tools/MakePictureArchive.cpp), with BMP as the only
// format:
//   # comment
//   format BMP
//   size <width> <height>
//   colour <character> <red> <green> <blue>
//   pixels
//   <height lines of width characters, each a colour's character>
// With --command-icons every icon name of the command icon table (core/CommandIcons.cpp,
// built into this tool) that belongs to the folder and that no text picture holds gets a
// drawn picture (tools/CommandIconPictures.h): "own" takes the names beginning with "_"
// (stored without it), "library" the others. The letters on a drawn picture are the
// name's own (the German set) or, with --letters, the list's (data/bitmaps/letters-en.txt,
// the English set); a name the list lacks keeps the name's own letters.
// Two pictures whose names differ only in case would be one picture for the program,
// which looks names up without regard to case: the tool refuses them. A folder with
// command icons is the tool's alone: BMP files in it that no source names any more are
// removed. Without --command-icons the pictures are written beside what the folder holds
// (the program folder's own BMP pictures).
#include "CommandIconPictures.h"
#include "TextPicture.h"
#include "VectorPicture.h"
#include "core/CommandIcons.h"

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

namespace {

bool WriteWhole(const std::filesystem::path& target, const std::string& file, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    const std::filesystem::path out = target / file;
    const std::filesystem::path temporary = target / (file + ".tmp");
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!stream) return Fail(temporary.string(), "cannot be written");
    }
    std::filesystem::rename(temporary, out, ec);
    if (ec) return Fail(out.string(), ec.message());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: MakeBitmapFolder <target folder> [--command-icons own|library [--letters <list>]] "
                     "[<picture>.BMP.pic ...]\n";
        return 2;
    }
    const std::filesystem::path target = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(target, ec);
    if (ec) {
        std::cerr << target.string() << ": " << ec.message() << "\n";
        return 1;
    }
    int first = 2;
    std::string iconKind;
    if (argc > 3 && std::string(argv[2]) == "--command-icons") {
        iconKind = argv[3];
        if (iconKind != "own" && iconKind != "library") {
            std::cerr << "--command-icons takes own or library\n";
            return 2;
        }
        first = 4;
    }
    std::map<std::string, std::string> letters;
    if (!iconKind.empty() && argc > first + 1 && std::string(argv[first]) == "--letters") {
        if (!ReadIconLetters(argv[first + 1], letters)) return 1;
        first += 2;
    }
    std::set<std::string> names;
    for (int i = first; i < argc; ++i) {
        const std::string path = argv[i];
        std::string file = std::filesystem::path(path).filename().string();
        const auto endsIn = [&](const std::string& suffix) {
            return file.size() > suffix.size() && file.substr(file.size() - suffix.size()) == suffix;
        };
        const bool drawn = endsIn(".BMP.vec");
        if (!drawn && !endsIn(".BMP.pic")) {
            std::cerr << path << ": a picture's file name ends in .BMP.pic or .BMP.vec\n";
            return 1;
        }
        file.resize(file.size() - 4);  // "<NAME>.BMP"
        if (!names.insert(Upper(file)).second) {
            std::cerr << path << ": another picture has this name in other case\n";
            return 1;
        }
        std::vector<uint8_t> bytes;
        if (!(drawn ? ReadVectorPicture(path, bytes) : ReadTextPicture(path, bytes))) return 1;
        if (!WriteWhole(target, file, bytes)) return 1;
    }
    if (!iconKind.empty()) {
        zevo::TCommandIconTable table;
        zevo::BuildCommandIconTable(table);
        std::vector<std::pair<std::string, int>> drawn;
        for (const zevo::TCommandIcon& entry : table.Entries) drawn.emplace_back(entry.IconName.str(), entry.Code);
        for (const auto& [entryName, code] : drawn) {
            std::string name = entryName;
            if (name.empty()) continue;
            const bool own = name[0] == '_';
            if (own != (iconKind == "own")) continue;
            if (own) name.erase(0, 1);
            const std::string file = name + ".BMP";
            // A text picture of the name, or an earlier entry of the same name, has it.
            if (!names.insert(Upper(file)).second) continue;
            const auto listed = letters.find(Upper(name));
            const std::string label = listed != letters.end() ? listed->second : IconLabel(name);
            if (!WriteWhole(target, file, DrawCommandIconPicture(label, code))) return 1;
        }
    }
    // Pictures of sources that were removed or renamed would still be found by name. Only
    // a button folder (one with command icons) is the tool's alone.
    if (!iconKind.empty())
        for (const auto& entry : std::filesystem::directory_iterator(target, ec)) {
            const std::string file = entry.path().filename().string();
            if (file.size() > 4 && Upper(file.substr(file.size() - 4)) == ".BMP" && !names.count(Upper(file)))
                std::filesystem::remove(entry.path(), ec);
        }
    return 0;
}
