// Build step: turns a readable message list into the program's message file.
//
//   MakeMessageFile <source.txt> <target>
//
// The source is UTF-8, one message per line: the number, a TAB and the text. Empty
// lines and lines beginning with '#' are skipped. The target holds fixed records of
// 42 bytes: the text in the DOS code page filled with blanks to 40 characters, then
// CR LF; message n is record n, numbers without a text are blank records. A text
// longer than 39 characters, a character the DOS code page lacks, a bad or repeated
// number stop the build with a message naming the line.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

constexpr int kMaxNumber = 32767;
constexpr size_t kTextWidth = 40;
constexpr size_t kMaxText = 39;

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: MakeMessageFile <source.txt> <target>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    std::map<int, std::string> texts;
    std::string line;
    int lineNo = 0;
    bool ok = true;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::string where = std::string(argv[1]) + ":" + std::to_string(lineNo);
        size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            ok = Fail(where, "no TAB between number and text");
            continue;
        }
        std::string numberText = line.substr(0, tab);
        int number = -1;
        if (numberText.empty() || numberText.size() > 5 ||
            numberText.find_first_not_of("0123456789") != std::string::npos ||
            (number = std::stoi(numberText)) > kMaxNumber) {
            ok = Fail(where, "bad message number \"" + numberText + "\"");
            continue;
        }
        std::string dos;
        if (!ToDos(line.substr(tab + 1), dos, where)) {
            ok = false;
            continue;
        }
        if (dos.size() > kMaxText) {
            ok = Fail(where, "text longer than " + std::to_string(kMaxText) + " characters");
            continue;
        }
        if (!texts.emplace(number, dos).second) ok = Fail(where, "message " + numberText + " given twice");
    }
    if (!ok) return 1;
    std::string out;
    int last = texts.empty() ? -1 : texts.rbegin()->first;
    for (int n = 0; n <= last; ++n) {
        auto it = texts.find(n);
        std::string record = it == texts.end() ? std::string() : it->second;
        record.resize(kTextWidth, ' ');
        out += record;
        out += "\r\n";
    }
    std::string temp = std::string(argv[2]) + ".new";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f.write(out.data(), static_cast<std::streamsize>(out.size()));
        if (!f) {
            std::cerr << temp << ": cannot be written\n";
            return 1;
        }
    }
    if (std::rename(temp.c_str(), argv[2]) != 0) {
        std::cerr << argv[2] << ": cannot be replaced\n";
        return 1;
    }
    return 0;
}
