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
#include "DosText.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

using zevo::tools::Fail;
using zevo::tools::ToDos;

constexpr int kMaxNumber = 32767;
constexpr size_t kTextWidth = 40;
constexpr size_t kMaxText = 39;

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
    return zevo::tools::WriteReplacing(argv[2], out) ? 0 : 1;
}
