// Fuzz target for text tables: every input is imported as the chosen file would be (copied
// into "ExcelText.TXT" and, when it holds a tab, numbered) and then read back row by row.
// A numbered table counts as many rows as the copy had lines, each row is found under its
// number with the text of its line (at most 249 characters, at most 41 fields), and no row
// follows the last. The same bytes taken as a damaged numbered table are counted and read
// without harm.
// Seeds: tests/fixtures/broken/texttable.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "text/TextTable.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Line r of the numbered table as stored.
std::string NumberedLine(int32_t r) {
    zevo::TFileVar f;
    zevo::AssignFile(f, zevo::WorkFilePath(zevo::kTextTableFile));
    zevo::ResetText(f);
    std::string line;
    for (int32_t i = 1; i <= r && !zevo::TextEof(f); ++i) line = zevo::TextReadLine(f, 1000);
    zevo::CloseFile(f);
    zevo::TakeIOResult();
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "texttable");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zevo;
    fuzz::StartFuzzInput(1);
    const std::string source = Folder + "table.txt";
    WriteBytes(source, data, size);
    const TTextTableCopy copy = CopyTextTableFile(source);
    if (!copy.Ok || copy.Longest > 255) std::abort();
    if (copy.HasTab) {
        const int32_t rows = NumberTextTableFile();
        if (rows != copy.Lines || CountTableRows() != rows) std::abort();
        for (int32_t r = 1; r <= rows && r <= 40; ++r) {
            const std::string line = NumberedLine(r);
            const std::string prefix = NumberedTableLine(r, "");
            if (line.compare(0, prefix.size(), prefix) != 0 || TableRowNumber(line) != r) std::abort();
            const std::string text = ReadTableRow(r);
            if (text != line.substr(prefix.size(), 249)) std::abort();
            if (ReadTableRowFields(r).size() > 41) std::abort();
        }
        if (!ReadTableRow(rows + 1).empty()) std::abort();
    }
    WriteBytes(WorkFilePath(kTextTableFile), data, size);
    const int32_t counted = CountTableRows();
    if (counted < 1) std::abort();
    for (int32_t r = -1; r <= 3; ++r) {
        if (ReadTableRow(r).size() > 249 || ReadTableRowFields(r).size() > 41) std::abort();
    }
    return 0;
}
