// Build tools: the program's texts are kept as UTF-8 sources and stored in the DOS code
// page that the program uses inside.
#pragma once

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace zevo::tools {

// The non-ASCII characters the program's texts use, with their DOS code.
struct DosChar {
    char32_t unicode;
    unsigned char dos;
};
constexpr DosChar kDosChars[] = {
    {U'\u00FC', 0x81}, {U'\u00E4', 0x84}, {U'\u00C4', 0x8E}, {U'\u00F6', 0x94},
    {U'\u00D6', 0x99}, {U'\u00DC', 0x9A}, {U'\u00DF', 0xE1}, {U'\u00B6', 0xE3},
    {U'\u00B1', 0xF1}, {U'\u00B0', 0xF8}, {U'\u00B2', 0xFD},
};

bool Fail(const std::string& where, const std::string& what) {
    std::cerr << where << ": " << what << "\n";
    return false;
}

// UTF-8 to the DOS code page; false with a message for anything it cannot hold.
bool ToDos(const std::string& utf8, std::string& dos, const std::string& where) {
    dos.clear();
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t u = 0;
        size_t n = 0;
        if (c < 0x80) {
            u = c;
            n = 1;
        } else if ((c & 0xE0) == 0xC0) {
            u = c & 0x1F;
            n = 2;
        } else if ((c & 0xF0) == 0xE0) {
            u = c & 0x0F;
            n = 3;
        } else if ((c & 0xF8) == 0xF0) {
            u = c & 0x07;
            n = 4;
        } else {
            return Fail(where, "not UTF-8");
        }
        if (i + n > utf8.size()) return Fail(where, "not UTF-8");
        for (size_t k = 1; k < n; ++k) {
            unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
            if ((cc & 0xC0) != 0x80) return Fail(where, "not UTF-8");
            u = (u << 6) | (cc & 0x3F);
        }
        i += n;
        if (u < 0x20 || u == 0x7F) return Fail(where, "control character in the text");
        if (u < 0x80) {
            dos += static_cast<char>(u);
            continue;
        }
        bool found = false;
        for (const DosChar& d : kDosChars)
            if (d.unicode == u) {
                dos += static_cast<char>(d.dos);
                found = true;
            }
        if (!found) return Fail(where, "a character the DOS code page of the program lacks");
    }
    return true;
}

// Writes the bytes as "<target>.new" and puts that file in the target's place, so that a
// failed build step never leaves a cut target behind; false with a message on failure.
inline bool WriteReplacing(const std::string& target, const std::string& bytes) {
    const std::string temp = target + ".new";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!f) return Fail(temp, "cannot be written");
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) return Fail(target, "cannot be replaced");
    return true;
}

}  // namespace zevo::tools
