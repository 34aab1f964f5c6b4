// Build step: turns a readable menu list into the program's menu text file.
//
//   MakeMenuFile <source.txt> <target> [<target> ...]
//
// The source is UTF-8. "[n] remark" starts block n (blocks in ascending order); every
// following line up to the next block is one menu line "caption | key | code | panel":
// the caption (at most 18 characters in the DOS code page), the hot key (one character of
// the caption, or empty), the command code (0 ... 9999, empty for 0) and the icon-panel
// control (empty, "0", "2" or "3"). A line "-" is a separator; empty lines and lines
// beginning with "#" are skipped.
//
// The target holds blocks 0 ... the last block given, each of 26 lines of 42 bytes:
// caption in columns 1-18, the panel control in 29, the hot key in 36, the code right-
// aligned in 37-40 (every line carries a number there, "   0" when it has no command),
// CR LF. Blocks and lines not given are blank lines with code 0. A line that breaks these
// rules (too long, a hot key not in the caption or given twice in a block, more than 26
// lines, a bad number, a character the DOS code page lacks) stops the build with a message
// naming the line.
#include "DosText.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using zevo::tools::Fail;
using zevo::tools::ToDos;

constexpr int kLinesPerBlock = 26;
constexpr size_t kCaptionWidth = 18;
constexpr int kMaxBlock = 999;

struct MenuLine {
    std::string caption;  // DOS code page
    char key = ' ';
    int code = 0;
    char panel = ' ';
};

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

std::vector<std::string> SplitBars(const std::string& line) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = line.find('|', start);
        parts.push_back(Trim(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return parts;
}

bool ParseNumber(const std::string& text, int maximum, int& value) {
    if (text.empty()) {
        value = 0;
        return true;
    }
    if (text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoi(text);
    return value <= maximum;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool ParseLine(const std::string& text, MenuLine& out, const std::string& where) {
    if (text == "-") return true;
    const std::vector<std::string> parts = SplitBars(text);
    if (parts.size() < 3 || parts.size() > 4) return Fail(where, "expected \"caption | key | code [| panel]\"");
    if (!ToDos(parts[0], out.caption, where)) return false;
    if (out.caption.size() > kCaptionWidth) return Fail(where, "caption longer than 18 characters");
    if (parts[1].size() > 1) return Fail(where, "the hot key is one character");
    if (!parts[1].empty()) {
        out.key = Upper(parts[1][0]);
        bool inCaption = false;
        for (char c : out.caption) inCaption = inCaption || Upper(c) == out.key;
        if (!inCaption) return Fail(where, "the hot key does not occur in the caption");
    }
    if (!ParseNumber(parts[2], 9999, out.code)) return Fail(where, "bad command code \"" + parts[2] + "\"");
    if (parts.size() == 4 && !parts[3].empty()) {
        if (parts[3] != "0" && parts[3] != "2" && parts[3] != "3") return Fail(where, "panel control is 0, 2 or 3");
        out.panel = parts[3][0];
    }
    return true;
}

std::string FormatLine(const MenuLine& m) {
    std::string line(40, ' ');
    line.replace(0, m.caption.size(), m.caption);
    line[28] = m.panel;
    line[35] = m.key;
    char code[5];
    std::snprintf(code, sizeof code, "%4d", m.code);
    line.replace(36, 4, code);
    return line + "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: MakeMenuFile <source.txt> <target> [<target> ...]\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    std::map<int, std::vector<MenuLine>> blocks;
    std::map<int, std::set<char>> keys;
    int current = -1;
    std::string text;
    int lineNo = 0;
    bool ok = true;
    while (std::getline(in, text)) {
        ++lineNo;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        const std::string where = std::string(argv[1]) + ":" + std::to_string(lineNo);
        const std::string trimmed = Trim(text);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        if (trimmed[0] == '[') {
            const size_t close = trimmed.find(']');
            int block = -1;
            if (close == std::string::npos || !ParseNumber(trimmed.substr(1, close - 1), kMaxBlock, block) ||
                close == 1) {
                ok = Fail(where, "bad block number");
                continue;
            }
            if (block <= current) ok = Fail(where, "blocks must be given in ascending order");
            current = block;
            blocks[current];
            continue;
        }
        if (current < 0) {
            ok = Fail(where, "a menu line before the first block");
            continue;
        }
        MenuLine m;
        if (!ParseLine(trimmed, m, where)) {
            ok = false;
            continue;
        }
        if (blocks[current].size() >= kLinesPerBlock) {
            ok = Fail(where, "more than 26 lines in block " + std::to_string(current));
            continue;
        }
        if (m.key != ' ' && !keys[current].insert(m.key).second)
            ok = Fail(where, std::string("hot key ") + m.key + " given twice in block " + std::to_string(current));
        blocks[current].push_back(m);
    }
    if (!ok) return 1;
    std::string out;
    const int last = blocks.empty() ? -1 : blocks.rbegin()->first;
    for (int b = 0; b <= last; ++b) {
        const auto it = blocks.find(b);
        for (int i = 0; i < kLinesPerBlock; ++i) {
            MenuLine m;
            if (it != blocks.end() && i < static_cast<int>(it->second.size())) m = it->second[i];
            out += FormatLine(m);
        }
    }
    for (int t = 2; t < argc; ++t)
        if (!zevo::tools::WriteReplacing(argv[t], out)) return 1;
    return 0;
}
