#include "core/WorkFiles.h"
#include "reliefmodel/PropertyStore.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

namespace {

// The lines of the store as the readers see them (at most 255 characters each). A
// missing store gives no lines (the checked open has reported 1003); a store that is
// there but cannot be opened or read whole gives false, so that no change is built on
// a part of it.
bool ReadStoreLines(std::vector<std::string>& lines) {
    lines.clear();
    const bool present = FileExistsPlain(PropertyFilePath());
    TFileVar in;
    AssignFileChecked(in, PropertyFilePath());
    if (!ResetTextChecked(in)) return !present;
    const int32_t errorBefore = CalcErrorCode;
    CalcErrorCode = 0;
    // The end test reads ahead: a failed read shows as the pending error, not as an end.
    while (!TextEof(in) && PendingIOError == 0 && CalcErrorCode == 0) lines.push_back(ReadLineChecked(in, 255));
    if (CheckIOResult() != 0) CalcErrorCode = kErrNameOrReadLine;
    const bool complete = CalcErrorCode == 0;
    if (complete) CalcErrorCode = errorBefore;
    CloseFileChecked(in);
    return complete;
}

// Writes the lines, each with CR LF, as the whole new file; false when it is not complete.
bool WriteStoreLines(const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    TFileVar out;
    AssignFileChecked(out, name);
    RewriteFileChecked(out, 1);
    if (!out.IsOpen()) return false;
    int32_t done = 0;
    if (!text.empty()) BlockWriteLong(out, text.data(), static_cast<int32_t>(text.size()), done);
    const bool complete = static_cast<size_t>(done) == text.size();
    CloseFileChecked(out);
    return complete;
}

// Puts the new lines in place of the store. They are written to a temporary first, so
// that a failed write leaves the store and its backup as they were; then the store
// becomes "EIGENSCH.BAK" and the temporary "EIGENSCH.TMP". When the backup cannot be
// made (its name blocked), the new store still replaces the old one whole; when the last
// rename fails, the old store is put back from the backup.
void ReplaceStore(const std::vector<std::string>& lines) {
    const std::string store = PropertyFilePath();
    const std::string backup = PropertyBackupPath();
    const std::string temporary = SaveTemporaryName(store);
    if (!WriteStoreLines(temporary, lines)) {
        DeleteFileIfExists(temporary);
        return;
    }
    const bool hadStore = FileExistsPlain(store);
    if (hadStore) {
        RenameFileReplace(store, backup);
    } else {
        DeleteFileIfExists(backup);  // the state before was no store at all
    }
    const bool movedToBackup = hadStore && !FileExistsPlain(store);
    if (!ReplaceFileWith(temporary, store) && movedToBackup) RenameFileTo(backup, store);
}

// The store's lines with the lines from the first header of n up to the next header
// replaced by that header and the data line (without data line when it is empty), or
// left out when removing. Without a header of n the property is appended unless removing.
std::vector<std::string> ChangedStoreLines(const std::vector<std::string>& lines, int32_t n,
                                           const std::string& data, bool remove) {
    std::vector<std::string> out;
    out.reserve(lines.size() + 2);
    size_t i = 0;
    bool found = false;
    for (; i < lines.size(); ++i) {
        if (!IsHeaderOf(lines[i], n)) {
            out.push_back(lines[i]);
            continue;
        }
        found = true;
        if (!remove) {
            out.push_back(lines[i]);
            if (!data.empty()) out.push_back(data);
        }
        ++i;
        while (i < lines.size() && !IsAnyHeader(lines[i])) ++i;
        for (; i < lines.size(); ++i) out.push_back(lines[i]);
        break;
    }
    if (!found && !remove) {
        out.push_back(FormatPropertyHeader(n));
        if (!data.empty()) out.push_back(data);
    }
    return out;
}

}  // namespace

void WritePropertyRecord(int32_t n, const TPropertyRecord& record) {
    std::vector<std::string> lines;
    if (ReadStoreLines(lines)) ReplaceStore(ChangedStoreLines(lines, n, record.str(), false));
}

void DeletePropertyRecord(int32_t n) {
    std::vector<std::string> lines;
    if (ReadStoreLines(lines)) ReplaceStore(ChangedStoreLines(lines, n, "", true));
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

// ---- Keys -------------------------------------------------------------------------

const TPropertyKey kPropertyKeys[kPropertyKeyCount] = {
    {kKeyDrilling, -999},          {kKeyHelicalDrilling, -998},  {kKeyCountersink, -997},
    {kKeyPocket, -996},            {kKeyObliquePlane, -995},     {kKeyProfileSweep, -994},
    {kKeyEdgeSurface, -993},       {kKeyPathRelief, -992},       {kKeyContourRelief, -975},
    {kKeyContourFill, -977},       {kKeyLineRelief, -991},       {kKeyReliefInsert, -990},
    {kKeyEllipseRelief, -989},     {kKeyGradientRelief, -988},   {kKeyContourCylinder, -987},
    {kKeyLineGradient, -986},      {kKeyMirrorSurface, -985},    {kKeyCrestCurveSurface, -982},
    {kKeySplineSurface, -980},     {kKeyGridPattern, -984},      {kKeyBrickWall, -981},
    {kKeyLineEngraving, -983},     {kKeySandTexture, -979},      {kKeyShapesAtPoints, -978},
    {kKeyLevelBand, -976},         {kKeyLayerInsert, -974},      {kKeyEffect3D, -973},
    {kKeyPolyRadius, -972},        {kKeyDirectionalSurface, -971}, {kKeyPolylineBlend, -970},
    {kKeyCord, -969},              {kKeyBallSurface, -968},      {kKeyLine3D, -967},
    {kKeyChain, -966},             {kKeyPatternFill, -965},      {kKeyWeave, -964},
    {kKeySpiral, -963},            {kKeyHammerBlows, -962},      {kKeyWeaveStrand, -961},
    {kKeyPatternLine, -960},       {kKeyGuideCurveSurface, -959}, {kKeySculpting, -958},
};

int16_t PropertyOpCodeOfLine(const std::string& data) {
    if (data.size() < kPropertyKeyLength) return 0;
    for (const TPropertyKey& key : kPropertyKeys)
        if (data.compare(0, kPropertyKeyLength, key.Key) == 0) return key.Op;
    return 0;
}

int16_t GetPropertyOpCode(int32_t n) {
    TPropertyRecord record;
    ReadPropertyRecord(n, record);
    return PropertyOpCodeOfLine(record.str());
}

// ---- Record buffer -----------------------------------------------------------------

void SetPropertyValue(TPropertyRecord& record, const std::string& key, const std::string& text) {
    const std::string data = record.str();
    if (!data.empty() && data.compare(0, key.size(), key) != 0) return;
    record = CutTo255(key + " " + text);
}

std::string GetPropertyValueText(const TPropertyRecord& record, const std::string& key, size_t maxLength) {
    const std::string data = record.str();
    if (key.empty() || data.compare(0, key.size(), key) != 0) return "";
    std::string text = data.substr(key.size());
    if (text.size() > maxLength) text.resize(maxLength);
    return text;
}

void SetReliefInsertProperty(int32_t n, const std::string& text) {
    TPropertyRecord record;
    ClearPropertyRecord(record);
    SetPropertyValue(record, kKeyReliefInsert, text);
    WritePropertyRecord(n, record);
}

}  // namespace zevo
