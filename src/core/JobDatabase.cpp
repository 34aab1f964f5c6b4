/*
 * Keeps the parameters of machining jobs as variable-length entries in one byte file, links paths
 * to them and turns an entry back into a report. The byte offset of an entry is its job number:
 * WriteJobEntry yields it, SetPathJobNumber stores it in the path file, GetPathJobNumber recovers
 * it and JobReportText looks the entry up by it. Clearing the database leaves the path files
 * alone, so numbers stored in them earlier no longer lead to their old entries. No file stays open
 * between calls.
 */
#include "core/JobDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"

namespace zevo {

namespace {

constexpr int32_t kPathBlockRecords = 1000;
constexpr int32_t kLastQueueNumber = 999;
constexpr uint8_t kToolHeaderJobOp = 151;
constexpr const char* kLineEnd = "\r\n";

// The report's texts in the message file: titles, field labels and the captions of codes.
constexpr int16_t kMsgNoData = 5310;
constexpr int16_t kMsgDepthTitle = 5311;
constexpr int16_t kMsgMillingDepth = 5312;
constexpr int16_t kMsgPassDepth = 2590;
constexpr int16_t kMsgPassCount = 5313;
constexpr int16_t kMsgPlungeAngle = 5314;
constexpr int16_t kMsgSplitRule = 2596;
constexpr int16_t kMsgOrientation = 5315;
constexpr int16_t kMsgMirrorDepth = 5316;
constexpr int16_t kMsgContourTitle = 5317;
constexpr int16_t kMsgTool = 5318;
constexpr int16_t kMsgSide = 5319;
constexpr int16_t kMsgPathMode = 3462;
constexpr int16_t kMsgDirection = 1481;
constexpr int16_t kMsgSplitEqual = 5320;
constexpr int16_t kMsgSplitRest = 5321;
constexpr int16_t kMsgOrientationLayer = 1511;
constexpr int16_t kMsgOrientationPath = 5322;
constexpr int16_t kMsgSideRaised = 5323;
constexpr int16_t kMsgSideRecessed = 5324;
constexpr int16_t kMsgDirectionClimb = 5325;
constexpr int16_t kMsgDirectionConventional = 5326;
// The milling depth's label is filled with blanks to the width of the labels below it.
constexpr size_t kMillingDepthLabelWidth = 12;

std::string DatabasePath() { return WorkFilePath(kJobDatabaseFile); }

// The 16-bit integer at offset in the data (0 when the data is shorter).
int16_t Int16At(const uint8_t* data, uint32_t size, uint32_t offset) {
    int16_t v = 0;
    // The whole integer must lie inside the data: with 11 bytes, offset 10 gives 0 because 10 + 2
    // > 11. memcpy is used because the offset need not be aligned.
    if (offset + sizeof v <= size) std::memcpy(&v, data + offset, sizeof v);
    return v;
}

// A text of the report in the Windows code page, as the warning box takes it.
std::string ReportText(int16_t number) { return DosTextToAnsi(GetMessageText(number, -39)); }

// One report line: label, tab, "= ", value.
std::string Line(int16_t label, const std::string& value) { return ReportText(label) + "\t= " + value; }

std::string Float3(float v) { return FormatNumber(0, 3, v); }

// Finds the first op-151 record at or after startRecord; its index, or -1.
int32_t FindJobRecord(TFileVar& f, int32_t startRecord, TVectorRecord& found) {
    std::vector<TVectorRecord> block(kPathBlockRecords);
    SeekFile(f, startRecord);
    if (CheckIOResult() != 0) return -1;
    int32_t index = startRecord;
    for (;;) {
        int32_t done = 0;
        BlockReadLong(f, block.data(), kPathBlockRecords, done);
        // Also ends the search when the file stops exactly at a block boundary, where the last
        // full block gave no sign of the end.
        if (done <= 0) return -1;
        for (int32_t k = 0; k < done; ++k) {
            if (block[static_cast<size_t>(k)].Op == kToolHeaderJobOp) {
                // The whole record is handed back, so SetPathJobNumber can change Y and write the
                // other fields as they were.
                found = block[static_cast<size_t>(k)];
                // The index counts from the start of the file, not from startRecord: a start at
                // 250 and a hit at k = 7 of the second block give 1250 + 7 = 1257.
                return index + k;
            }
        }
        index += done;
        // A block that is not full was the last one.
        if (done < kPathBlockRecords) return -1;
    }
}

}  // namespace

void EnsureJobDatabase() {
    if (!FileOrMatchExists(DatabasePath())) CreateEmptyFile(DatabasePath());
}

void ClearJobDatabase() {
    DeleteJobQueueFiles();
    TFileVar f;
    AssignFileChecked(f, DatabasePath());
    RewriteFileChecked(f, 1);
    CloseFileChecked(f);
}

// The names are collected first and the files deleted after the search is closed, so the folder
// does not change while it is being listed.
void DeleteJobQueueFiles() {
    std::vector<std::string> names;
    TSearchRec rec;
    int result = FindFirstEntry(WorkFolder + "*.TMP", platform::kAttrArchive, rec);
    while (result == 0) {
        // The prefix may stand anywhere in the name, and the comparison is case-sensitive.
        if (rec.name.find(kJobQueueFilePrefix) != std::string::npos) names.push_back(rec.name);
        result = FindNextEntry(rec);
    }
    FindCloseEntry(rec);
    for (const std::string& name : names) DeleteFileIfExists(WorkFilePath(name));
}

std::string MakeJobQueueFileName(int32_t n) {
    std::string digits = std::to_string(n);
    // Pads on the left only: 7 becomes "007", while 1234 keeps its four digits. The test also
    // keeps the unsigned subtraction from wrapping.
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return kJobQueueFilePrefix + digits + ".TMP";
}

// The name is only looked up, not reserved: until a file of that name exists, a second call finds
// the same one.
void FindFreeJobQueueFileName(std::string& name) {
    for (int32_t n = 1; n <= kLastQueueNumber; ++n) {
        const std::string candidate = MakeJobQueueFileName(n);
        if (!FileOrMatchExists(WorkFilePath(candidate))) {
            name = candidate;
            return;
        }
    }
}

void WriteJobEntry(int32_t& position, int32_t key, const std::string& name, const void* data, uint32_t size,
                   bool append) {
    TFileVar f;
    AssignFileChecked(f, DatabasePath());
    // With a record size of 1, positions, sizes and counts are all in bytes.
    ResetFileChecked(f, 1, 2);
    if (!f.IsOpen()) return;
    // The size before the write is the offset of the new entry: 0 in an empty file, then 49 + 23 =
    // 72 after one depth-of-cut job. Without append the bytes at position are overwritten in
    // place, so the new entry must not be longer than the old one if others follow it.
    if (append) position = FileSizeChecked(f);
    SeekFile(f, position);
    CheckIOResult();
    TJobEntryHead head{};
    head.DataSize = size;
    head.Key = key;
    head.Name = name;
    int32_t done = 0;
    BlockWriteLong(f, &head, sizeof head, done);
    // The data follows only a completely written head. position is already set by now, so it does
    // not tell whether the writing succeeded.
    if (done == static_cast<int32_t>(sizeof head) && size > 0) BlockWriteLong(f, data, static_cast<int32_t>(size), done);
    CloseFileChecked(f);
}

void ReadJobEntry(int32_t position, int32_t& key, std::string& name, uint32_t& size, void* data,
                  uint32_t dataCapacity, uint8_t maxNameLength) {
    // The results are set to "no entry" first, so that every early return below leaves them valid.
    key = kJobKeyNone;
    name.clear();
    size = 0;
    if (position < 0) return;
    TFileVar f;
    AssignFileChecked(f, DatabasePath());
    ResetFileChecked(f, 1, 0);
    if (!f.IsOpen()) return;
    SeekFile(f, position);
    CheckIOResult();
    TJobEntryHead head{};
    int32_t done = 0;
    BlockReadLong(f, &head, sizeof head, done);
    if (done == static_cast<int32_t>(sizeof head)) {
        key = head.Key;
        name = head.Name.str();  // the length byte is clipped to the 40 characters there are
        if (name.size() > maxNameLength) name.resize(maxNameLength);
        // A stored size beyond the caller's buffer is cut to it.
        size = std::min(head.DataSize, dataCapacity);
        // With size 0 the data pointer is not touched, so a caller that wants only the head may
        // pass null and capacity 0, as ShowJobReport does.
        if (size > 0) {
            BlockReadLong(f, data, static_cast<int32_t>(size), done);
            // A short read is filled up with zeros while size stays as it is: with size 71 and 50
            // bytes read, the last 21 are cleared. A negative count is treated as 0.
            if (done < static_cast<int32_t>(size)) std::memset(static_cast<uint8_t*>(data) + std::max(done, 0), 0,
                                                                size - static_cast<uint32_t>(std::max(done, 0)));
        }
    }
    CloseFileChecked(f);
}

void SetPathJobNumber(const std::string& pathFile, int32_t startRecord, int32_t job) {
    if (job < 0 || startRecord < 0) return;
    TFileVar f;
    AssignFileChecked(f, pathFile);
    // Here the unit is one vector record, so startRecord and the index found are record numbers,
    // not byte offsets.
    ResetFileChecked(f, sizeof(TVectorRecord), 2);
    if (!f.IsOpen()) return;
    TVectorRecord r{};
    const int32_t at = FindJobRecord(f, startRecord, r);
    if (at >= 0) {
        // The bias keeps job number 0, the first entry of the database, apart from a Y of 0, which
        // means no job: 0 is stored as 100.
        r.Y = static_cast<float>(job + kJobNumberBias);
        // The search has read past the record by up to a whole block, so the file must be set back
        // to it before writing.
        SeekFile(f, at);
        CheckIOResult();
        int32_t done = 0;
        BlockWriteLong(f, &r, 1, done);
    }
    CloseFileChecked(f);
}

void GetPathJobNumber(const std::string& pathFile, int32_t startRecord, int32_t& job) {
    job = -1;
    if (startRecord < 0) return;
    TFileVar f;
    AssignFileChecked(f, pathFile);
    ResetFileChecked(f, sizeof(TVectorRecord), 0);
    if (!f.IsOpen()) return;
    TVectorRecord r{};
    // Y is tested before the cast because converting a NaN or a value outside the 32-bit range to
    // an integer is undefined.
    if (FindJobRecord(f, startRecord, r) >= 0 && std::isfinite(r.Y) && std::fabs(r.Y) < 2.0e9f) {
        const auto stored = static_cast<int32_t>(std::nearbyint(r.Y));
        // A stored 172 gives job 72.
        job = stored != 0 ? stored - kJobNumberBias : -1;
    }
    CloseFileChecked(f);
}

// A code without a caption is shown as its number, so the report line still appears; the side,
// path mode and direction captions do the same.
std::string JobSplitCaption(int16_t code) {
    if (code == 1) return ReportText(kMsgSplitEqual);
    if (code == 2) return ReportText(kMsgSplitRest);
    return std::to_string(code);
}

// Only 'N' selects the layer text; any other byte, including 0 from an entry cut short, gives the
// path text.
std::string JobOrientationCaption(uint8_t code) {
    return ReportText(code == 'N' ? kMsgOrientationLayer : kMsgOrientationPath);
}

std::string JobSideCaption(int16_t code) {
    if (code == 1) return ReportText(kMsgSideRaised);
    if (code == 2) return ReportText(kMsgSideRecessed);
    return std::to_string(code);
}

std::string JobPathModeCaption(int16_t code) {
    if (code == 1) return "2D";
    if (code == 2) return "2D+3D";
    if (code == 3) return "3D";
    return std::to_string(code);
}

std::string JobDirectionCaption(int16_t code) {
    if (code == 1) return ReportText(kMsgDirectionClimb);
    if (code == 2) return ReportText(kMsgDirectionConventional);
    return std::to_string(code);
}

std::string JobReportText(int32_t position) {
    int32_t key = 0;
    std::string name;
    uint32_t size = 0;
    // Larger than the data of either known job kind, and zeroed so that fields beyond a short
    // entry read as 0.
    uint8_t data[256] = {};
    ReadJobEntry(position, key, name, size, data, sizeof data, 255);
    std::vector<std::string> lines;
    if (key == kJobKeyDepthOfCut) {
        TDepthJobData d{};
        std::memcpy(&d, data, sizeof d);  // the buffer is zero beyond the stored size
        std::string depthLabel = ReportText(kMsgMillingDepth);
        // A shorter label is padded; a longer translation is kept whole.
        if (depthLabel.size() < kMillingDepthLabelWidth) depthLabel.resize(kMillingDepthLabelWidth, ' ');
        lines = {ReportText(kMsgDepthTitle),
                 depthLabel + "\t= " + Float3(d.MillingDepth),
                 Line(kMsgPassDepth, Float3(d.PassDepth)),
                 Line(kMsgPassCount, FormatInteger(d.PassCount, 0)),
                 Line(kMsgPlungeAngle, Float3(d.PlungeAngle)),
                 Line(kMsgSplitRule, JobSplitCaption(d.SplitRule)),
                 Line(kMsgOrientation, JobOrientationCaption(d.Orientation)),
                 Line(kMsgMirrorDepth, Float3(d.MirrorDepth))};
    } else if (key == kJobKeyContourMilling) {
        // The fields are picked by offset from the raw job record, and their order in the report
        // (0, 8, 6, 10) is not their order in storage.
        lines = {ReportText(kMsgContourTitle),
                 Line(kMsgTool, FormatSmallInt(Int16At(data, size, 0), 0)),
                 Line(kMsgSide, JobSideCaption(Int16At(data, size, 8))),
                 Line(kMsgPathMode, JobPathModeCaption(Int16At(data, size, 6))),
                 Line(kMsgDirection, JobDirectionCaption(Int16At(data, size, 10)))};
    }
    char buffer[kTextBufferSize] = {};
    uint16_t length = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        AppendToTextBuffer(buffer, length, lines[i]);
        if (i + 1 < lines.size()) AppendToTextBuffer(buffer, length, kLineEnd);
    }
    // With an unknown key no lines were added, length is still 0 and the result is empty.
    return std::string(buffer, length);
}

void ShowJobReport(int32_t position) {
    int32_t key = 0;
    std::string name;
    uint32_t size = 0;
    // Reads the head alone, just to learn the key; a negative position skips the read and leaves
    // the key at none.
    if (position >= 0) ReadJobEntry(position, key, name, size, nullptr, 0, 0);
    if (key == kJobKeyNone) {
        ShowWarning(GetMessageText(kMsgNoData, -39));
        return;
    }
    const std::string text = JobReportText(position);
    // An entry with an unknown key gives an empty text, and then no box appears.
    if (!text.empty()) ShowWarningPChar(text);
}

}  // namespace zevo
