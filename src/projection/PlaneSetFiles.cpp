/*
 * Carries the planes between memory and two file forms, the binary plane set and the editable
 * text. Binary reading first puts the planes back to the default and then copies stored records
 * over them, so a failed load leaves default planes. Text reading has no such reset: it changes
 * just the fields its lines give and leaves the rest of the planes alone. Saving the binary set
 * goes through a temporary, while the text is written straight to its file. File failures are
 * collected with TakeIOResult between the steps.
 */
#include "projection/PlaneSetFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/VectorChannels.h"

namespace zevo {

namespace {

// Offsets count from 0, the character numbers from 1. In "L 7 P2: X=   1.500" the layer stands at
// 1 and 2, the P at 4, the point digit at 5 and the first key at 8.
constexpr size_t kPlaneTextLayerAt = 1;   // characters 2 and 3
constexpr size_t kPlaneTextPointAt = 4;   // characters 5 and 6
constexpr size_t kPlaneTextFieldsAt = 8;  // character 9
// Two characters of key, eight of number and one blank, so the fields start at 8, 19 and 30.
constexpr size_t kPlaneTextFieldWidth = 11;
constexpr size_t kPlaneTextNumberWidth = 8;

// The number of a field without the blanks around it: a blank ends a typed number.
std::string FieldNumber(const std::string& line, size_t at) {
    std::string text = line.substr(at, kPlaneTextNumberWidth);
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The layer of characters 2 and 3: one or two digits, blanks around them allowed; -1 for
// anything else.
int TextLayer(const std::string& line) {
    // " 7" and "7 " both give 7 and "42" gives 42; two blanks or a sign give -1.
    if (line.size() < kPlaneTextLayerAt + 2) return -1;
    int value = 0, digits = 0;
    bool ended = false;
    for (size_t i = kPlaneTextLayerAt; i < kPlaneTextLayerAt + 2; ++i) {
        const char c = line[i];
        if (c == ' ') {
            if (digits > 0) ended = true;
            continue;
        }
        if (c < '0' || c > '9' || ended) return -1;
        value = value * 10 + (c - '0');
        ++digits;
    }
    return digits > 0 ? value : -1;
}

}  // namespace

void ResetPlaneSet(TPlaneSet& planes, const TWorldRect& plate) {
    for (TPlaneRecord& plane : planes) {
        plane.P1.Op = plane.P2.Op = plane.P3.Op = 0;
        InitPlaneRecord(plane, plate);
    }
}

bool ReadPlaneSetBytes(const uint8_t* data, size_t size, TPlaneSet& planes, const TWorldRect& plate) {
    ResetPlaneSet(planes, plate);
    // Bounds the copy below to the array; the planes are already at the default here.
    if (size > static_cast<size_t>(kPlaneSetBytes)) return false;
    // Only whole records: a record cut short would mix a stored plane with the default.
    const size_t whole = size / sizeof(TPlaneRecord) * sizeof(TPlaneRecord);
    // With 48-byte records, 100 bytes hold two whole ones: 96 bytes are copied and the last 4
    // ignored.
    if (whole > 0) std::memcpy(planes, data, whole);
    return true;
}

bool LoadPlaneSetFile(const std::string& name, TPlaneSet& planes, const TWorldRect& plate) {
    ResetPlaneSet(planes, plate);
    const int32_t size = GetFileSizeBytes(name);
    if (size > kPlaneSetBytes) {
        ShowErrorMessage(kMsgPlaneSetTooLong);
        return false;
    }
    // An empty file counts as read and means default planes; a negative size is a failure.
    if (size <= 0) return size == 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!ReadFileStart(name, bytes.data(), size)) return false;
    return ReadPlaneSetBytes(bytes.data(), bytes.size(), planes, plate);
}

bool SavePlaneSetFile(const std::string& name, const TPlaneSet& planes) {
    const std::string temporary = SaveTemporaryName(name);
    RemoveStaleSaveTemporary(name);
    TFileVar f;
    AssignFile(f, temporary);
    RewriteFile(f, 1);
    uint32_t done = 0;
    if (TakeIOResult() == 0) BlockWrite(f, planes, static_cast<uint32_t>(kPlaneSetBytes), done);
    // When the rewrite failed, BlockWrite was skipped and done is still 0, so the count catches a
    // failure whose I/O result was already taken.
    const bool written = TakeIOResult() == 0 && done == static_cast<uint32_t>(kPlaneSetBytes);
    CloseFile(f);
    const bool closed = TakeIOResult() == 0;
    if (written && closed) return ReplaceUserFileWith(temporary, name);
    // The incomplete temporary goes; the file under the real name has not been touched.
    RemoveStaleSaveTemporary(name);
    ShowErrorMessage(kMsgWriteError);
    return false;
}

std::string PlaneTextLine(const TPlaneRecord& plane, int layer, int point) {
    // PlanePoint hands out a point that can be written to, so it works on a copy of the const
    // plane.
    TPlaneRecord p = plane;
    const TVectorRecord2D at = PlanePoint(p, point);
    std::string line = "L";
    line += FormatSmallInt(static_cast<int16_t>(layer), 2);
    line += " P" + std::to_string(point) + ": X=";
    line += FixedPointText(at.X, 8, 3);
    line += " Y=";
    line += FixedPointText(at.Y, 8, 3);
    line += " Z=";
    line += FixedPointText(PlaneZ(p, point), 8, 3);
    return line;
}

bool ReadPlaneTextLine(const std::string& line, TPlaneSet& planes) {
    const int layer = TextLayer(line);
    if (layer < 0 || layer > kHighestPlaneTextLayer) return false;
    if (line.size() < kPlaneTextPointAt + 2 || line[kPlaneTextPointAt] != 'P') return false;
    const char digit = line[kPlaneTextPointAt + 1];
    if (digit < '1' || digit > '3') return false;
    const int point = digit - '0';
    // The checks above keep layer within 0 to 50, so the index stays inside the array.
    TPlaneRecord& plane = planes[layer];
    for (size_t at = kPlaneTextFieldsAt; at + 2 <= line.size(); at += kPlaneTextFieldWidth) {
        const std::string key = line.substr(at, 2);
        int16_t errorPos = 0;
        const float value = EvaluateNumberEntry(FieldNumber(line, at + 2), errorPos);
        // A bad number costs just its own field; the plane keeps the value it had there.
        if (errorPos != 0 || !std::isfinite(value)) continue;
        if (key == "X=")
            PlanePoint(plane, point).X = value;
        else if (key == "Y=")
            PlanePoint(plane, point).Y = value;
        else if (key == "Z=")
            SetPlaneZ(plane, point, value);
        if (at >= kPlaneTextFieldsAt + 2 * kPlaneTextFieldWidth) break;
    }
    return true;
}

void WritePlaneText(const std::string& name, const TPlaneSet& planes, int maxLayer) {
    TFileVar f;
    AssignFileChecked(f, name);
    RewriteTextChecked(f);
    if (!f.IsOpen()) return;
    // A negative maxLayer leaves the loop without a pass and the file without lines.
    const int last = std::min(maxLayer, kHighestPlaneTextLayer);
    for (int layer = 0; layer <= last; ++layer)
        for (int point = 1; point <= 3; ++point) TextWriteLine(f, PlaneTextLine(planes[layer], layer, point));
    CloseFileChecked(f);
}

void ReadPlaneText(const std::string& name, TPlaneSet& planes) {
    if (!FileExistsPlain(name)) return;
    TFileVar f;
    AssignFile(f, name);
    ResetText(f);
    if (TakeIOResult() != 0 || !f.IsOpen()) return;
    while (!TextEof(f)) {
        const std::string line = TextReadLine(f, 255);
        // Lines read before the error stay applied.
        if (TakeIOResult() != 0) break;
        if (!line.empty()) ReadPlaneTextLine(line, planes);
    }
    CloseFile(f);
    // Takes the result of closing, so that it is not left for a later check.
    TakeIOResult();
}

}  // namespace zevo
