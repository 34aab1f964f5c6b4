/*
 * Translates bytes and whole texts between the two code pages through a pair of 256-entry tables
 * built at compile time, and cuts texts to the length a caller allows. The DOS-to-Windows routines
 * that obey ConvertDosText all end in ConvertDosCharToAnsi, the one place that reads the switch;
 * typed keys and the in-place routines for text lists bypass it. A conversion replaces each byte
 * by one byte, so lengths stay the same.
 */
#include "core/CodePage.h"

#include <algorithm>
#include <array>

namespace zevo {

uint8_t ConvertDosText = 1;

namespace {

struct CharPair {
    uint8_t dos, windows;
};

// The characters of the DOS code page (as code page 850) the program uses, and their
// Windows code-page twins: u-, a-, A-umlaut, o-, O-, U-umlaut, sharp s, pilcrow,
// plus-minus, degree, superscript two.
constexpr CharPair kPairs[] = {{0x81, 0xFC}, {0x84, 0xE4}, {0x8E, 0xC4}, {0x94, 0xF6}, {0x99, 0xD6}, {0x9A, 0xDC},
                               {0xE1, 0xDF}, {0xE3, 0xB6}, {0xF1, 0xB1}, {0xF8, 0xB0}, {0xFD, 0xB2}};

struct Tables {
    std::array<uint8_t, 256> dosToWindows{};
    std::array<uint8_t, 256> windowsToDos{};
};

constexpr Tables MakeTables() {
    Tables t;
    for (int i = 0; i < 256; ++i) {
        t.dosToWindows[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        t.windowsToDos[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    }
    // The pairs must follow the identity fill, which would otherwise overwrite them. Afterwards
    // 0x81 gives 0xFC and 0xFC gives 0x81 back, while 0x41 stays 0x41 both ways.
    for (const CharPair& p : kPairs) {
        t.dosToWindows[p.dos] = p.windows;
        t.windowsToDos[p.windows] = p.dos;
    }
    return t;
}

constexpr Tables kTables = MakeTables();

std::string UpToZeroWithin(const std::string& text, size_t maximum) {
    if (maximum == 0) return std::string();
    // One place is kept for the ending zero: "ABCDE" with maximum 4 gives "ABC". The test for 0
    // above keeps maximum - 1 from wrapping round to a huge size_t.
    size_t n = std::min(text.size(), maximum - 1);
    const size_t zero = text.find('\0');
    if (zero != std::string::npos && zero < n) n = zero;
    return text.substr(0, n);
}

}  // namespace

uint8_t DosToWindowsChar(uint8_t c) { return kTables.dosToWindows[c]; }

void ConvertDosStringToAnsiInPlace(std::string& text) {
    struct Pair {
        uint8_t dos, ansi;
    };
    static constexpr Pair kPairs[] = {{129, 252}, {132, 228}, {142, 196}, {148, 246}, {153, 214}, {154, 220},
                                      {225, 223}, {227, 182}, {241, 177}, {248, 176}, {253, 178}};
    for (char& c : text) {
        // No Windows code in the list is also one of its DOS codes, so a second pass over a
        // converted text changes nothing.
        const auto b = static_cast<uint8_t>(c);
        for (const Pair& p : kPairs)
            if (p.dos == b) {
                c = static_cast<char>(p.ansi);
                break;
            }
    }
}


void ConvertDosStringFromAnsiInPlace(std::string& text) {
    for (char& c : text) c = static_cast<char>(kTables.windowsToDos[static_cast<uint8_t>(c)]);
}

uint8_t WindowsToDosChar(uint8_t c) { return kTables.windowsToDos[c]; }

uint8_t ConvertAnsiCharToDos(uint8_t c) { return WindowsToDosChar(c); }

void ConvertDosCharToAnsi(uint8_t& c) {
    if (ConvertDosText) c = DosToWindowsChar(c);
}

void ConvertDosCharToAnsi(char& c) {
    uint8_t u = static_cast<uint8_t>(c);
    ConvertDosCharToAnsi(u);
    c = static_cast<char>(u);
}

void ConvertDosTextToAnsi(std::string& text) {
    for (char& c : text) ConvertDosCharToAnsi(c);
}

std::string DosTextToAnsi(const std::string& text) {
    std::string copy = text;
    ConvertDosTextToAnsi(copy);
    return copy;
}

std::string DosStringToPChar(std::string& text, size_t maximum) {
    // The whole text is converted, even behind a zero byte or beyond the maximum; only the
    // returned copy is cut.
    ConvertDosTextToAnsi(text);
    return UpToZeroWithin(text, maximum);
}

std::string ShortStringToPChar(const std::string& text, size_t maximum) { return UpToZeroWithin(text, maximum); }

void PCharToShortString(const char* text, std::string& out) {
    out.clear();
    if (!text) return;
    for (size_t i = 0; i < 255 && text[i] != '\0'; ++i) out += text[i];
}

void ResetCodePage() { ConvertDosText = 1; }

}  // namespace zevo
