// Build step: turns the readable list of start tools into a tool library (".WZB").
//
//   zevo_make_tool_library <source.txt> <target.WZB>
//
// The source is UTF-8 (see data/tools/StartWerkz.txt): "note:" lines give the four lines
// of the file note, a "columns:" line names the fields of the tool rows, and every "tool:"
// row becomes one tool record, slot 0 first. The target holds the 204-byte file note (four
// counted strings of 50 characters in the DOS code page) and the records of 140 bytes.
// A record starts as the default record of its slot (its layer's pen colour) and takes
// the values of the row. A row with a missing or unknown value, a tool that is not complete
// for machining or has an implausible value, a name over 20 characters or a note line
// over 50 stop the build with a message naming the line.
#include "DosText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "core/ToolRecord.h"
#include "tooltable/ToolTable.h"

namespace {

using zevo::TToolRecord;
using zevo::tools::Fail;
using zevo::tools::ToDos;

constexpr size_t kNoteLines = 4;
constexpr size_t kNoteLineLength = 50;
constexpr size_t kNameLength = 20;  // what a path's tool header keeps of a name

std::string Trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> Cells(const std::string& s) {
    std::vector<std::string> cells;
    size_t start = 0;
    for (;;) {
        const size_t bar = s.find('|', start);
        cells.push_back(Trimmed(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos) return cells;
        start = bar + 1;
    }
}

// The value of a cell as a number; false for anything but a whole decimal number.
bool Number(const std::string& cell, double& value) {
    if (cell.empty()) return false;
    char* end = nullptr;
    value = std::strtod(cell.c_str(), &end);
    return end != nullptr && *end == '\0';
}

// The fields a column may name: each sets its field of the record from a number.
using Setter = void (*)(TToolRecord&, double);
const std::map<std::string, Setter>& NumberColumns() {
    static const std::map<std::string, Setter> columns = {
        {"WSt", [](TToolRecord& t, double v) { t.WSt = static_cast<uint16_t>(v); }},
        {"SnR", [](TToolRecord& t, double v) { t.SnR = static_cast<float>(v); }},
        {"FrS", [](TToolRecord& t, double v) { t.FrS = static_cast<float>(v); }},
        {"FWi", [](TToolRecord& t, double v) { t.FWi = static_cast<float>(v); }},
        {"FrK", [](TToolRecord& t, double v) { t.FrK = static_cast<float>(v); }},
        {"FEt", [](TToolRecord& t, double v) { t.FEt = static_cast<float>(v); }},
        {"STi", [](TToolRecord& t, double v) { t.STi = static_cast<float>(v); }},
        {"Off", [](TToolRecord& t, double v) { t.Off = static_cast<float>(v); }},
        {"VXY", [](TToolRecord& t, double v) { t.VXY = static_cast<float>(v); }},
        {"EVZ", [](TToolRecord& t, double v) { t.EVZ = static_cast<float>(v); }},
        {"Spd", [](TToolRecord& t, double v) { t.Spd = static_cast<float>(v); }},
    };
    return columns;
}

bool CheckColumns(const std::vector<std::string>& columns, const std::string& where) {
    bool name = false;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] == "Name") {
            name = true;
        } else if (NumberColumns().count(columns[i]) == 0) {
            return Fail(where, "unknown column \"" + columns[i] + "\"");
        }
        for (size_t k = 0; k < i; ++k)
            if (columns[k] == columns[i]) return Fail(where, "column \"" + columns[i] + "\" given twice");
    }
    return name || Fail(where, "no Name column");
}

// One tool row into the record of its slot.
bool ReadTool(const std::vector<std::string>& columns, const std::string& row, int16_t slot, TToolRecord& tool,
              const std::string& where) {
    const std::vector<std::string> cells = Cells(row);
    if (cells.size() != columns.size())
        return Fail(where, std::to_string(cells.size()) + " values for " + std::to_string(columns.size()) + " columns");
    zevo::InitToolRecord(tool, static_cast<int16_t>(zevo::ToolSlotPenColour(slot)));
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] == "Name") {
            std::string name;
            if (!ToDos(cells[i], name, where)) return false;
            if (name.empty() || name.size() > kNameLength)
                return Fail(where, "a name of 1 to " + std::to_string(kNameLength) + " characters");
            tool.Name = name;
            continue;
        }
        double value = 0;
        if (!Number(cells[i], value)) return Fail(where, columns[i] + " \"" + cells[i] + "\" is not a number");
        if (columns[i] == "WSt" && (value < 1 || value > 10000 || value != static_cast<int>(value)))
            return Fail(where, "WSt is a whole number from 1 to 10,000");
        NumberColumns().at(columns[i])(tool, value);
    }
    if (zevo::IsToolRecordOutOfRange(tool)) return Fail(where, "a value outside the plausible range of its field");
    if (!zevo::IsToolComplete(tool)) return Fail(where, "the tool lacks a value machining needs");
    if (tool.FrS > tool.SnR || tool.FrK > tool.SnR) return Fail(where, "a tip or ball radius above the cutting radius");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: zevo_make_tool_library <source.txt> <target.WZB>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    std::vector<std::string> note;
    std::vector<std::string> columns;
    std::vector<TToolRecord> tools;
    std::string line;
    int lineNo = 0;
    bool ok = true;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (Trimmed(line).empty() || line[0] == '#') continue;
        const std::string where = std::string(argv[1]) + ":" + std::to_string(lineNo);
        const size_t colon = line.find(':');
        const std::string key = colon == std::string::npos ? "" : line.substr(0, colon);
        const std::string rest = colon == std::string::npos ? "" : Trimmed(line.substr(colon + 1));
        if (key == "note") {
            std::string dos;
            if (!ToDos(rest, dos, where)) {
                ok = false;
            } else if (dos.size() > kNoteLineLength) {
                ok = Fail(where, "a note line longer than " + std::to_string(kNoteLineLength) + " characters");
            } else if (note.size() == kNoteLines) {
                ok = Fail(where, "more than " + std::to_string(kNoteLines) + " note lines");
            } else {
                note.push_back(dos);
            }
        } else if (key == "columns") {
            columns = Cells(rest);
            if (!CheckColumns(columns, where)) return 1;
        } else if (key == "tool") {
            if (columns.empty()) return Fail(where, "a tool before the columns line"), 1;
            if (tools.size() == zevo::kToolCount) return Fail(where, "more tools than the table holds"), 1;
            TToolRecord tool;
            if (ReadTool(columns, rest, static_cast<int16_t>(tools.size()), tool, where)) tools.push_back(tool);
            else ok = false;
        } else {
            ok = Fail(where, "a line that is neither note, columns nor tool");
        }
    }
    if (!ok) return 1;
    if (tools.empty()) return Fail(argv[1], "no tool"), 1;

    std::string out(kNoteLines * (kNoteLineLength + 1), '\0');
    for (size_t i = 0; i < note.size(); ++i) {
        out[i * (kNoteLineLength + 1)] = static_cast<char>(note[i].size());
        std::memcpy(&out[i * (kNoteLineLength + 1) + 1], note[i].data(), note[i].size());
    }
    out.append(reinterpret_cast<const char*>(tools.data()), tools.size() * sizeof(TToolRecord));
    return zevo::tools::WriteReplacing(argv[2], out) ? 0 : 1;
}
