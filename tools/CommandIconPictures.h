// Build tools: the drawn pictures of the command icons that no text picture holds.
//
// Each is 16 x 16 on the light grey RGB (192, 192, 192) that the icon panel replaces by its
// own colour: a rounded tile in the colour of the command's family (the range of its code)
// with a darker rim and up to three letters in a 3 x 5 pixel font, white on dark tiles and
// black on light ones. The German set shows characters of the icon's name (IconLabel); a
// name that ends in a number (such as "Relief1710") shows its first letter and the
// number's last two digits. Another language's set takes its letters from a list
// (ReadIconLetters).
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TextPicture.h"

namespace zevo::tools {

struct IconFamily {
    int first, last;  // code range, inclusive
    Colour tile;
};

// The family colours by code range; the first range that holds the code wins.
inline const std::vector<IconFamily>& IconFamilies() {
    static const std::vector<IconFamily> families = {
        {1, 49, {70, 110, 180}},      // general functions and sign jobs
        {50, 89, {220, 130, 30}},     // editing the active objects
        {90, 399, {40, 140, 60}},     // constructions
        {400, 699, {200, 110, 20}},   // selection, clipboard and 2D editing
        {700, 899, {190, 45, 45}},    // machining
        {900, 1099, {140, 85, 40}},   // tools and paths
        {1100, 1299, {0, 130, 130}},  // view
        {1300, 1599, {125, 60, 165}}, // text and signs
        {1600, 1699, {95, 95, 95}},   // guide lines
        {1700, 1999, {165, 115, 55}}, // relief and photo engraving
        {2000, 2999, {140, 40, 40}},  // clearing
        {3000, 3299, {40, 75, 190}},  // files, exchange and machines
        {3300, 3599, {110, 120, 25}}, // relief files, output and holding tabs
        {6000, 7999, {0, 105, 145}},  // navigators and the program menu
        {8000, 8999, {160, 40, 125}}, // scans, projections and fonts
        {9900, 9999, {30, 50, 120}},  // workspaces
    };
    return families;
}

// Rows of the 3 x 5 font, three bits each (bit 2 the left column).
inline const uint8_t* GlyphRows(char c) {
    static const uint8_t kLetters[26][5] = {
        {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6}, {3, 4, 4, 4, 3}, {6, 5, 5, 5, 6}, {7, 4, 6, 4, 7}, {7, 4, 6, 4, 4},
        {3, 4, 5, 5, 3}, {5, 5, 7, 5, 5}, {7, 2, 2, 2, 7}, {1, 1, 1, 5, 2}, {5, 5, 6, 5, 5}, {4, 4, 4, 4, 7},
        {5, 7, 7, 5, 5}, {6, 5, 5, 5, 5}, {2, 5, 5, 5, 2}, {6, 5, 6, 4, 4}, {2, 5, 5, 6, 3}, {6, 5, 6, 5, 5},
        {3, 4, 2, 1, 6}, {7, 2, 2, 2, 2}, {5, 5, 5, 5, 7}, {5, 5, 5, 5, 2}, {5, 5, 7, 7, 5}, {5, 5, 2, 5, 5},
        {5, 5, 2, 2, 2}, {7, 1, 2, 4, 7},
    };
    static const uint8_t kDigits[10][5] = {
        {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {6, 1, 2, 4, 7}, {6, 1, 2, 1, 6}, {5, 5, 7, 1, 1},
        {7, 4, 6, 1, 6}, {3, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 6},
    };
    const unsigned char u = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
    if (u >= 'A' && u <= 'Z') return kLetters[u - 'A'];
    if (u >= '0' && u <= '9') return kDigits[u - '0'];
    return nullptr;
}

// The characters a picture shows for its name.
inline std::string IconLabel(const std::string& name) {
    // A name that ends in a number (such as "Relief1710" or "GERAD15"): the first letter
    // and the number's last two digits.
    size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[name.size() - 1 - digits]))) ++digits;
    std::string label;
    if (digits > 0 && digits < name.size()) {
        for (char c : name)
            if (std::isalpha(static_cast<unsigned char>(c))) {
                label += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                break;
            }
        label += name.substr(name.size() - std::min<size_t>(digits, 2));
        return label;
    }
    for (char c : name)
        if (GlyphRows(c) && label.size() < 3) label += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return label;
}

// True when the letters can stand on a picture: one to three characters of the font.
inline bool DrawableLetters(const std::string& letters) {
    if (letters.empty() || letters.size() > 3) return false;
    return std::all_of(letters.begin(), letters.end(), [](char c) { return GlyphRows(c) != nullptr; });
}

// Hands each line of a picture list ("<NAME> <FIELD>" lines, '#' remarks, empty lines
// skipped) in its order to take(where, name, field), `where` naming the file and line;
// false (told on stderr) when the file cannot be read, a line is not of that form
// (`form` names it) or take gives false.
template <class Take>
bool ReadPictureList(const std::string& path, const char* form, Take take) {
    std::ifstream in(path);
    if (!in) return Fail(path, "cannot be read");
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, field, rest;
        fields >> name >> field >> rest;
        const std::string where = path + " line " + std::to_string(number);
        if (name.empty() || field.empty() || !rest.empty()) return Fail(where, std::string("is not \"") + form + "\"");
        if (!take(where, name, field)) return false;
    }
    return true;
}

// Reads a letters list ("<NAME> <LETTERS>") into letters by upper-case name; false (told on
// stderr) for a line that is not of that form, letters the font cannot draw, or a name
// listed twice.
inline bool ReadIconLetters(const std::string& path, std::map<std::string, std::string>& letters) {
    return ReadPictureList(path, "<NAME> <LETTERS>",
                           [&](const std::string& where, const std::string& name, const std::string& label) {
                               if (!DrawableLetters(label))
                                   return Fail(where, "letters are one to three of A-Z and 0-9");
                               if (!letters.emplace(Upper(name), label).second)
                                   return Fail(where, "names a picture listed before");
                               return true;
                           });
}

// The 16 x 16 picture of a command icon with the letters as an 8-bit BMP.
inline std::vector<uint8_t> DrawCommandIconPicture(const std::string& label, int code) {
    Colour tile{128, 128, 128};
    const int absolute = code < 0 ? -code : code;
    for (const IconFamily& f : IconFamilies())
        if (absolute >= f.first && absolute <= f.last) {
            tile = f.tile;
            break;
        }
    const Colour rim{static_cast<uint8_t>(tile.red * 2 / 3), static_cast<uint8_t>(tile.green * 2 / 3),
                     static_cast<uint8_t>(tile.blue * 2 / 3)};
    const bool dark = tile.red * 3 + tile.green * 6 + tile.blue < 1400;
    const Colour ink = dark ? Colour{255, 255, 255} : Colour{0, 0, 0};
    const std::vector<Colour> palette = {{192, 192, 192}, rim, tile, ink};
    constexpr int kSize = 16;
    std::vector<uint8_t> pixels(kSize * kSize, 0);
    auto set = [&](int x, int y, uint8_t index) { pixels[static_cast<size_t>(y * kSize + x)] = index; };
    // The tile from (1, 1) to (14, 14) with its corners cut, its rim one pixel wide.
    for (int y = 1; y <= 14; ++y)
        for (int x = 1; x <= 14; ++x) {
            const bool corner = (x == 1 || x == 14) && (y == 1 || y == 14);
            if (corner) continue;
            const bool edge = x == 1 || x == 14 || y == 1 || y == 14;
            set(x, y, edge ? 1 : 2);
        }
    const int width = static_cast<int>(label.size()) * 4 - 1;
    const int left = (kSize - width) / 2, top = 5;
    for (size_t i = 0; i < label.size(); ++i) {
        const uint8_t* rows = GlyphRows(label[i]);
        if (!rows) continue;
        for (int r = 0; r < 5; ++r)
            for (int b = 0; b < 3; ++b)
                if (rows[r] & (4 >> b)) set(left + static_cast<int>(i) * 4 + b, top + r, 3);
    }
    return WriteBmp(kSize, kSize, palette, pixels);
}

}  // namespace zevo::tools
