#include "core/WorkFiles.h"
#include "text/SignText.h"

#include <cmath>
#include <cstring>

#include "core/CheckedFiles.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "ui/ViewTransform.h"

namespace zevo {

TSignParams SignParams;
TTextLine CurrentTextLine;
TTextLineFrame CurrentTextLineFrame;
int16_t CurrentTextLineNumber = 1;

void ResetSignTextState() {
    std::memset(static_cast<void*>(&SignParams), 0, sizeof SignParams);
    std::memset(static_cast<void*>(&CurrentTextLine), 0, sizeof CurrentTextLine);
    ClearTextLineFrame(CurrentTextLineFrame);
    CurrentTextLineNumber = 1;
}

std::string SignTextFileName() { return WorkFolder + kSignTextFile; }

namespace {

// Opens the sign text file for reading and writing, creating it when missing.
bool OpenSignTextFile(TFileVar& f) {
    const std::string name = SignTextFileName();
    AssignFileChecked(f, name);
    if (FileOrMatchExists(name))
        ResetFileChecked(f, 1, 2);
    else
        RewriteFileChecked(f, 1);
    return f.IsOpen();
}

// Writes the header over the start of an open file; false when it fell short.
bool WriteHeaderAt0(TFileVar& f, const TSignParams& header) {
    SeekFile(f, 0);
    TakeIOResult();
    int32_t written = 0;
    BlockWriteLong(f, &header, kSignParamsSize, written);
    return written == kSignParamsSize;
}

// A text line's magnitude test that also fails for values that are not numbers.
bool Within(float value, float limit) { return std::fabs(value) <= limit; }

}  // namespace

// ---- Header ------------------------------------------------------------------------

void InitSignParams(TSignParams& header) {
    const TWorldRect plate = PlateRect;
    const TWorldRect margins = PlateMargins;
    header.SignFrame = plate;
    header.MarginLeft = margins.X1;
    header.MarginTop = margins.Y2;
    header.MarginRight = margins.X2;
    header.MarginBottom = margins.Y1;
    header.MarginFlags = 7;
    header.LineCount = 0;
    header.Gr = 150.0f;
    header.Kl = 75.0f;
    header.Ho = 50.0f;
    header.Ti = 50.0f;
    header.Ve = 150.0f;
    header.Ne = 10.0f;
    header.Wa = 1.0f;
    header.Percent65 = 110.0f;
    header.Sp = 150.0f;
    header.Sv = 10.0f;
    header.Nr = 1;
    header.PropertyStart = 0;
    header.PropertyEnd = 0;
    std::memset(header.Reserved105, 0, sizeof header.Reserved105);
    std::memset(header.Reserved161, 0, sizeof header.Reserved161);
    header.LayoutDistance = 3.0f;
    header.Version = 8;
    for (auto& line : header.FileNote) line = "";
    ClearFileNote();
    CurrentTextLineNumber = 1;
}

void ReadSignParams(TSignParams& header) {
    TFileVar f;
    if (!OpenSignTextFile(f)) return;
    if (FileSizeChecked(f) < kSignParamsSize) {
        CloseFileChecked(f);
        InitSignParams(header);
        PutSignParams(header, 0);
        return;
    }
    int32_t read = 0;
    BlockReadLong(f, &header, kSignParamsSize, read);
    CloseFileChecked(f);
}

void LoadSignParams() { ReadSignParams(SignParams); }

bool PutSignParams(TSignParams& header, int16_t n) {
    if (header.LineCount < n) header.LineCount = n;
    TFileVar f;
    if (!OpenSignTextFile(f)) return false;
    const bool ok = WriteHeaderAt0(f, header);
    CloseFileChecked(f);
    return ok;
}

void ResetSignText() {
    ReadSignParams(SignParams);
    const TWorldRect plate = PlateRect;
    const TWorldRect margins = PlateMargins;
    SignParams.SignFrame = plate;
    SignParams.MarginLeft = margins.X1;
    SignParams.MarginTop = margins.Y2;
    SignParams.MarginRight = margins.X2;
    SignParams.MarginBottom = margins.Y1;
    SignParams.LineCount = 0;
    CurrentTextLineNumber = 0;
    TFileVar f;
    AssignFileChecked(f, SignTextFileName());
    RewriteFileChecked(f, 1);
    if (f.IsOpen()) {
        WriteHeaderAt0(f, SignParams);
        CloseFileChecked(f);
    }
    CurrentTextLineNumber = 1;
    CreateEmptyFile(WorkFolder + kScratchFile);
    SetDefaultTextLine(CurrentTextLine);
    ClearTextLineFrame(CurrentTextLineFrame);
}

void ClearFileNote() {
    for (auto& line : SignParams.FileNote) {
        std::memset(static_cast<void*>(&line), 0, sizeof line);
    }
    // Written as it is: raising the line count here would announce lines that do not exist.
    PutSignParams(SignParams, 0);
}

void FixSignSerialNumber(TSignParams& header) {
    const int64_t nr = header.Nr;
    if (nr == 0 || nr > 100000 || nr < -100000) header.Nr = 1;
}

namespace {

// The header of the sign text file and the file's size; false when it has no header.
bool PeekSignText(TSignParams& header, int32_t& size) {
    const std::string name = SignTextFileName();
    if (!FileOrMatchExists(name)) return false;
    size = GetFileSizeBytes(name);
    if (size < kSignParamsSize) return false;
    return ReadFileStart(name, &header, kSignParamsSize);
}

}  // namespace

bool HasTextObjects() {
    TSignParams header;
    int32_t size = 0;
    return PeekSignText(header, size) && header.LineCount > 0;
}

bool SignTextHasContent() {
    TSignParams header;
    int32_t size = 0;
    if (!PeekSignText(header, size) || size < kSignParamsSize + kTextLineRecordSize) return false;
    if (header.LineCount > 1) return true;
    if (header.LineCount != 1) return false;
    uint8_t bytes[kSignParamsSize + kTextLineSize];
    if (!ReadFileStart(SignTextFileName(), bytes, sizeof bytes)) return false;
    TTextLine line;
    std::memcpy(static_cast<void*>(&line), bytes + kSignParamsSize, sizeof line);
    return IsTextLineActive(line);
}

bool ReadSignTextContent() {
    const std::string signFile = SignTextFileName();
    if (!FileOrMatchExists(signFile) || GetFileSizeBytes(signFile) < kSignParamsSize + kTextLineRecordSize)
        return false;
    uint8_t bytes[kSignParamsSize + kTextLineSize];
    if (!ReadFileStart(signFile, bytes, sizeof bytes)) return false;
    std::memcpy(static_cast<void*>(&SignParams), bytes, kSignParamsSize);
    if (SignParams.LineCount == 1) {
        std::memcpy(static_cast<void*>(&CurrentTextLine), bytes + kSignParamsSize, kTextLineSize);
        return CurrentTextLine.Text.len > 0;
    }
    return SignParams.LineCount > 1;
}

// ---- Text lines --------------------------------------------------------------------

void SetDefaultTextLine(TTextLine& line) {
    ReadParamSection(kCharacterParamSection, &line, sizeof line);
    TTextLine probe = line;
    probe.Text = "A";
    if (IsUnusedTextLine(probe)) {
        DefaultSection38();
        ReadParamSection(kCharacterParamSection, &line, sizeof line);
    }
    const TWorldRect plate = PlateRect;
    const TWorldRect margins = PlateMargins;
    line.X = (plate.X1 + plate.X2) / 2.0f;
    line.Y = plate.Y1 + (100.0f - margins.Y2) / 100.0f * (plate.Y2 - plate.Y1) - 10.0f;
    line.Text = "";
    line.Layer = CurrentLayer;
}

void LoadDefaultTextLine() {
    ReadParamSection(kCharacterParamSection, &CurrentTextLine, sizeof CurrentTextLine);
    if (IsInvalidTextLine(CurrentTextLine)) DefaultSection38();
}

bool IsInvalidTextLine(const TTextLine& line) {
    if (!Within(line.X, 10000.0f) || !Within(line.Y, 10000.0f)) return true;
    if (!(line.Height >= 0.01f && line.Height <= 10000.0f)) return true;
    if (line.Kind != 'B' && line.Kind != 'T' && line.Kind != 'V') return true;
    const float width = std::fabs(line.WidthFactor);
    if (!(width >= 0.01f && width <= 10000.0f)) return true;
    const float lineWidth = std::fabs(line.Width);
    if (!(lineWidth >= 0.001f && lineWidth <= 10000.0f)) return true;
    if (!Within(line.Slant, 50.0f) || !Within(line.Spacing, 10000.0f)) return true;
    const float radius = std::fabs(line.ArcRadius);
    if (!(radius <= 10000.0f) || (radius > 0.0f && radius < 1.0f)) return true;
    if (!Within(line.Rotation, 360.0f)) return true;
    return line.Text.len > kMaxTextLength;
}

bool IsUnusedTextLine(const TTextLine& line) { return line.Text.len == 0 || IsInvalidTextLine(line); }

bool IsTextLineActive(TTextLine& line) {
    if (line.Text.len > kMaxTextLength) line.Text.len = static_cast<uint8_t>(kMaxTextLength);
    return line.Text.len > 0;
}

void ClearTextLineFrame(TTextLineFrame& frame) { std::memset(static_cast<void*>(&frame), 0, sizeof frame); }

}  // namespace zevo
