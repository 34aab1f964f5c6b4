#include "formats/DrillImport.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/DamagedFiles.h"
#include "core/FolderSections.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "formats/ImportLimits.h"
#include "formats/RecordOutput.h"
#include "formats/TextNumbers.h"
#include "ui/FileDlg.h"
#include "ui/ProgressBar.h"
#include "ui/ViewTransform.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

constexpr int kDrawRasterOp = 13;

// The layer a tool number selects: n - 1, never below 0 or above MaxLayer.
int LayerOfTool(long long n) {
    const long long layer = std::clamp<long long>(n - 1, 0, MaxLayer);
    return static_cast<int>(layer);
}

void DrawHitCross(float x, float y) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(x, y, sx, sy);
    DrawLine(sx - 3, sy, sx + 4, sy);
    DrawLine(sx, sy - 3, sx, sy + 4);
}

// What a reading took and met, for the verdict at its end.
struct DrillLines {
    int64_t Hits = 0;
    int64_t Text = 0;    // lines of text
    int64_t Binary = 0;  // lines with bytes no text has
    void Look(const std::string& line) { ++(IsTextLine(line) ? Text : Binary); }
};

// Refuses a file that gave no hit or holds more binary lines than text; asks whether to keep
// the hits of a file that ends inside a line or (an Excellon file) before its end "M30".
void TellDrillEnd(const std::string& name, const DrillLines& lines, bool endMissing = false) {
    const bool junk = lines.Binary > lines.Text;
    int16_t reason = 0;
    if (FileBytesOnDisk(name) == 0) reason = kMsgFileIsEmpty;
    else if (junk) reason = kMsgNotThisFormat;
    else if (endMissing || EndsInsideLine(name)) reason = kMsgFileEndsEarly;
    if (junk) RefuseImportFile(name, reason);
    else TellImportEnd(name, lines.Hits > 0, reason);
}

// False, writing nothing, for a hit beyond the import limit: no hit of a board.
bool WriteHit(RecordOutput& out, float x, float y) {
    if (!WithinImportLimit(x) || !WithinImportLimit(y)) return false;
    out.Put(TVectorRecord{op::ContourStart, x, y, 0.0f});
    out.Put(TVectorRecord{op::Point, x, y, 0.0f});
    DrawHitCross(x, y);
    return true;
}

std::string WithoutLeadingBlanks(const std::string& line) {
    const size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : line.substr(first);
}

// Opens the drill file as text and starts the progress bar over its size.
bool OpenDrillFile(TFileVar& file, const std::string& name) {
    AssignFileChecked(file, name);
    if (!ResetTextChecked(file)) return false;
    StartProgress(GetFileSizeBytes(name));
    return true;
}

// ---- Gerber -----------------------------------------------------------------------

// The next Gerber coordinate from pos: the run of digits and points, split 3 + up to 4.
float GerberCoordinate(const std::string& line, size_t& pos) {
    auto isRunChar = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; };
    while (pos < line.size() && !isRunChar(line[pos])) ++pos;
    const size_t begin = pos;
    while (pos < line.size() && isRunChar(line[pos])) ++pos;
    const std::string run = line.substr(begin, pos - begin);
    const bool negative = begin > 0 && line[begin - 1] == '-';
    if (run.size() < 4) return 0.0f;
    const std::string whole = run.substr(0, 3);
    const std::string fraction = run.substr(3, 4);
    auto allDigits = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    };
    if (!allDigits(whole) || !allDigits(fraction)) return 0.0f;
    const double value = std::stoi(whole) + std::stoi(fraction) * std::pow(10.0, -static_cast<double>(fraction.size()));
    return static_cast<float>(negative ? -value : value);
}

}  // namespace

void ReadGerberDrill(const std::string& drillFile) {
    HideSoftwareCursor();
    RecordBufferHold hold;
    TFileVar file;
    if (!OpenDrillFile(file, drillFile)) return;
    SetDrawMode(kDrawRasterOp, CurrentLayerPen());
    RecordOutput out;
    out.OpenAppend(LayerFileName(0));
    DrillLines lines;
    bool header = true;
    int32_t bytes = 0;
    while (!TextEof(file)) {
        const std::string raw = ReadLineChecked(file, 255);
        lines.Look(raw);
        bytes += static_cast<int32_t>(raw.size()) + 2;
        UpdateProgress(bytes);
        const std::string line = WithoutLeadingBlanks(raw);
        if (line.empty()) continue;
        size_t pos = 1;
        switch (line[0]) {
            case '%':
                header = false;
                break;
            case 'M': {
                long long ignored = 0;
                bool found = false;
                ReadIntegerRun(line, pos, ignored, found);
                break;
            }
            case 'T': {
                if (header) break;
                long long n = 0;
                bool found = false;
                ReadIntegerRun(line, pos, n, found);
                const int layer = LayerOfTool(n);
                out.Close();
                out.OpenAppend(LayerFileName(layer));
                SetDrawMode(kDrawRasterOp, GetPenColour(static_cast<int16_t>(layer)));
                break;
            }
            case 'X': {
                const float x = GerberCoordinate(line, pos);
                const float y = GerberCoordinate(line, pos);
                if (WriteHit(out, x, y)) ++lines.Hits;
                break;
            }
            default:
                break;
        }
    }
    out.Close();
    CloseFileChecked(file);
    UpdateLayerRecordCounts();
    TellDrillEnd(drillFile, lines);
}

// ---- Excellon ---------------------------------------------------------------------

namespace {

struct ExcellonUnits {
    double countScale = 0.001;  // mm per count
    double valueScale = 1.0;    // mm per unit of a value written with a point
};

// The next number of an Excellon line: the run is removed from the line (with whatever
// stood before it). A run with a point is a value in the file's unit; found is false when
// the line holds no run at all.
double ExcellonNumber(std::string& line, const ExcellonUnits& units, bool& found) {
    size_t pos = 0;
    while (pos < line.size() && !IsNumberRunChar(line[pos], false)) ++pos;
    const size_t begin = pos;
    while (pos < line.size() && IsNumberRunChar(line[pos], false)) ++pos;
    found = pos > begin;
    const std::string run = line.substr(begin, pos - begin);
    line.erase(0, pos);
    if (!found) return 0.0;
    size_t p = 0;
    long long count = 0;
    bool any = false;
    if (ReadIntegerRun(run, p, count, any)) return static_cast<double>(count) * units.countScale;
    double value = 0;
    if (ParseDecimal(run, value, false)) return value * units.valueScale;
    return 0.0;
}

}  // namespace

void ReadExcellonDrill(const std::string& drillFile, const std::string& target) {
    HideSoftwareCursor();
    RecordBufferHold hold;
    TFileVar file;
    if (!OpenDrillFile(file, drillFile)) return;
    SetDrawMode(kDrawRasterOp, CurrentLayerPen());
    RecordOutput out;
    out.OpenAppend(target);
    ExcellonUnits units;
    DrillLines lines;
    bool ended = false;  // the program end M30 (or M00) was read
    bool header = true;
    double x = 0, y = 0;
    int32_t bytes = 0;
    while (!TextEof(file)) {
        std::string line = ReadLineChecked(file, 255);
        lines.Look(line);
        bytes += static_cast<int32_t>(line.size()) + 2;
        UpdateProgress(bytes);
        line = WithoutLeadingBlanks(line);
        if (line.compare(0, 3, "M30") == 0 || line.compare(0, 3, "M00") == 0) ended = true;
        bool hit = false;
        // The header end is a line of its own: one character, which the loop below leaves.
        if (line == "%") header = false;
        while (line.size() > 1) {
            const char c = line[0];
            bool found = false;
            if (c == '%') {
                header = false;
                line.clear();
            } else if (c == 'I') {
                if (line.compare(0, 4, "INCH") == 0) units = {0.00254, 25.4};
                line.clear();
            } else if (c == 'M') {
                if (line.compare(0, 6, "METRIC") == 0) units = {0.001, 1.0};
                line.clear();
            } else if (c == 'T') {
                if (!header) {
                    line.erase(0, 1);
                    const double n = ExcellonNumber(line, {1.0, 1.0}, found);
                    if (!found) {
                        line.clear();
                    } else if (n >= 1) {
                        const int layer = LayerOfTool(static_cast<long long>(std::min(n, 1e9)));
                        out.Put(TVectorRecord{op::PenChange, static_cast<float>(layer), 0.0f, 0.0f});
                        SetDrawMode(kDrawRasterOp, GetPenColour(static_cast<int16_t>(layer)));
                    }
                } else {
                    line.clear();
                }
            } else if (c == 'X' || c == 'Y') {
                line.erase(0, 1);
                const double v = ExcellonNumber(line, units, found);
                if (!found) {
                    line.clear();
                } else {
                    (c == 'X' ? x : y) = v;
                    hit = true;
                }
            } else {
                line.clear();
            }
        }
        if (hit && WithinImportLimit(x) && WithinImportLimit(y) &&
            WriteHit(out, static_cast<float>(x), static_cast<float>(y)))
            ++lines.Hits;
    }
    out.Close();
    CloseFileChecked(file);
    UpdateLayerRecordCounts();
    TellDrillEnd(drillFile, lines, !ended);
}

void ImportGerberDrill(const std::string&) {
    const std::string name = SelectFileInStoredFolder(kImportExportFolderSection, ".NCD", 0, 0);
    if (name.empty()) return;
    ReadGerberDrill(name);
    ZoomToExtents("", 2);
}

void ImportExcellonDrill(const std::string& file) {
    const std::string name = SelectFileInStoredFolder(kImportExportFolderSection, ".NCD", 0, 0);
    if (name.empty()) return;
    ReadExcellonDrill(name, file);
    ZoomToExtents("", 2);
}

}  // namespace zevo
