#include "core/WorkFiles.h"
#include "reliefmodel/PropertyStore.h"

#include <algorithm>
#include <cmath>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"

namespace zevo {

std::string PropertyFilePath() { return WorkFolder + kPropertyFile; }
std::string PropertyBackupPath() { return WorkFolder + kPropertyBackupFile; }
std::string PropertyBlockPath() { return WorkFolder + kPropertyBlockFile; }

void ClearPropertyRecord(TPropertyRecord& record) { record = ""; }

std::string FormatPropertyNumber(int32_t n) {
    const bool negative = n < 0;
    std::string digits = std::to_string(negative ? -static_cast<int64_t>(n) : static_cast<int64_t>(n));
    const size_t width = negative ? 5 : 6;
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    if (negative) digits.insert(digits.begin(), '-');
    return digits;
}

std::string FormatPropertyHeader(int32_t n, size_t maxLength) {
    std::string header(1, '#');
    header += FormatPropertyNumber(n);
    if (header.size() > maxLength) header.resize(maxLength);
    return header;
}

bool ParsePropertyHeader(const std::string& line, int32_t& n) {
    if (line.empty() || line[0] != '#') return false;
    int errorPos = 0;
    const int32_t value = ParseInteger(CopySubString(line, 2, 6), errorPos);
    if (errorPos != 0) return false;
    n = value;
    return true;
}

namespace {

bool IsHeaderOf(const std::string& line, int32_t n) {
    int32_t number = 0;
    return ParsePropertyHeader(line, number) && number == n;
}

bool IsAnyHeader(const std::string& line) {
    int32_t number = 0;
    return ParsePropertyHeader(line, number);
}

}  // namespace

void ReadPropertyRecord(int32_t n, TPropertyRecord& record) {
    ClearPropertyRecord(record);
    TFileVar f;
    AssignFileChecked(f, PropertyFilePath());
    if (!ResetTextChecked(f)) return;
    while (!TextEof(f)) {
        const std::string line = ReadLineChecked(f, 255);
        if (!IsHeaderOf(line, n)) continue;
        if (!TextEof(f)) {
            const std::string data = ReadLineChecked(f, 255);
            if (data.empty() || data[0] != '#') record = data;
        }
        break;
    }
    CloseFileChecked(f);
}

// Rewrites the store from its backup (see the header). The lines from the first header
// of n up to the next header are replaced by that header and the record's data line.
void WritePropertyRecord(int32_t n, const TPropertyRecord& record) {
    RenameFileTo(PropertyFilePath(), PropertyBackupPath());
    TFileVar out;
    AssignFileChecked(out, PropertyFilePath());
    RewriteTextChecked(out);
    if (!out.IsOpen()) return;
    const std::string data = record.str();
    bool found = false;
    TFileVar in;
    AssignFileChecked(in, PropertyBackupPath());
    if (ResetTextChecked(in)) {
        while (!TextEof(in)) {
            const std::string line = ReadLineChecked(in, 255);
            TextWriteLine(out, line);
            if (!IsHeaderOf(line, n)) continue;
            found = true;
            if (!data.empty()) TextWriteLine(out, data);
            while (!TextEof(in)) {
                const std::string skipped = ReadLineChecked(in, 255);
                if (IsAnyHeader(skipped)) {
                    TextWriteLine(out, skipped);
                    break;
                }
            }
            while (!TextEof(in)) TextWriteLine(out, ReadLineChecked(in, 255));
            break;
        }
        CloseFileChecked(in);
    }
    if (!found) {
        TextWriteLine(out, FormatPropertyHeader(n));
        if (!data.empty()) TextWriteLine(out, data);
    }
    CloseFileChecked(out);
}

void ResetPropertyFile() {
    TFileVar f;
    AssignFileChecked(f, PropertyFilePath());
    RewriteTextChecked(f);
    if (f.IsOpen()) CloseFileChecked(f);
}

int32_t NextPropertyNumber() {
    if (!FileOrMatchExists(PropertyFilePath())) ResetPropertyFile();
    TFileVar f;
    AssignFileChecked(f, PropertyFilePath());
    if (!ResetTextChecked(f)) return 1;
    int32_t highest = 0;
    while (!TextEof(f)) {
        int32_t number = 0;
        // Header numbers have at most six characters, so highest + 1 cannot overflow.
        if (ParsePropertyHeader(ReadLineChecked(f, 255), number)) highest = std::max(highest, number);
    }
    CloseFileChecked(f);
    return highest + 1;
}

int32_t DecodePropertyNumber(float z) {
    const float a = -(z + 1000.0f);
    if (!(a > 0.0f && a < 32000.0f)) return -1;
    return static_cast<int32_t>(std::nearbyint(a));
}

void EncodePropertyNumber(float& z, int32_t n) {
    if (n > 0) z = -static_cast<float>(1000 + static_cast<int64_t>(n));
}

}  // namespace zevo
