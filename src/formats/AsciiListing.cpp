/*
 * Writes a vector file as a text listing, one line of a two-character code and its values per
 * record, and reads such a listing back. Both directions share one code table, and the line
 * functions do no file work, so format and file handling can be changed apart. An export goes to a
 * temporary file that replaces the target only after a complete write. An import collects its
 * records in a work file, turns curves into points in a second one and then copies these into the
 * layer; the reader's outcome decides between refusal, question and plain success.
 */
#include "formats/AsciiListing.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numbers>

#include "core/CheckedFiles.h"
#include "core/DamagedFiles.h"
#include "core/CurveFlattening.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/SaveErrors.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "formats/ArcFittedInput.h"
#include "formats/CrLfTextWriter.h"
#include "formats/ImportLimits.h"
#include "formats/ListingNumbers.h"
#include "formats/SaveTemporary.h"
#include "formats/TextNumbers.h"
#include "toolpath/SnapAndConvert.h"
#include "ui/FileDlg.h"
#include "ui/ProgressBar.h"
#include "ui/VectorDrawing.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

constexpr uint16_t kMsgCannotRead = 28;
constexpr int32_t kWriteBufferSize = 3000;
constexpr int32_t kReadBlockSize = 3000;
constexpr size_t kMaxLineLength = 80;
constexpr size_t kMaxNameLength = 40;
constexpr size_t kNumberRun = 255;  // a longer run of number characters reads as two
constexpr size_t kNamePartLength = 10;

struct TCodeRow {
    uint8_t Op;
    char Code[3];
};

// The codes of the ops written; the reader looks codes up here too, except that "W7"
// reads as op 156 (op 129 shares its code).
constexpr TCodeRow kCodes[] = {
    {0, "F0"},   {1, "R0"},   {5, "R1"},   {10, "PE"},  {11, "PA"},  {12, "P3"},  {13, "KR"},
    {14, "B1"},  {15, "B2"},  {16, "BE"},  {17, "ST"},  {18, "SP"},  {128, "BT"}, {129, "W7"},
    {150, "W1"}, {151, "W2"}, {152, "W3"}, {155, "W6"}, {156, "W7"}, {157, "W8"},
};

const char* CodeOf(uint8_t op) {
    for (const TCodeRow& row : kCodes)
        if (row.Op == op) return row.Code;
    return nullptr;
}

// The op a code reads as; -1 for a code not in the table.
int OpOfCode(std::string_view code) {
    // Must stand before the search: the row of op 129 comes first in the table and would be found
    // for this code.
    if (code == "W7") return op::ToolFeed;
    for (const TCodeRow& row : kCodes)
        if (code == row.Code) return row.Op;
    return -1;
}

// The counted string held in the 12 value bytes of a name record.
std::string NameOf(const TVectorRecord& record) {
    uint8_t bytes[12];
    // X, Y and Z must lie directly one after another, since all 12 bytes are copied as one block.
    // The length byte is then limited to 11, so that a larger value cannot lead past the array.
    std::memcpy(bytes, &record.X, sizeof bytes);
    const size_t length = std::min<size_t>(bytes[0], 11);
    return std::string(reinterpret_cast<const char*>(bytes + 1), length);
}

TVectorRecord NameRecord(uint8_t op, const std::string& text) {
    TVectorRecord record{};
    record.Op = op;
    uint8_t bytes[12] = {};
    const size_t length = std::min<size_t>(text.size(), 11);
    bytes[0] = static_cast<uint8_t>(length);
    std::memcpy(bytes + 1, text.data(), length);
    std::memcpy(&record.X, bytes, sizeof bytes);
    return record;
}

std::string CutAtZero(std::string text) {
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    return text;
}

}  // namespace

// ---- Lines ----------------------------------------------------------------------------------

std::string AsciiVectorLine(const TVectorRecord& record, std::string& name) {
    const uint8_t opCode = record.Op;
    // A name is spread over two records and gives one line: the first half is kept in name without
    // a line, the second completes it. "ENDMILL 6M" and "M" become "W3 ENDMILL 6MM". The caller
    // must therefore pass the same string for successive records, in file order.
    if (opCode == op::ToolName1) {
        name = CutAtZero(NameOf(record).substr(0, kNamePartLength));
        return {};
    }
    if (opCode == op::ToolName2) {
        // The second half is cut at its own first character 0 (a short first half leaves
        // its character 0 in the op-153 string, which must not reach the line).
        name += CutAtZero(NameOf(record).substr(0, kNamePartLength));
        return "W3 " + name;
    }
    const char* code = CodeOf(opCode);
    // A ToolZero record gets no line, because the reader adds one itself behind each pair of name
    // records.
    if (code == nullptr || opCode == op::ToolZero) return {};
    std::string line = code;
    line += ' ';
    line += FormatListingNumber(record.X);
    line += ' ';
    line += FormatListingNumber(record.Y);
    line += ' ';
    // The colour is an integer held in the bits of Z, so it must not be formatted as a float.
    if (opCode == op::ColourRecord)
        line += std::to_string(GetColourRecordColour(record));
    else
        line += FormatListingNumber(record.Z);
    return line;
}

// Gives the colour for a number from 0 to 14, and white for others, with red in the low byte.
// Number 3 is 0, 128, 128 and gives 128 * 256 + 128 * 65536 = 8421376.
uint32_t ListingColourValue(long long number) {
    struct Rgb {
        uint8_t R, G, B;
    };
    static constexpr Rgb kColours[15] = {
        {0, 0, 0},     {0, 0, 128},   {0, 128, 0},   {0, 128, 128}, {128, 0, 0},
        {128, 0, 128}, {128, 0, 0},   {192, 192, 192}, {128, 128, 128}, {0, 0, 255},
        {0, 255, 0},   {0, 255, 255}, {255, 0, 0},   {255, 0, 255}, {255, 255, 0},
    };
    const Rgb c = number >= 0 && number < 15 ? kColours[number] : Rgb{255, 255, 255};
    return static_cast<uint32_t>(c.R) | static_cast<uint32_t>(c.G) << 8 | static_cast<uint32_t>(c.B) << 16;
}

ListingLine ParseAsciiVectorLine(std::string_view line, std::vector<TVectorRecord>& out) {
    // Characters below the letter A are passed over, so blanks or a line number in front do not
    // matter: "10 R0 1 2 3" is read from R0 on.
    size_t pos = 0;
    while (pos < line.size() && static_cast<unsigned char>(line[pos]) < 'A') ++pos;
    // A code needs at least one character behind it. This also keeps the substr(pos + 1) of the
    // name branch within the line, where a start past the end would throw.
    if (line.size() - pos < 3) return ListingLine::Ignored;
    const int opCode = OpOfCode(line.substr(pos, 2));
    if (opCode < 0) return ListingLine::Ignored;
    pos += 2;

    if (opCode == op::ToolName1) {
        std::string name(line.substr(pos + 1, kMaxNameLength));
        if (!name.empty() && name.back() == '\r') name.pop_back();
        // The added zero counts in the stored length: "ABC" is held with length 4, and
        // AsciiVectorLine cuts it off again. The second record is written for short names too,
        // then holding just the zero, so that the group of three records stays complete.
        // Characters after the twentieth are dropped.
        out.push_back(NameRecord(op::ToolName1, name.substr(0, kNamePartLength) + '\0'));
        out.push_back(NameRecord(op::ToolName2,
                                 (name.size() > kNamePartLength ? name.substr(kNamePartLength, kNamePartLength)
                                                                : std::string()) +
                                     '\0'));
        out.push_back(TVectorRecord{op::ToolZero, 0, 0, 0});
        return ListingLine::Records;
    }

    double x = 0, y = 0, z = 0;
    if (!ReadNumberRun(line, pos, x, false, kNumberRun) || !ReadNumberRun(line, pos, y, false, kNumberRun))
        return ListingLine::Failed;
    if (!WithinImportLimit(x) || !WithinImportLimit(y)) return ListingLine::Failed;
    TVectorRecord record{static_cast<uint8_t>(opCode), static_cast<float>(x), static_cast<float>(y), 0};
    if (opCode == op::ColourRecord) {
        long long colour = 0;
        bool found = false;
        if (!ReadIntegerRun(line, pos, colour, found, kNumberRun)) return ListingLine::Failed;
        record.Z = IntToFloatBits(static_cast<int32_t>(ListingColourValue(colour)));
    } else {
        if (!ReadNumberRun(line, pos, z, false, kNumberRun) || !WithinImportLimit(z)) return ListingLine::Failed;
        record.Z = static_cast<float>(z);
    }
    // The values of an Empty line are still checked, but it adds no record and returns Records all
    // the same; count the vector, not the result.
    if (opCode != op::Empty) out.push_back(record);
    return ListingLine::Records;
}

// ---- Writing --------------------------------------------------------------------------------

namespace {

// The target behind a 3000-byte buffer; a short write marks the export as failed.
// Room for the longest line (a name line of 23 characters or three numbers).
using ListingWriter = CrLfTextWriter<kWriteBufferSize, 64>;

}  // namespace

bool WriteAsciiVectors(const std::string& source, const std::string& target) {
    RecordBufferHold hold;
    TFileVar file;
    std::string temporary;
    const uint8_t channel = OpenRecordExport(source, target, file, temporary);
    if (channel == 0) return false;
    auto writer = std::make_unique<ListingWriter>(file);
    StartProgress(GetRecordCount(source));
    // Kept outside the loop, since the two halves of a name may lie in different blocks.
    std::string name;
    int32_t done = 0;
    uint16_t read = 0;
    do {
        ReadChannel(channel, kBlockRecords, read);
        for (uint16_t i = 0; i < read; ++i) {
            const std::string line = AsciiVectorLine(RecordBuffer[i], name);
            if (!line.empty()) writer->Line(line);
        }
        done += read;
        StepProgressBar(done);
    } while (read == kBlockRecords && !writer->Failed());
    CloseChannel(channel);
    // Failed is tested only after this, because the last part of the text may fail to be written
    // here.
    writer->Flush();
    CloseFileChecked(file);
    if (writer->Failed()) {
        // The user's file stays as it was; the part written is thrown away.
        DeleteFileIfExists(temporary);
        ShowWriteErrorOf(target);
        return false;
    }
    return ReplaceUserFileWith(temporary, target);
}

void ExportAsciiVectors(const std::string& sourceFile) {
    if (GetRecordCount(sourceFile) < 2) return;
    const std::string target = SelectFileInStoredFolder(kExportFolderSection, ".TXT", 0, 1);
    if (target.empty()) return;
    WriteAsciiVectors(ArcFittedInput(sourceFile), target);
}

// ---- Reading --------------------------------------------------------------------------------

namespace {

// The records of the listing behind the shared record buffer, written to the channel in
// blocks of 5000.
class ListingRecordSink {
public:
    explicit ListingRecordSink(uint8_t channel) : channel_(channel) {}

    bool Failed() const { return failed_; }

    // The buffer is emptied only when the next record needs room, so the last block stays in it
    // until the caller flushes. After a short write the fill is reset as well: later calls stay
    // within the buffer and the failure remains set.
    void Add(const TVectorRecord& record) {
        if (fill_ == kBlockRecords) Flush();
        RecordBuffer[fill_++] = record;
    }

    void Flush() {
        if (fill_ == 0) return;
        uint16_t written = 0;
        WriteChannel(channel_, fill_, written);
        if (written < fill_) failed_ = true;
        fill_ = 0;
    }

private:
    uint8_t channel_;
    uint16_t fill_ = 0;
    bool failed_ = false;
};

}  // namespace

// The error boxes of this function are shown only when outcome is null; with outcome given, the
// caller chooses the message.
bool ReadAsciiVectors(const std::string& textFile, const std::string& workFile, TListingRead* outcome) {
    TListingRead read;
    TFileVar file;
    AssignFileChecked(file, textFile);
    ResetFileChecked(file, 1, 0);
    if (!file.IsOpen()) {
        if (outcome) *outcome = read;
        else ShowErrorMessage(kMsgCannotRead);
        return false;
    }
    read.Opened = true;
    RecordBufferHold hold;
    uint8_t channel = 0;
    OpenChannel(workFile, 2, channel, 2);
    if (channel == 0) {
        CloseFileChecked(file);
        return false;
    }
    StartProgress(FileSizeChecked(file));
    ListingRecordSink sink(channel);
    std::vector<TVectorRecord> records;
    std::string line;
    bool failed = false;
    // The parser adds records only after all values of a line were read, so a failed line
    // contributes none. The records of the lines before it are still flushed to the work file and
    // stay counted, which lets the import offer them to the user.
    auto parse = [&] {
        records.clear();
        if (ParseAsciiVectorLine(line, records) == ListingLine::Failed) failed = true;
        for (const TVectorRecord& r : records) sink.Add(r);
        if (!failed) read.Records += static_cast<int64_t>(records.size());
        line.clear();
    };
    auto block = std::make_unique<char[]>(kReadBlockSize);
    int32_t position = 0;
    int32_t got = 0;
    do {
        BlockReadLong(file, block.get(), kReadBlockSize, got);
        for (int32_t i = 0; i < got && !failed; ++i) {
            const char c = block[static_cast<size_t>(i)];
            // Only the line feed ends a line; carriage returns are dropped wherever they stand. A
            // line of exactly 80 characters was already parsed when it became full, and its line
            // feed then parses an empty line, which is ignored.
            if (c == '\n') {
                parse();
            } else if (c != '\r') {
                line += c;
                // A longer line is cut; its rest is a line of its own.
                if (line.size() == kMaxLineLength) parse();
            }
        }
        position += got;
        StepProgressBar(position);
    } while (got == kReadBlockSize && !failed);
    // Determined before the rest is parsed, since parsing clears the line. Blanks, tabs and the
    // DOS end mark 1A after the last line feed do not count as an unfinished line.
    read.EndsInLine = !failed && line.find_first_not_of(" \t\x1A") != std::string::npos;
    if (!failed && !line.empty()) parse();
    sink.Flush();
    CloseChannel(channel);
    read.Bytes = position;
    CloseFileChecked(file);
    read.LineFailed = failed;
    read.WriteFailed = sink.Failed();
    if (outcome) *outcome = read;
    if (failed || sink.Failed()) {
        if (!outcome) ShowErrorMessage(sink.Failed() ? kMsgWriteError : kMsgCannotRead);
        return false;
    }
    return true;
}

void ImportAsciiVectors(const std::string& targetFile) {
    const std::string name = SelectFileInStoredFolder(kImportExportFolderSection, ".TXT", 0, 0);
    if (name.empty()) return;
    HideSoftwareCursor();
    // The listing goes into the scratch file, its curves as points into the turned-path file.
    const std::string work = WorkFilePath(kScratchFile);
    const std::string flat = WorkFilePath(kTurnedPathFile);
    // A scratch file left by an earlier command must not reach the layer.
    DeleteFileIfExists(work);
    TListingRead read;
    ReadAsciiVectors(name, work, &read);
    int16_t reason = 0;
    // The first cause that applies is named: an unfinished last line that also fails to parse is
    // reported as an unreadable number, not as an early end.
    if (!read.Opened) reason = kMsgCannotOpenFile;
    else if (read.WriteFailed) reason = kMsgWriteFailedLayer;
    else if (read.Bytes == 0) reason = kMsgFileIsEmpty;
    else if (read.LineFailed) reason = kMsgUnreadableNumber;
    else if (read.EndsInLine) reason = kMsgFileEndsEarly;
    // Up to here only the work file was written, so a refusal leaves the layer as it was. A reason
    // still at 0 means that the text was readable but held no records.
    if (read.Records == 0 || read.WriteFailed) {
        DeleteFileIfExists(work);
        RefuseImportFile(name, reason != 0 ? reason : kMsgNothingUsable);
        return;
    }
    if (FileOrMatchExists(work)) {
        FlattenCurvesFile(work, flat, CurrentLayerPen(), 0);
        CopyVectorFile(flat, targetFile, kCopyDropHeaders, CurrentLayerPen());
    }
    UpdateLayerRecordCounts();
    ZoomToExtents("", 2);
    // Asked after the records are in the layer and the view is set to the extents.
    if (reason != 0) AskKeepImportPart(name, reason);
}

}  // namespace zevo
