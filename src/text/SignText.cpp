/*
 * Keeps the sign text in a work file: a header, then fixed-size records numbered from 1, each with
 * 160 line bytes and a frame behind them. SignParams, CurrentTextLine and CurrentTextLineNumber
 * are the shared state in memory. ReadTextLine and TextLineOffset go by the line count in
 * SignParams, so the header has to be loaded before them; the walks over the file and the copy
 * read a header of their own. Deleting takes two steps: a line's text length is set to 0, then
 * PackTextLines copies the remaining lines and puts the copy in place of the file.
 */
#include "core/WorkFiles.h"
#include "text/SignText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "core/CheckedFiles.h"
#include "core/EventLog.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "ui/ViewTransform.h"

namespace zevo {

TSignParams SignParams;
TTextLine CurrentTextLine;
TTextLineFrame CurrentTextLineFrame;
int16_t CurrentTextLineNumber = 1;

// Clears memory only; the file keeps its content. SignParams is all zero afterwards, not at the
// values of InitSignParams, so ReadTextLine gives default lines until a header is read.
void ResetSignTextState() {
    std::memset(static_cast<void*>(&SignParams), 0, sizeof SignParams);
    std::memset(static_cast<void*>(&CurrentTextLine), 0, sizeof CurrentTextLine);
    ClearTextLineFrame(CurrentTextLineFrame);
    CurrentTextLineNumber = 1;
}

std::string SignTextFileName() { return WorkFilePath(kSignTextFile); }

// A missing file is created empty, so callers can get an open file that is shorter than a header
// and have to check its size before reading.
bool OpenSignTextFile(TFileVar& f) {
    const std::string name = SignTextFileName();
    AssignFileChecked(f, name);
    if (FileOrMatchExists(name))
        ResetFileChecked(f, 1, 2);
    else
        RewriteFileChecked(f, 1);
    return f.IsOpen();
}

namespace {

// The warning of kTextLineIndexWarning on the screen; the event log keeps the German text.
constexpr int16_t kMsgTextLineIndexWarning = 5463;

// Writes the header over the start of an open file; false when it fell short.
bool WriteHeaderAt0(TFileVar& f, const TSignParams& header) {
    // The byte count of the write decides the answer; the result of the seek is only taken.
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
    // This writes SignParams to the file, not header, and so comes after the fields are set. When
    // header is SignParams, the new values reach the file here; any other header has to be written
    // by the caller, as ReadSignParams does.
    ClearFileNote();
    CurrentTextLineNumber = 1;
}

void ReadSignParams(TSignParams& header) {
    TFileVar f;
    if (!OpenSignTextFile(f)) return;
    if (FileSizeChecked(f) < kSignParamsSize) {
        // Closed first, because InitSignParams and PutSignParams both open the same file again.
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
    // The count only grows here: n = 5 lifts a count of 3 to 5, while n = 2 leaves it at 3. A
    // smaller count has to be set in the header before the call.
    if (header.LineCount < n) header.LineCount = n;
    TFileVar f;
    if (!OpenSignTextFile(f)) return false;
    const bool ok = WriteHeaderAt0(f, header);
    CloseFileChecked(f);
    return ok;
}

void ResetSignText() {
    // The old header is read before the file is emptied, so settings such as Gr, Nr and the file
    // note carry over; only the frame, the margins and the line count start afresh.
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
    // Drops the line records. With the header written next, the file is exactly one header long
    // and agrees with the line count of 0.
    RewriteFileChecked(f, 1);
    if (f.IsOpen()) {
        WriteHeaderAt0(f, SignParams);
        CloseFileChecked(f);
    }
    CurrentTextLineNumber = 1;
    CreateEmptyFile(WorkFilePath(kScratchFile));
    SetDefaultTextLine(CurrentTextLine);
    ClearTextLineFrame(CurrentTextLineFrame);
}

void ClearFileNote() {
    for (auto& line : SignParams.FileNote) {
        // Zeroing the whole field leaves none of the old note's bytes to be written to the file.
        std::memset(static_cast<void*>(&line), 0, sizeof line);
    }
    // Written as it is: raising the line count here would announce lines that do not exist.
    PutSignParams(SignParams, 0);
}

// Changes only the header in memory. The limits themselves pass: 100000 stays, 100001 becomes 1.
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

// Goes by the header's count alone, so lines whose text is empty count too. Unlike ReadSignParams,
// it neither creates a missing file nor touches SignParams.
bool HasTextObjects() {
    TSignParams header;
    int32_t size = 0;
    return PeekSignText(header, size) && header.LineCount > 0;
}

bool SignTextHasContent() {
    TSignParams header;
    int32_t size = 0;
    if (!PeekSignText(header, size) || size < kSignParamsSize + kTextLineRecordSize) return false;
    // Two or more lines count as content without a look at their texts; only a single line has to
    // have text.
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
    // From here on SignParams is replaced even when the answer is false, for example with a line
    // count of 0. CurrentTextLine changes only when the count is exactly 1.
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
    // An empty text alone would make the line unused. With "A" in the probe, only the other fields
    // decide whether the stored defaults can be used.
    probe.Text = "A";
    if (IsUnusedTextLine(probe)) {
        DefaultSection38();
        // Read again because line still holds the rejected values.
        ReadParamSection(kCharacterParamSection, &line, sizeof line);
    }
    const TWorldRect plate = PlateRect;
    const TWorldRect margins = PlateMargins;
    line.X = (plate.X1 + plate.X2) / 2.0f;
    // The top margin acts as a percentage of the plate height: with a plate from 0 to 200 and
    // margins.Y2 = 10, Y is 0 + 0.9 x 200 - 10 = 170.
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
    // The ranges are written as a negated "inside" test because comparisons with NaN are false:
    // NaN then counts as invalid, whereas a test for "below or above" would let it pass.
    if (!(line.Height >= 0.01f && line.Height <= 10000.0f)) return true;
    if (line.Kind != 'B' && line.Kind != 'T' && line.Kind != 'V') return true;
    // A negative factor is valid, since only its magnitude is tested; 0 is not. The same holds for
    // Width below.
    const float width = std::fabs(line.WidthFactor);
    if (!(width >= 0.01f && width <= 10000.0f)) return true;
    const float lineWidth = std::fabs(line.Width);
    if (!(lineWidth >= 0.001f && lineWidth <= 10000.0f)) return true;
    if (!Within(line.Slant, 50.0f) || !Within(line.Spacing, 10000.0f)) return true;
    const float radius = std::fabs(line.ArcRadius);
    // A radius of 0 passes, and so does a magnitude from 1 to 10000; 0.5 does not.
    if (!(radius <= 10000.0f) || (radius > 0.0f && radius < 1.0f)) return true;
    if (!Within(line.Rotation, 360.0f)) return true;
    return line.Text.len > kMaxTextLength;
}

bool IsUnusedTextLine(const TTextLine& line) { return line.Text.len == 0 || IsInvalidTextLine(line); }

// Not a pure test: a length above kMaxTextLength is cut to that limit in the caller's line, which
// keeps later loops over the characters inside the text.
bool IsTextLineActive(TTextLine& line) {
    if (line.Text.len > kMaxTextLength) line.Text.len = static_cast<uint8_t>(kMaxTextLength);
    return line.Text.len > 0;
}

void ClearTextLineFrame(TTextLineFrame& frame) { std::memset(static_cast<void*>(&frame), 0, sizeof frame); }

namespace {

// The nine alignments: left, centred or right on the baseline, the middle or the top.
constexpr uint8_t kAlignments[] = {76, 90, 82, 140, 154, 146, 204, 218, 210};
constexpr uint8_t kDefaultAlignment = 90;
constexpr uint16_t kMaxTextLineLayer = 50;

// The replacement when the test says the value is bad (counted), else the value. Packed
// fields are taken and given back by value.
template <typename T>
T Repaired(T value, bool bad, std::type_identity_t<T> replacement, int& count) {
    // T is deduced from value alone, so a literal such as 0 or 'K' is converted to the field's
    // type. Callers assign the result in either case; count tells whether anything changed.
    if (!bad) return value;
    ++count;
    return replacement;
}

void RepairRotation(TTextLine& line, int& count) {
    line.Rotation = Repaired(line.Rotation, !Within(line.Rotation, 360.0f), 0.0f, count);
}

bool IsKnownAlignment(uint8_t alignment) {
    for (uint8_t a : kAlignments)
        if (a == alignment) return true;
    return false;
}

// The number of line records of an open sign text file that are lines: its header's line
// count, held to the records of at least 160 bytes the file holds (and to 4000).
int32_t LinesInFile(TFileVar& f, const TSignParams& header) {
    const int64_t size = FileSizeOf(f);
    TakeIOResult();
    // Needed because integer division cuts toward zero: one byte too few would otherwise give -1 /
    // kTextLineRecordSize + 1 = 1 line.
    if (size < kSignParamsSize + kTextLineSize) return 0;
    // The last record may lack its frame. A header, one full record and 160 more bytes give
    // kTextLineRecordSize / kTextLineRecordSize + 1 = 2 lines; with one byte less it is 1.
    const int64_t records = (size - kSignParamsSize - kTextLineSize) / kTextLineRecordSize + 1;
    int64_t count = std::min<int64_t>(header.LineCount, records);
    count = std::min<int64_t>(count, kMaxTextLines);
    return static_cast<int32_t>(std::max<int64_t>(count, 0));
}

// Record 1 starts directly behind the header, so n has to be at least 1.
int64_t RecordAt(int32_t n) { return kSignParamsSize + int64_t{n - 1} * kTextLineRecordSize; }

// Reads the 160 line bytes of record n; false when they are not all there.
bool ReadLineBytes(TFileVar& f, int32_t n, TTextLine& line) {
    // After a false answer the line may be partly overwritten, so callers stop or leave it unused.
    SeekFile(f, RecordAt(n));
    if (TakeIOResult() != 0) return false;
    uint32_t got = 0;
    BlockRead(f, &line, kTextLineSize, got);
    TakeIOResult();
    return got == static_cast<uint32_t>(kTextLineSize);
}

// Writes the 160 line bytes of record n; false when the write fell short.
bool WriteLineBytes(TFileVar& f, int32_t n, const TTextLine& line) {
    // The frame behind the line bytes is not touched; a changed line keeps the frame stored with
    // it.
    SeekFile(f, RecordAt(n));
    if (CheckIOResult() != 0) return false;
    int32_t written = 0;
    BlockWriteLong(f, &line, kTextLineSize, written);
    return written == kTextLineSize;
}

// Calls change for every line of "HS01.TMP" (opened read-write, created when missing) and
// writes back the lines it changed.
template <typename Change>
void ChangeTextLines(Change change) {
    // The callback returns true when its line has to go back to the file. One that only counts
    // returns false, and then no line is written.
    TFileVar f;
    if (!OpenSignTextFile(f)) return;
    TSignParams header{};
    // Stays 0 for a file just created or one with a short header, so the loop does not run and the
    // file is left as it is.
    int32_t count = 0;
    if (FileSizeOf(f) >= kSignParamsSize) {
        int32_t read = 0;
        SeekFile(f, 0);
        BlockReadLong(f, &header, kSignParamsSize, read);
        if (read == kSignParamsSize) count = LinesInFile(f, header);
    }
    TakeIOResult();
    for (int32_t n = 1; n <= count; ++n) {
        TTextLine line;
        // The first failed read or write ends the walk; lines changed before it stay changed in
        // the file.
        if (!ReadLineBytes(f, n, line)) break;
        if (change(line) && !WriteLineBytes(f, n, line)) break;
    }
    CloseFileChecked(f);
}

}  // namespace

int RepairTextLine(TTextLine& line) {
    int count = RepairTextLineButSpacing(line);
    line.LineSpacing =
        Repaired(line.LineSpacing, !(line.LineSpacing >= 0.0f && line.LineSpacing <= 10000.0f), 15.0f, count);
    return count;
}

// The ranges differ from those of IsInvalidTextLine: a height of 0.007 is kept here but invalid
// there, and a spacing of -1 is valid there but becomes 2.5 here. LineSpacing is left to
// RepairTextLine.
int RepairTextLineButSpacing(TTextLine& line) {
    int count = 0;
    line.X = Repaired(line.X, !Within(line.X, 10000.0f), 0.0f, count);
    line.Y = Repaired(line.Y, !Within(line.Y, 10000.0f), 0.0f, count);
    if (line.FontFile.len > 12) {
        line.FontFile.len = 12;
        ++count;
    }
    RepairRotation(line, count);
    line.Case = Repaired(line.Case, line.Case != 'G' && line.Case != 'K', 'K', count);
    line.Height = Repaired(line.Height, !(line.Height >= 0.005f && line.Height <= 9999.99f), 10.0f, count);
    line.Kind = Repaired(line.Kind, line.Kind != 'B' && line.Kind != 'T' && line.Kind != 'V', 'V', count);
    // An infinite factor is repaired like one that is not a number: it would put every
    // letter at infinity.
    const float factor = std::fabs(line.WidthFactor);
    line.WidthFactor = Repaired(line.WidthFactor, !(factor >= 0.001f) || std::isinf(factor), 1.0f, count);
    const float lineWidth = std::fabs(line.Width);
    line.Width = Repaired(line.Width, !(lineWidth >= 0.001f && lineWidth <= 10000.0f), 1.0f, count);
    line.Slant = Repaired(line.Slant, !Within(line.Slant, 50.0f), 0.0f, count);
    line.Spacing = Repaired(line.Spacing, !(line.Spacing >= 0.0f && line.Spacing <= 10000.0f), 2.5f, count);
    line.Alignment = Repaired(line.Alignment, !IsKnownAlignment(line.Alignment), kDefaultAlignment, count);
    const float radius = std::fabs(line.ArcRadius);
    // Zero is kept as it is. Infinity, NaN and magnitudes between 0 and 1 become 0, while a finite
    // radius above 10000 stays, although IsInvalidTextLine rejects it.
    line.ArcRadius =
        Repaired(line.ArcRadius, !std::isfinite(radius) || (radius > 0.0f && radius < 1.0f), 0.0f, count);
    RepairRotation(line, count);
    line.Direction = Repaired(line.Direction, line.Direction != 'P' && line.Direction != 'N', 'P', count);
    if (line.Text.len > kMaxTextLength) {
        // An overlong text is emptied here, not cut as in IsTextLineActive, so PackTextLines would
        // drop the line once it is stored this way.
        line.Text.len = 0;
        ++count;
    }
    line.Layer = Repaired(line.Layer, line.Layer > kMaxTextLineLayer, 0, count);
    return count;
}

// ---- Lines of the file -------------------------------------------------------------------

int32_t TextLineOffset(int32_t i) {
    // Here i counts records from 0, and the result leaves out the header. With a LineCount of 3
    // the highest index is 4, one past the end of the lines; i = 9 is reported and then treated as
    // 4.
    const int32_t last = SignParams.LineCount + 1;
    if (i > last) {
        const std::string number = std::to_string(i) + "!";
        ShowWarning((GetMessageText(kMsgTextLineIndexWarning, -39) + number).substr(0, 40));
        WriteEventLog(0, (kTextLineIndexWarning + number).substr(0, 40));
        i = last;
    }
    if (i < 1) return 0;
    return std::min<int32_t>(i, kMaxTextLines) * kTextLineRecordSize;
}

void ReadTextLine(TFileVar& file, int32_t n, TTextLine& line) {
    // The line count is asked first: a line behind it is no line, and its offset would warn.
    if (n < 1 || n > SignParams.LineCount) {
        SetDefaultTextLine(line);
        return;
    }
    const int64_t size = FileSizeOf(file);
    TakeIOResult();
    // Only the 160 line bytes have to be there; a last record without its frame can still be read.
    if (size < int64_t{kSignParamsSize} + TextLineOffset(n - 1) + kTextLineSize) {
        SetDefaultTextLine(line);
        return;
    }
    SeekFile(file, kSignParamsSize + int64_t{TextLineOffset(n - 1)});
    CheckIOResult();
    int32_t read = 0;
    BlockReadLong(file, &line, kTextLineSize, read);
    if (read < kTextLineSize) {
        SetDefaultTextLine(line);
        return;
    }
    // Repairs the copy in memory only. The early exits above fill in a default line instead, so a
    // caller gets a usable line but no sign that line n was missing.
    RepairTextLine(line);
}

void ReadTextLineFromFile(int32_t n, TTextLine& line) {
    TFileVar f;
    const std::string name = SignTextFileName();
    AssignFileChecked(f, name);
    // Opened only when it exists, so reading creates no file; f then stays closed and the default
    // line is given. The line count still comes from SignParams, not from this file's header.
    if (FileOrMatchExists(name)) ResetFileChecked(f, 1, 0);
    if (!f.IsOpen()) {
        SetDefaultTextLine(line);
        return;
    }
    ReadTextLine(f, n, line);
    CloseFileChecked(f);
}

// Goes by size alone: a single byte behind the header is enough, and the header's line count is
// not asked.
bool HasTextLines() {
    const std::string name = SignTextFileName();
    return FileOrMatchExists(name) && GetFileSizeBytes(name) > kSignParamsSize;
}

uint16_t CountLayerTextLines(int16_t layer) {
    uint16_t count = 0;
    ChangeTextLines([&](TTextLine& line) {
        // With -1 the lines of every layer count, including layers above 50, which
        // CountTextCharsPerLayer leaves out.
        if (line.Text.len > 0 && (layer == -1 || line.Layer == static_cast<uint16_t>(layer))) ++count;
        return false;
    });
    return count;
}

void CountTextCharsPerLayer(TLayerTextCounts& counts) {
    counts.fill(TLayerTextCount{});
    // Replaces SignParams with the header in the file, and comes before the open below because it
    // opens and closes the same file itself.
    ReadSignParams(SignParams);
    TFileVar f;
    if (!OpenSignTextFile(f)) return;
    const int64_t size = FileSizeOf(f);
    TakeIOResult();
    // Counts only records that are complete with their frame, which is stricter than LinesInFile:
    // a last record of just 160 bytes is a line there but is not counted here.
    const int64_t whole = size < kSignParamsSize ? 0 : (size - kSignParamsSize) / kTextLineRecordSize;
    const int32_t count = static_cast<int32_t>(std::min<int64_t>(whole, LinesInFile(f, SignParams)));
    for (int32_t n = 1; n <= count; ++n) {
        TTextLine line;
        if (!ReadLineBytes(f, n, line)) break;
        // The layer test keeps the index into counts within 0 to 50.
        if (!IsTextLineActive(line) || line.Layer > kMaxTextLineLayer) continue;
        TLayerTextCount& entry = counts[line.Layer];
        ++entry.Lines;
        // Spaces and control codes do not count, so "A B" adds 2. The cast keeps codes above 127
        // from being negative where char is signed.
        for (size_t k = 0; k < line.Text.len; ++k)
            if (static_cast<uint8_t>(line.Text.chars[k]) > 32) ++entry.Chars;
    }
    CloseFileChecked(f);
}

void BlankAllTextLines() {
    ChangeTextLines([](TTextLine& line) {
        // One space, not an empty text: the length stays 1, so the lines remain active and
        // PackTextLines keeps them.
        line.Text = " ";
        return true;
    });
}

void DeactivateLayerTextLines(int16_t layer) {
    // Only the length is cleared; the records keep their places and numbers until PackTextLines
    // runs. Here -1 does not stand for all layers, since the cast makes it 65535.
    ChangeTextLines([&](TTextLine& line) {
        if (line.Layer != static_cast<uint16_t>(layer)) return false;
        line.Text.len = 0;
        return true;
    });
}

void DeleteLayerTextLines(int16_t layer) {
    DeactivateLayerTextLines(layer);
    PackTextLines();
}

namespace {

// CopyActiveTextLines, telling whether the target was written whole.
bool CopyActiveLines(const std::string& source, const std::string& target, bool& dropped) {
    // The source and target have to be different files, because the target is rewritten while the
    // source is still being read. CurrentTextLineNumber goes back to 1 even when the copy fails.
    dropped = false;
    CurrentTextLineNumber = 1;
    TFileVar in;
    AssignFileChecked(in, source);
    if (!FileOrMatchExists(source)) return false;
    ResetFileChecked(in, 1, 0);
    if (!in.IsOpen()) return false;
    TSignParams header{};
    int32_t read = 0;
    if (FileSizeOf(in) >= kSignParamsSize) BlockReadLong(in, &header, kSignParamsSize, read);
    TakeIOResult();
    if (read != kSignParamsSize) {
        CloseFileChecked(in);
        return false;
    }
    const int32_t count = LinesInFile(in, header);
    TFileVar out;
    AssignFileChecked(out, target);
    RewriteFileChecked(out, 1);
    if (!out.IsOpen()) {
        CloseFileChecked(in);
        return false;
    }
    int32_t written = 0;
    // Written first to take up its space, still with the old line count; the count of the lines
    // actually copied goes over it after the loop.
    bool whole = WriteHeaderAt0(out, header);
    for (int32_t n = 1; n <= count && whole; ++n) {
        uint8_t record[kTextLineRecordSize] = {};
        SeekFile(in, RecordAt(n));
        uint32_t got = 0;
        if (TakeIOResult() == 0) BlockRead(in, record, kTextLineRecordSize, got);
        TakeIOResult();
        if (got < static_cast<uint32_t>(kTextLineSize)) break;  // LinesInFile holds n to whole lines
        TTextLine line;
        std::memcpy(static_cast<void*>(&line), record, sizeof line);
        if (line.Text.len == 0) {
            dropped = true;
            continue;
        }
        // A record cut off inside its frame would leave part of a frame behind the line, so the
        // frame is zeroed whole.
        if (got < static_cast<uint32_t>(kTextLineRecordSize))
            std::memset(record + kTextLineSize, 0, kTextLineFrameSize);  // a cleared frame
        int32_t put = 0;
        BlockWriteLong(out, record, kTextLineRecordSize, put);
        whole = put == kTextLineRecordSize;
        ++written;
    }
    header.LineCount = static_cast<int16_t>(written);
    whole = whole && WriteHeaderAt0(out, header);
    CloseFileChecked(out);
    CloseFileChecked(in);
    return whole;
}

}  // namespace

bool CopyActiveTextLines(const std::string& source, const std::string& target) {
    // The answer tells only whether empty lines were left out: false comes both from a copy that
    // needed no dropping and from one that could not start.
    bool dropped = false;
    CopyActiveLines(source, target, dropped);
    return dropped;
}

void PackTextLines() {
    const std::string copy = WorkFilePath(kSignTextCopyFile);
    bool dropped = false;
    // CalcErrorCode may already hold an earlier error, so it is compared with its value before the
    // copy and not with 0.
    const int32_t errorBefore = CalcErrorCode;
    const bool whole = CopyActiveLines(SignTextFileName(), copy, dropped);
    // A copy that fell short must not take the place of the sign text.
    if (whole && CalcErrorCode == errorBefore) ReplaceFileWith(copy, SignTextFileName());
    // The packed file has a new line count, and TextLineOffset and ReadTextLine depend on the one
    // in SignParams.
    ReadSignParams(SignParams);
}

// ---- Recovery and the event log ----------------------------------------------------------

namespace {

bool OutsideFrameRange(float v) { return !Within(v, 10000.0f); }
bool OutsidePercent(float v) { return !(v >= 1.0f && v <= 1000.0f); }

// Each field is tested alone, so a frame whose X1 lies right of X2 passes. The replacements are
// not the values of InitSignParams: a bad Ne becomes 100 here, not 10.
int RepairHeader(TSignParams& h) {
    int count = 0;
    h.SignFrame.X1 = Repaired(h.SignFrame.X1, OutsideFrameRange(h.SignFrame.X1), 0.0f, count);
    h.SignFrame.Y1 = Repaired(h.SignFrame.Y1, OutsideFrameRange(h.SignFrame.Y1), 0.0f, count);
    h.SignFrame.X2 = Repaired(h.SignFrame.X2, OutsideFrameRange(h.SignFrame.X2), 0.0f, count);
    h.SignFrame.Y2 = Repaired(h.SignFrame.Y2, OutsideFrameRange(h.SignFrame.Y2), 0.0f, count);
    h.MarginLeft = Repaired(h.MarginLeft, OutsideFrameRange(h.MarginLeft), 0.0f, count);
    h.MarginTop = Repaired(h.MarginTop, OutsideFrameRange(h.MarginTop), 0.0f, count);
    h.MarginRight = Repaired(h.MarginRight, OutsideFrameRange(h.MarginRight), 0.0f, count);
    h.MarginBottom = Repaired(h.MarginBottom, OutsideFrameRange(h.MarginBottom), 0.0f, count);
    // A negative count is as damaged as one above the most lines a sign text holds.
    h.LineCount = Repaired(h.LineCount, h.LineCount > kMaxTextLines || h.LineCount < 0, 0, count);
    h.Gr = Repaired(h.Gr, OutsidePercent(h.Gr), 100.0f, count);
    h.Kl = Repaired(h.Kl, OutsidePercent(h.Kl), 100.0f, count);
    h.Ho = Repaired(h.Ho, OutsidePercent(h.Ho), 100.0f, count);
    h.Ti = Repaired(h.Ti, OutsidePercent(h.Ti), 100.0f, count);
    h.Ve = Repaired(h.Ve, OutsidePercent(h.Ve), 100.0f, count);
    h.Ne = Repaired(h.Ne, OutsidePercent(h.Ne), 100.0f, count);
    h.Percent65 = Repaired(h.Percent65, OutsidePercent(h.Percent65), 100.0f, count);
    h.Sp = Repaired(h.Sp, OutsidePercent(h.Sp), 100.0f, count);
    h.Wa = Repaired(h.Wa, !(h.Wa >= 0.0f && h.Wa <= 100.0f), 1.0f, count);
    h.Sv = Repaired(h.Sv, !Within(h.Sv, 45.0f), 0.0f, count);
    h.VectorStart = Repaired(h.VectorStart, h.VectorStart < 0, 9999999, count);
    h.GuideLineStart = Repaired(h.GuideLineStart, h.GuideLineStart < 0, 9999999, count);
    h.ToolStart = Repaired(h.ToolStart, h.ToolStart < 0, 9999999, count);
    h.FrameStart = Repaired(h.FrameStart, h.FrameStart < 0, 9999999, count);
    // The range is wider than in FixSignSerialNumber: 250000 is kept here but becomes 1 there.
    h.Nr = Repaired(h.Nr, h.Nr == 0 || h.Nr > 999999 || h.Nr < -999999, 1, count);
    return count;
}

}  // namespace

// Works on the file with a header of its own; SignParams keeps its old values until it is loaded
// again. The result counts repaired fields, not lines.
int RepairSignParams() {
    if (!FileOrMatchExists(SignTextFileName())) return 0;  // nothing to repair, nothing made
    TFileVar f;
    if (!OpenSignTextFile(f)) return 0;
    TSignParams header{};
    int32_t read = 0;
    if (FileSizeOf(f) >= kSignParamsSize) BlockReadLong(f, &header, kSignParamsSize, read);
    TakeIOResult();
    if (read != kSignParamsSize) {
        CloseFileChecked(f);
        return 0;
    }
    int count = RepairHeader(header);
    if (count > 0) WriteHeaderAt0(f, header);
    // Uses the repaired count: a damaged one is 0 by now, so no line is looked at in that case.
    const int32_t lines = LinesInFile(f, header);
    for (int32_t n = 1; n <= lines; ++n) {
        TTextLine line;
        if (!ReadLineBytes(f, n, line)) break;
        const int changed = RepairTextLine(line);
        count += changed;
        if (changed > 0 && !WriteLineBytes(f, n, line)) break;
    }
    CloseFileChecked(f);
    return count;
}

void LogSignParams() {
    const auto number = [](float v) { return FormatNumber(0, 3, v); };
    const TSignParams& h = SignParams;
    const std::string first = "SPar Gr=" + number(h.Gr) + " Kl=" + number(h.Kl) + " Ho=" + number(h.Ho) +
                              " Ti=" + number(h.Ti) + " Ve=" + number(h.Ve);
    // Wa is kept as a factor and logged as a percentage, so 1 appears as 100.
    const std::string second = "SPar Ne=" + number(h.Ne) + " Sp=" + number(h.Sp) + " Sv=" + number(h.Sv) +
                               " Wa=" + number(h.Wa * 100.0f) + " Nr=" + std::to_string(h.Nr);
    WriteEventLog(9805, first.substr(0, 80));
    WriteEventLog(9806, second.substr(0, 80));
}

// ---- Serial numbers ------------------------------------------------------------------

void AdvanceSerialNumber(ShortString<100>& text, int32_t step) {
    std::string t = text.str();
    const size_t mark = t.find('\b');
    if (mark == std::string::npos) return;
    const size_t begin = mark + 1;
    size_t end = begin;
    bool negative = false;
    if (end < t.size() && (t[end] == '+' || t[end] == '-')) {
        negative = t[end] == '-';
        ++end;
    }
    const size_t digits = end;
    while (end < t.size() && t[end] >= '0' && t[end] <= '9') ++end;
    int64_t value = step;
    if (end > digits) {
        int64_t number = 0;
        // Stops once the number reaches 10^12, so it cannot overflow. Further digits do not enter
        // the value but are still replaced.
        for (size_t i = digits; i < end && number < 1000000000000LL; ++i) number = number * 10 + (t[i] - '0');
        value = (negative ? -number : number) + step;
    } else {
        // A sign without digits is no number and stays behind the inserted value: "+A" with step 3
        // becomes "3+A".
        end = begin;  // no number: the step goes in at the mark
    }
    const size_t width = end - begin;
    std::string digitsText = std::to_string(value < 0 ? -value : value);
    const size_t signWidth = value < 0 ? 1 : 0;
    if (digitsText.size() + signWidth < width) digitsText.insert(0, width - signWidth - digitsText.size(), '0');
    if (value < 0) digitsText.insert(0, 1, '-');
    t.replace(begin, end - begin, digitsText);
    text.assign(t);
}

bool ParseLdrToolField(const std::string& fileName, TTextLine& line, int32_t n) {
    // Comes before the checks, so the caller's text is advanced even when the function returns
    // false, and a repeated call advances it again.
    AdvanceSerialNumber(line.Text, SignParams.Nr);
    if (n < 1) return false;
    TFileVar f;
    AssignFile(f, fileName);
    // The file has to exist already; a failed open is told only by the return value. The header's
    // line count is not raised for the record written below.
    ResetFile(f, 1);
    if (TakeIOResult() != 0) return false;
    SeekFile(f, int64_t{kSignParamsSize} + int64_t{n - 1} * kTextLineRecordSize);
    uint32_t done = 0;
    BlockWrite(f, &line, kTextLineSize, done);
    const bool ok = TakeIOResult() == 0 && done == static_cast<uint32_t>(kTextLineSize);
    CloseFile(f);
    TakeIOResult();
    return ok;
}

}  // namespace zevo
