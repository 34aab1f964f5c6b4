// Build step: turns a readable help text source into the program's help text file.
//
//   MakeHelpFile <source.txt> <target> [<second target>]
//
// The source is UTF-8 in the help file's own layout: a topic line is "#", the topic
// number in four characters (leading zeros or blanks), a blank and the title; the
// topic's lines follow. Lines beginning with "//" are remarks of the source and are left
// out. The target is the same text in the DOS code page with CR LF line ends. A topic
// line that does not read so, a number given twice, a line longer than 100 characters
// or a character the DOS code page lacks stop the build with a message naming the line.
#include "DosText.h"

#include <fstream>
#include <iostream>
#include <set>
#include <string>

namespace {

using zevo::tools::Fail;
using zevo::tools::ToDos;

constexpr size_t kMaxLine = 100;

bool ReadTopicNumber(const std::string& line, int& number) {
    if (line.size() < 6 || line[5] != ' ') return false;
    const std::string digits = line.substr(1, 4);
    const size_t first = digits.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    const std::string rest = digits.substr(first);
    if (rest.find_first_not_of("0123456789") != std::string::npos) return false;
    number = std::stoi(rest);
    return number >= 1 && number <= 9999;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: MakeHelpFile <source.txt> <target> [<second target>]\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    std::string out, line;
    std::set<int> topics;
    int lineNo = 0;
    bool ok = true;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("//", 0) == 0) continue;
        const std::string where = std::string(argv[1]) + ":" + std::to_string(lineNo);
        std::string dos;
        if (!ToDos(line, dos, where)) {
            ok = false;
            continue;
        }
        if (!dos.empty() && dos[0] == '#') {
            int number = 0;
            if (!ReadTopicNumber(dos, number)) {
                ok = Fail(where, "a topic line is \"#\", four characters of number, a blank and the title");
                continue;
            }
            if (!topics.insert(number).second) ok = Fail(where, "topic " + std::to_string(number) + " given twice");
        } else if (dos.size() > kMaxLine) {
            ok = Fail(where, "line longer than " + std::to_string(kMaxLine) + " characters");
            continue;
        }
        out += dos + "\r\n";
    }
    if (!ok) return 1;
    for (int i = 2; i < argc; ++i) {
        std::ofstream file(argv[i], std::ios::binary | std::ios::trunc);
        file << out;
        if (!file) {
            std::cerr << argv[i] << ": cannot be written\n";
            return 1;
        }
    }
    return 0;
}
