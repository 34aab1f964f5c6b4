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

std::string PropertyFilePath() { return WorkFilePath(kPropertyFile); }
std::string PropertyBackupPath() { return WorkFilePath(kPropertyBackupFile); }
std::string PropertyBlockPath() { return WorkFilePath(kPropertyBlockFile); }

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

// The store as this module last wrote it: its name, its bytes and its lines. A change
// reads the file's bytes and takes these lines when the bytes are the same, so that a
// store written by anyone else is always read anew.
struct TStoreCopy {
    std::string Path;
    std::string Text;
    std::vector<std::string> Lines;
};
TStoreCopy StoreCopy;

// The file's bytes; false when it cannot be opened or read whole (reported by the
// checked operations).
bool ReadStoreBytes(const std::string& path, std::string& text) {
    TFileVar in;
    AssignFileChecked(in, path);
    ResetFileChecked(in, 1, 0);
    if (!in.IsOpen()) return false;
    const int32_t size = FileSizeChecked(in);
    text.assign(static_cast<size_t>(std::max<int32_t>(size, 0)), '\0');
    int32_t done = 0;
    if (!text.empty()) BlockReadLong(in, text.data(), static_cast<int32_t>(text.size()), done);
    CloseFileChecked(in);
    return static_cast<size_t>(done) == text.size();
}

// The lines of the store as the readers see them (at most 255 characters each). A
// missing store gives no lines (the checked open has reported 1003); a store that is
// there but cannot be opened or read whole gives false, so that no change is built on
// a part of it.
bool ReadStoreLines(std::vector<std::string>& lines) {
    lines.clear();
    const std::string path = PropertyFilePath();
    const bool present = FileExistsPlain(path);
    if (present && path == StoreCopy.Path) {
        std::string text;
        if (!ReadStoreBytes(path, text)) return false;
        if (text == StoreCopy.Text) {
            lines = std::move(StoreCopy.Lines);
            StoreCopy = TStoreCopy{};
            return true;
        }
    }
    TFileVar in;
    AssignFileChecked(in, path);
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

// True when the text reader gives the line back as it is (the lines it gave always are).
bool LineReadsBackAlike(const std::string& line) {
    return line.size() <= 255 && line.find_first_of("\r\n\x1A") == std::string::npos;
}

// The lines, each with CR LF.
std::string StoreText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Writes the text as the whole new file; false when it is not complete.
bool WriteStoreText(const std::string& name, const std::string& text) {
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
// The lines are kept for the next change when they read back alike.
void ReplaceStore(std::vector<std::string> lines, bool keep) {
    const std::string store = PropertyFilePath();
    const std::string backup = PropertyBackupPath();
    const std::string temporary = SaveTemporaryName(store);
    std::string text = StoreText(lines);
    StoreCopy = TStoreCopy{};
    if (!WriteStoreText(temporary, text)) {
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
    if (!ReplaceFileWith(temporary, store)) {
        if (movedToBackup) RenameFileTo(backup, store);
        return;
    }
    if (keep) StoreCopy = TStoreCopy{store, std::move(text), std::move(lines)};
}

// Replaces the lines from the first header of n up to the next header by that header
// and the data line (without data line when it is empty), or removes them. Without a
// header of n the property is appended unless removing.
void ChangeStoreLines(std::vector<std::string>& lines, int32_t n, const std::string& data, bool remove) {
    const auto header = std::find_if(lines.begin(), lines.end(), [n](const std::string& l) { return IsHeaderOf(l, n); });
    if (header == lines.end()) {
        if (remove) return;
        lines.push_back(FormatPropertyHeader(n));
        if (!data.empty()) lines.push_back(data);
        return;
    }
    const auto next = std::find_if(header + 1, lines.end(), IsAnyHeader);
    if (remove) {
        lines.erase(header, next);
        return;
    }
    const auto place = lines.erase(header + 1, next);
    if (!data.empty()) lines.insert(place, data);
}

}  // namespace

void WritePropertyRecord(int32_t n, const TPropertyRecord& record) {
    std::vector<std::string> lines;
    if (!ReadStoreLines(lines)) return;
    const std::string data = record.str();
    ChangeStoreLines(lines, n, data, false);
    ReplaceStore(std::move(lines), LineReadsBackAlike(data));
}

void DeletePropertyRecord(int32_t n) {
    std::vector<std::string> lines;
    if (!ReadStoreLines(lines)) return;
    ChangeStoreLines(lines, n, "", true);
    ReplaceStore(std::move(lines), true);
}

void ResetPropertyStore() { StoreCopy = TStoreCopy{}; }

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
