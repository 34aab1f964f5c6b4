#include "formats/AsciiPointImport.h"

#include <cmath>

#include "core/CheckedFiles.h"
#include "core/DamagedFiles.h"
#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/VectorFileChecks.h"
#include "core/VectorChannels.h"
#include "formats/ImportLimits.h"
#include "formats/RecordOutput.h"
#include "formats/TextNumbers.h"
#include "ui/FileDlg.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"

namespace zevo {

namespace {

// Reads the next number of a line; the line goes on one character after it.
bool NextNumber(const std::string& line, size_t& pos, double& value) {
    const bool ok = ReadNumberRun(line, pos, value, true);
    if (pos < line.size()) ++pos;
    return ok;
}

// The last written point and the tolerance test against it.
struct PointFilter {
    float tolerance;
    double x = 0, y = 0;
    bool Far(double px, double py) const { return std::fabs(px - x) > tolerance || std::fabs(py - y) > tolerance; }
    void Take(double px, double py) {
        x = px;
        y = py;
    }
};

TVectorRecord Rec(uint8_t op, double x, double y, double z) {
    return TVectorRecord{op, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

bool OpenText(TFileVar& file, const std::string& name) {
    AssignFileChecked(file, name);
    return ResetTextChecked(file);
}

// A list that gave no point: the layer is left as it was and the file is named.
void SayNothingRead(const std::string& file) { ShowFileMessage(kMsgNothingReadFrom, file); }

// The end of a list: a value beyond the import limit (absurd) or a file that ends inside a
// line (cut short) gives the points before it only when the user keeps them, and refuses
// the file when there were none; else a list without points is named as before.
void TellListEnd(const std::string& file, bool anyPoint, bool absurd) {
    const int16_t reason = absurd ? kMsgUnreadableNumber : EndsInsideLine(file) ? kMsgFileEndsEarly : 0;
    if (reason == 0) {
        if (!anyPoint) SayNothingRead(file);
        return;
    }
    if (anyPoint) AskKeepImportPart(file, reason);
    else RefuseImportFile(file, reason);
}

// Opens the point list and the layer file to append to, and starts the progress over the
// list's size; false (after the message for a list shorter than two bytes) when either fails.
bool OpenPointFiles(const std::string& file, const std::string& layerFile, TFileVar& text, RecordOutput& out) {
    if (GetFileSizeBytes(file) < 2) {
        SayNothingRead(file);
        return false;
    }
    if (!OpenText(text, file)) return false;
    if (!out.OpenAppend(layerFile)) {
        CloseFileChecked(text);
        return false;
    }
    StartProgress(GetFileSizeBytes(file));
    return true;
}

}  // namespace

void ReadAsciiDoc(const std::string& file, const std::string& layerFile, float tolerance) {
    TFileVar text;
    RecordBufferHold hold;
    RecordOutput out;
    if (!OpenPointFiles(file, layerFile, text, out)) return;
    PointFilter last{tolerance};
    bool first = true, absurd = false;
    int32_t bytes = 0;
    while (!TextEof(text)) {
        const std::string line = ReadLineChecked(text, 255);
        bytes += static_cast<int32_t>(line.size());
        UpdateProgress(bytes);
        size_t pos = 0;
        double x = 0, y = 0, z = 0;
        const bool ok = NextNumber(line, pos, x) && NextNumber(line, pos, y) && NextNumber(line, pos, z);
        if (!ok) break;
        if (!WithinImportLimit(x) || !WithinImportLimit(y) || !WithinImportLimit(z)) {
            absurd = true;
            break;
        }
        if (first) {
            out.Put(Rec(op::ContourStart, x, y, z));
            first = false;
            last.Take(x, y);
        } else if (last.Far(x, y)) {
            out.Put(Rec(op::Point3D, x, y, z));
            last.Take(x, y);
        }
        if (EscapePressed()) break;
    }
    const bool none = out.Count() == 0;
    out.Close();
    CloseFileChecked(text);
    TellListEnd(file, !none, absurd);
}

void ReadAsciiFia(const std::string& file, const std::string& layerFile, float tolerance) {
    TFileVar text;
    RecordBufferHold hold;
    RecordOutput out;
    if (!OpenPointFiles(file, layerFile, text, out)) return;
    PointFilter last{tolerance};
    double x = 0, y = 0, z = 0;
    bool newContour = true, absurd = false;
    int32_t bytes = 0;
    while (!TextEof(text)) {
        const std::string line = ReadLineChecked(text, 255);
        bytes += static_cast<int32_t>(line.size()) + 2;
        UpdateProgress(bytes);
        bool found = false;
        size_t pos = 0;
        // Every step moves pos forward or ends the scan, so no line loops.
        while (true) {
            while (pos < line.size() && line[pos] == ' ') ++pos;
            if (pos >= line.size()) break;
            const char c = line[pos];
            if (c == 'X' || c == 'Y' || c == 'Z') {
                ++pos;
                double v = 0;
                if (!NextNumber(line, pos, v)) break;
                if (!WithinImportLimit(v)) {
                    absurd = true;
                    break;
                }
                (c == 'X' ? x : c == 'Y' ? y : z) = v;
                found = true;
            } else if (c == 'M') {
                newContour = true;
                pos += 3;
            } else {
                break;  // a character the scan cannot place ends the line
            }
        }
        if (absurd) break;
        if (found) {
            if (newContour) {
                out.Put(Rec(op::ContourStart, x, y, 0));
                out.Put(Rec(op::Point3D, x, y, z));
                newContour = false;
                last.Take(x, y);
            } else if (last.Far(x, y)) {
                out.Put(Rec(op::Point3D, x, y, z));
                last.Take(x, y);
            }
        }
        if (EscapePressed()) break;
    }
    const bool none = out.Count() == 0;
    out.Close();
    CloseFileChecked(text);
    TellListEnd(file, !none, absurd);
}

bool ImportAsciiDoc(std::string& file, const std::string& layerFile, float tolerance) {
    file = SelectFileInStoredFolder(kImportExportFolderSection, ".DOC", 0, 0);
    if (file.empty()) return false;
    ReadAsciiDoc(file, layerFile, tolerance);
    return true;
}

bool ImportAsciiFia(std::string& file, const std::string& layerFile, float tolerance) {
    file = SelectFileInStoredFolder(kImportExportFolderSection, ".FIA", 0, 0);
    if (file.empty()) return false;
    ReadAsciiFia(file, layerFile, tolerance);
    return true;
}

}  // namespace zevo
