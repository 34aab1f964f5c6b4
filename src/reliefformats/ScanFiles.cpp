/*
 * Reads laser-scan text files into 16-bit reliefs and writes reliefs as such files. The import
 * collects step sizes, range and counts from the key lines up to "**", then scales one number per
 * line into relief cells; the export writes the same keys and scales back. Neither mirrors the
 * heights, so the menu entries run the relief through the height mirror by way of a temporary
 * file, after the import and before the export. Import errors travel in the shared CalcErrorCode,
 * which the import clears at its start and the menu entry clears again before its warning.
 */
#include "reliefformats/ScanFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefHeader.h"
#include "core/ReliefWorkFiles.h"
#include "core/SaveErrors.h"
#include "core/SystemServices.h"
#include "core/VectorChannels.h"
#include "relief/ReliefCommands.h"
#include "relief/ReliefTransforms.h"
#include "reliefformats/ReliefRasterPanel.h"
#include "reliefformats/SurfaceExports.h"
#include "toolpath/ToolpathServices.h"
#include "ui/FileDlg.h"
#include "ui/RedrawModes.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr uint8_t kScanLineLength = 255;
// The kind passed to TransformReliefStream for mirroring the heights.
constexpr int kHeightMirror = 3;


// Reads the scan file line by line (CR LF or LF, lines cut at 255 characters).
class ScanReader {
public:
    bool Open(const std::string& name) {
        AssignFile(file_, name);
        ResetText(file_);
        return TakeIOResult() == 0 && file_.IsOpen();
    }
    // False at the end of the file (no line).
    bool Line(std::string& line) {
        if (TextEof(file_)) return false;
        line = TextReadLine(file_, kScanLineLength);
        // Blank lines count too, so the progress bar follows the position in the file and not the
        // number of keys found.
        ++lines_;
        return TakeIOResult() == 0;
    }
    [[nodiscard]] int32_t Lines() const { return lines_; }

private:
    TFileVar file_;
    int32_t lines_ = 0;
};

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The value of a header line from the character after the key's "=" on.
bool HeaderValue(const std::string& line, size_t from, double& value) {
    // from is the key's length plus 1: "FullRange=" has 9 letters and passes 10. A line that ends
    // at the "=" has no value and is refused.
    return line.size() > from && ParseScanNumber(line.substr(from), value);
}

std::string TwoDigits(uint16_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "%02u", static_cast<unsigned>(v % 100));
    return text;
}

}  // namespace

bool ParseScanNumber(const std::string& text, double& value) {
    static const char* const kNumberChars = "+-.0123456789E";
    // In "1234 / 50" the run starts at the 1 and ends before the blank, giving 1234. In "ERR 5"
    // the run is the single "E", which is no number, so the result is false although a 5 follows.
    const size_t start = text.find_first_of(kNumberChars);
    if (start == std::string::npos) return false;
    size_t end = text.find_first_not_of(kNumberChars, start);
    if (end == std::string::npos) end = text.size();
    const std::string run = text.substr(start, end - start);
    char* stop = nullptr;
    value = std::strtod(run.c_str(), &stop);
    // The whole run must convert, so "1-2" is refused. value may have been changed even when the
    // result is false.
    return stop != run.c_str() && *stop == '\0' && std::isfinite(value);
}

void ImportScanFile(const std::string& scanFile, const std::string& reliefFile) {
    CalcErrorCode = 0;
    ScanReader in;
    if (!in.Open(scanFile)) {
        CalcErrorCode = kScanErrorOpen;
        return;
    }
    if (GetFileSizeQuiet(scanFile) < 2) {
        CalcErrorCode = kScanErrorFileShort;
        return;
    }
    // The steps have defaults in mm for a header without them. Range and counts start at 0, which
    // the check after the loop refuses, so these three keys must be present.
    double stepX = 0.001, stepY = 0.001, range = 0.0;
    int32_t lines = 0, perLine = 0;
    // The number of lines is not known yet, so the bar runs against the largest count allowed and
    // is started anew for the data.
    ReliefProgressStart(kScanMaxLines);
    std::string line;
    const auto bad = [] { CalcErrorCode = kScanErrorHeader; };
    while (CalcErrorCode == 0 && in.Line(line)) {
        if (line.empty()) continue;
        ReliefProgressStep(std::min(in.Lines(), kScanMaxLines));
        // The reader now stands on the first data line; the same reader goes on from here, so
        // nothing may read ahead.
        if (StartsWith(line, "**")) break;
        double v = 0.0;
        // Both keys have the same length and differ only in their fifth letter, which selects the
        // step to set below.
        if (StartsWith(line, "ScanXStep") || StartsWith(line, "ScanYStep")) {
            if (!HeaderValue(line, 10, v) || v < 0.00001 || v > 100.0) {
                bad();
                break;
            }
            (line[4] == 'X' ? stepX : stepY) = v;
        } else if (StartsWith(line, "FullRange")) {
            // The file gives µm and the relief needs mm: 2500 becomes 2.5. The limits apply to the
            // value in mm.
            if (!HeaderValue(line, 10, v) || v / 1000.0 < 0.00001 || v / 1000.0 >= 1000.0) {
                bad();
                break;
            }
            range = v / 1000.0;
        } else if (StartsWith(line, "NumberDataLines")) {
            if (!HeaderValue(line, 16, v) || std::nearbyint(v) < 1 || std::nearbyint(v) > kScanMaxLines) {
                bad();
                break;
            }
            lines = static_cast<int32_t>(std::nearbyint(v));
        } else if (StartsWith(line, "NumberDataInLine")) {
            if (!HeaderValue(line, 17, v) || std::nearbyint(v) < 1 || std::nearbyint(v) > kScanMaxValuesPerLine) {
                bad();
                break;
            }
            perLine = static_cast<int32_t>(std::nearbyint(v));
        }
    }
    if (CalcErrorCode != 0) return;
    // Catches keys that never came, since a value out of range has already ended the header loop
    // with an error.
    if (lines < 1 || perLine < 1 || range < 0.00001 || range >= 1000.0) {
        bad();
        return;
    }
    TReliefHeader h{};
    h.Format = kReliefFormat16;
    h.HeightKind = 0;
    h.Rows = static_cast<uint16_t>(lines);
    h.Columns = static_cast<uint16_t>(perLine);
    h.ZStep = PickZStep(static_cast<float>(range));
    h.MinRaw = 0;
    // The range is that of the scanner, not that of the values read. The height mirror works with
    // MinRaw and MaxRaw, so the result does not depend on the highest distance that occurs.
    h.MaxRaw = static_cast<int16_t>(std::min(32767.0, std::nearbyint(range / h.ZStep)));
    h.CellSizeX = static_cast<float>(stepX);
    h.CellSizeY = static_cast<float>(stepY);
    h.MinHeight = 0.0f;
    h.MaxHeight = static_cast<float>(range);
    SurfaceOutput out;
    if (!out.Create(reliefFile)) {
        CalcErrorCode = kReliefStatusCreate;
        return;
    }
    out.Put(&h, sizeof h);
    std::vector<int16_t> row(static_cast<size_t>(perLine));
    // Raw steps per scan unit. With a range of 2.5 mm and a Z step of 0.001 the value 32767
    // becomes 2500 and 6553 becomes 500.
    const double scale = range / kScanMaxValue / h.ZStep;
    ReliefProgressStart(lines);
    for (int32_t r = 0; r < lines && CalcErrorCode == 0; ++r) {
        for (int32_t c = 0; c < perLine; ++c) {
            if (!in.Line(line)) {
                // The row begun is not written; the target keeps its header and the full rows
                // before it.
                CalcErrorCode = kScanErrorDataShort;
                break;
            }
            double v = 0.0;
            // A line without a number counts as 0 and still fills its cell, so the cells after it
            // keep their places. The reset is needed because a failed parse may leave something in
            // v.
            if (!ParseScanNumber(line, v)) v = 0.0;
            v = std::clamp(std::nearbyint(v), 0.0, static_cast<double>(kScanMaxValue));
            row[static_cast<size_t>(c)] = static_cast<int16_t>(std::nearbyint(v * scale));
        }
        if (CalcErrorCode != 0) break;
        out.Put(row.data(), row.size() * 2);
        ReliefProgressStep(r + 1);
    }
    out.Close();
    // Write failures are asked for after closing, and an error found earlier keeps its code.
    if (CalcErrorCode == 0 && out.Failed()) CalcErrorCode = kReliefStatusBlock;
}

bool ExportScanFile(const std::string& reliefFile, const std::string& scanFile) {
    TMemoryRelief relief;
    if (GetFileSizeQuiet(reliefFile) < kReliefHeaderSize) return false;
    LoadReliefRaw(reliefFile, relief);
    TReliefHeader h = relief.Header;
    ValidateReliefHeader(h);
    // The full range in µm, rounded up; the small allowance keeps a whole number of µm
    // from being raised by the float error of MaxRaw x ZStep.
    const double exact = static_cast<double>(h.MaxRaw) * h.ZStep * 1000.0;
    // With MaxRaw 2500 and a Z step of 0.001 stored as a float, the product is slightly above
    // 2500. The allowance of about 0.0035 brings it just below, and rounding up gives 2500 instead
    // of 2501.
    double fullRange = std::ceil(exact - (1e-3 + std::fabs(exact) * 1e-6));
    // A flat relief with MaxRaw 0 would give 0, which is a divisor further down and is refused by
    // the import.
    if (fullRange < 1.0) fullRange = 1.0;
    SurfaceOutput out;
    if (!out.CreateUserFile(scanFile)) {
        ShowWriteErrorOf(scanFile);
        return false;
    }
    uint16_t year = 0, month = 0, day = 0, weekday = 0, hour = 0, minute = 0, second = 0, hundredths = 0;
    GetDateToday(year, month, day, weekday);
    GetTimeOfDay(hour, minute, second, hundredths);
    out.PutLine("Date=" + TwoDigits(day) + "." + TwoDigits(month) + "." + std::to_string(year));
    out.PutLine("Time=" + TwoDigits(hour) + ":" + TwoDigits(minute) + ":" + TwoDigits(second));
    // Fixed entries; the import here skips keys it does not know.
    for (const char* text : {"FileType=ASCIIFile", "Info1=filtered", "Info2=minintensity 1", "Info3=0",
                             "SavedData=10010000", "PositionData=False", "SeperationChar=/", "DataType=IntegerData"})
        out.PutLine(text);
    out.PutLine("ScanX=" + FormatNumber(0, 4, static_cast<float>(h.Columns) * h.CellSizeX));
    out.PutLine("ScanY=" + FormatNumber(0, 4, static_cast<float>(h.Rows) * h.CellSizeY));
    out.PutLine("ScanXStep=" + FormatNumber(0, 4, h.CellSizeX));
    out.PutLine("ScanYStep=" + FormatNumber(0, 4, h.CellSizeY));
    out.PutLine("ScanMinDistVal=0.0000");
    out.PutLine("ScanMaxDistVal=" + FormatNumber(0, 4, static_cast<float>(fullRange)));
    out.PutLine("SampleRate=100");
    out.PutLine("Average=1");
    out.PutLine("FullRange=" + std::to_string(static_cast<int64_t>(fullRange)));
    out.PutLine("VisibleDataRow=0");
    out.PutLine("NumberDataLines=" + std::to_string(h.Rows));
    out.PutLine("NumberDataInLine=" + std::to_string(h.Columns));
    for (const char* text : {"InvalidData=0", "Mirror=0", "Flip=1", "Rotate=0", "**"}) out.PutLine(text);
    if (relief.HasRows() && !relief.IsFloat()) {
        // The inverse of the import's scale. With a full range of 2500 µm and a Z step of 0.001,
        // raw 500 becomes 0.5 / 2.5 x 32767 = 6553 and raw 2500 becomes 32767.
        const double factor = static_cast<double>(h.ZStep) / (fullRange / 1000.0) * kScanMaxValue;
        const std::vector<int16_t> cells = SurfaceCells(relief);
        for (const int16_t raw : cells) {
            const auto value = static_cast<int64_t>(std::nearbyint(raw * factor));
            // The import takes the first number of the line and stops at the blank, so the part
            // after it does not disturb reading the file back.
            out.PutLine(std::to_string(value) + " / 50");
        }
    }
    out.Close();
    if (out.Failed()) {
        ShowWriteErrorOf(scanFile);
        return false;
    }
    return true;
}

void ChooseAndImportScan() {
    if (FloatReliefMode != 0) {
        ShowErrorMessage(kMsgScanNotForFloatRelief);
        return;
    }
    const std::string name = SelectFileInStoredFolder(kImportExportFolderSection, ".DAT", 0, 0);
    if (name.empty()) return;
    const std::string temp = kScanTempRelief;
    ImportScanFile(name, temp);
    if (CalcErrorCode != 0) {
        // The code is shared by the program, so it is cleared before the warning and does not look
        // like an error of a later calculation. The working relief has not been touched yet.
        CalcErrorCode = 0;
        ShowWarning(GetMessageText(kMsgScanImportFailed, -39) + "\r\n" + name);
        return;
    }
    // The mirrored relief is made beside the working relief, which it replaces when whole.
    if (!TakeNewWorkingRelief([&](const std::string& made) { return TransformReliefStream(temp, made, kHeightMirror); }))
        return;
    DeleteRoTmrFiles();
    RedrawInRect("", PlateRect, kReliefRedrawMode);
}

void ChooseAndExportScan() {
    if (FloatReliefMode != 0) {
        ShowErrorMessage(kMsgScanNotForFloatRelief);
        return;
    }
    const std::string name = SelectFileInStoredFolder(kExportFolderSection, ".DAT", 0, 1);
    if (name.empty()) return;
    const std::string temp = kScanTempRelief;
    // The mirror turns heights into distances: with a raw range of 0 to 2500, a cell of 500
    // becomes 2000. The working relief is only read, and the export takes the mirrored copy.
    if (!TransformReliefStream(ReliefFileName, temp, kHeightMirror)) return;
    ExportScanFile(temp, name);
}

}  // namespace zevo
