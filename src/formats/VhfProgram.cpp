/*
 * Turns the text of a vhf program into vector records, one command at a time. CommandReader cuts
 * the input into commands, ReadVhfProgramChecked picks a handler by the first characters, and the
 * handlers append through RecordWriter, which gathers records in the global RecordBuffer and
 * writes them in blocks to the output that is open. TVhfImportState carries the last point, the
 * tool number and the header position between commands. Failures of reader and writer are only
 * noted in the loop and judged after it, before a target is replaced.
 */
#include "formats/VhfProgram.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/DamagedFiles.h"
#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "tooltable/ToolHeader.h"
#include "tooltable/ToolLibrary.h"
#include "ui/FileDlg.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

constexpr uint8_t kVectorChannelMode = 1;  // 13-byte records, read and write
constexpr uint8_t kReadWrite = 2;
constexpr int16_t kToolPen = 12;
constexpr float kToolFunctionCode = 80.0f;
constexpr int kHeaderRecords = 12;
constexpr int kToolRecordsOffset = 4;  // the op-150 record of a header

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// ---- Input ---------------------------------------------------------------------------------

class CommandReader {
public:
    explicit CommandReader(TFileVar& file) : file_(file), buffer_(new char[kVhfReadBuffer]) {}

    bool AtEnd() const { return end_; }
    // Whether a read of the file failed (reading stops there).
    bool Failed() const { return failed_; }

    // The next command: up to ";" (dropped) or CR (kept), LF dropped, at most 255
    // characters kept.
    std::string Next() {
        std::string command;
        char c = 0;
        // Characters past the limit are still read, so the next command starts after the
        // separator. Text left without a separator at the end of the file is returned as a command
        // too, and a CR right after ";" makes a command of its own, which the caller ignores.
        while (NextByte(c)) {
            if (c == '\n') continue;
            if (c == ';') break;
            if (command.size() < static_cast<size_t>(kVhfCommandLength)) command += c;
            if (c == '\r') break;
        }
        return command;
    }

private:
    bool NextByte(char& c) {
        if (pos_ >= fill_) {
            if (end_) return false;
            int32_t done = 0;
            // The code is cleared so that only this read can set it, and the earlier one is put
            // back when the read went well. After a failure the new code stays.
            const int32_t errorBefore = CalcErrorCode;
            CalcErrorCode = 0;
            BlockReadLong(file_, buffer_.get(), kVhfReadBuffer, done);
            if (CalcErrorCode != 0) failed_ = true;
            else CalcErrorCode = errorBefore;
            fill_ = done > 0 && !failed_ ? done : 0;
            pos_ = 0;
            if (fill_ == 0) {
                end_ = true;
                return false;
            }
        }
        c = buffer_[static_cast<size_t>(pos_++)];
        return true;
    }

    TFileVar& file_;
    std::unique_ptr<char[]> buffer_;
    int32_t pos_ = 0, fill_ = 0;
    bool end_ = false;
    bool failed_ = false;
};

// ---- Output --------------------------------------------------------------------------------

class RecordWriter {
public:
    RecordWriter(const std::string& fileA, const std::string& fileB) : fileA_(fileA), fileB_(fileB) {}
    // Closes without flushing: records still buffered are written only if Flush ran before, as it
    // does after the command loop.
    ~RecordWriter() { Close(); }

    // Continues behind the records the file already holds, so switching away and back appends.
    // count_ is reloaded for each file, while appended_ runs on across both.
    void OpenAtEnd(const std::string& name) {
        count_ = GetRecordCount(name);
        if (count_ < 0) count_ = 0;
        OpenChannel(name, kVectorChannelMode, channel_, kReadWrite);
        if (channel_ != 0) SeekChannel(channel_, count_);
        else failed_ = true;
    }
    void SwitchTo(bool toA) {
        // The buffer still holds records of the output being left; they must reach it before its
        // channel closes.
        Flush();
        Close();
        OpenAtEnd(toA ? fileA_ : fileB_);
    }
    void Append(const TVectorRecord& r) {
        RecordBuffer[buffered_++] = r;
        if (buffered_ > kBlockRecords - 1) Flush();
    }
    void Flush() {
        if (buffered_ == 0) return;
        uint16_t written = 0;
        if (channel_ != 0) WriteChannel(channel_, buffered_, written);
        // A short write sets failed_ for good, but the buffer is emptied all the same, so Append
        // stays within its bounds and the import runs on to the end of the input.
        if (written != buffered_) failed_ = true;
        count_ += written;
        appended_ += written;
        buffered_ = 0;
    }
    // Whether a file could not be opened or a record was not written.
    bool Failed() const { return failed_; }
    // The records written to both files together.
    int64_t Appended() const { return appended_; }
    // The record number the next record gets in the output.
    int32_t Position() const { return count_ + buffered_; }
    void Close() {
        if (channel_ != 0) CloseChannel(channel_);
        channel_ = 0;
    }
    // The eight tool records of the header at headerPos rewritten, and back to the end.
    void RewriteTool(int32_t headerPos, const TToolRecord& tool) {
        // The header's own records may still be buffered, so they go out first. For a header at
        // record 100 the tool records are 104 to 111; the seek then restores the append position.
        Flush();
        if (channel_ == 0) return;
        WriteToolHeaderAtChannel(channel_, headerPos + kToolRecordsOffset, tool);
        SeekChannel(channel_, count_);
    }

private:
    std::string fileA_, fileB_;
    uint8_t channel_ = 0;
    uint16_t buffered_ = 0;
    int32_t count_ = 0;
    int64_t appended_ = 0;
    bool failed_ = false;
};

// ---- Values --------------------------------------------------------------------------------

struct TVhfImportState {
    TVectorRecord LastPoint{0, 0, 0, 0};
    int16_t Tool = 0;
    // -1 stands for no header yet, since 0 is the position of a header at the start of a file.
    int32_t HeaderPos = -1;
    bool Error = false;
};

// One field of the text that remains of a command (see the header): an empty field keeps
// the default; a run of number characters that does not convert sets the error flag.
float ReadValue(std::string& text, float factor, float fallback, bool& error) {
    // An empty field costs only its comma, while a run takes the character that ends it along.
    // With factor 0.001, "1000,,-500" gives 1, the fallback and -0.5 in three calls.
    if (text.empty() || text[0] == ',') {
        if (!text.empty()) text.erase(0, 1);
        return fallback;
    }
    size_t start = 0;
    while (start < text.size() && !IsNumberChar(text[start])) ++start;
    size_t end = start;
    while (end < text.size() && IsNumberChar(text[end])) ++end;
    const std::string run = text.substr(start, end - start);
    text.erase(0, std::min(end + 1, text.size()));
    if (run.empty()) {
        error = true;
        return fallback;
    }
    int errorPos = 0;
    const float value = ParseFloat(run, errorPos) * factor;
    if (errorPos != 0 || !std::isfinite(value)) {
        error = true;
        return fallback;
    }
    return value;
}

void AppendPoint(RecordWriter& out, TVhfImportState& s, uint8_t op, const std::string& command) {
    s.Error = false;
    std::string t = command.substr(2);
    const float x = ReadValue(t, 0.001f, s.LastPoint.X, s.Error);
    const float y = ReadValue(t, 0.001f, s.LastPoint.Y, s.Error);
    const float z = ReadValue(t, 0.001f, s.LastPoint.Z, s.Error);
    // The last point changes only when all three fields convert, so a dropped command leaves the
    // defaults of the next one alone. After a point at 1, 2, 0 the command "PA3000" gives 3, 2, 0.
    if (s.Error) return;
    s.LastPoint = TVectorRecord{op, x, y, z};
    out.Append(s.LastPoint);
}

void StartTool(RecordWriter& out, TVhfImportState& s, const std::string& command) {
    if (command == "T10" || command == "T20") return;
    if (command == "T0") {
        out.Append(TVectorRecord{9, 0, 0, 0});
        return;
    }
    s.Error = false;
    std::string t = command.substr(1);
    const float value = ReadValue(t, 1.0f, 0.0f, s.Error);
    // A number that does not convert comes back as 0, so this test drops it as well.
    if (!(value > 0)) return;
    // Capped before the conversion, as a larger value does not fit int16_t: "T40000" gives tool
    // 32767.
    s.Tool = static_cast<int16_t>(std::nearbyint(std::min(value, 32767.0f)));
    if (s.HeaderPos != -1) out.Append(TVectorRecord{9, 0, 0, 0});
    out.Flush();
    TToolRecord tool{};
    InitToolRecord(tool, kToolPen);
    tool.WSt = static_cast<uint16_t>(s.Tool);
    // Taken before the header is appended, so it is the number of the header's first record, from
    // which ReadToolComment rewrites it.
    s.HeaderPos = out.Position();
    TToolHeader header{};
    BuildToolHeader(0, tool, header, kToolFunctionCode);
    for (int i = 0; i < kHeaderRecords; ++i) out.Append(header.Records[i]);
}

void ReadToolComment(RecordWriter& out, TVhfImportState& s, std::string t) {
    TToolRecord tool{};
    // Each comment starts from the initial values, so fields it does not name carry nothing over
    // from an earlier comment.
    InitToolRecord(tool, kToolPen);
    s.Error = false;
    bool speedRead = false;
    // In "/T01 FrS=18000 VXY=2500 Spd=300" the first pass drops "/T01", and each later pass takes
    // a key with its value: 18000, 2.5 and 300. Unknown text is passed over four characters at a
    // time, so the loop runs out of text at the latest.
    while (!speedRead) {
        if (t.size() >= 2 && t[0] == '/' && t[1] == 'T') {
            t.erase(0, std::min<size_t>(4, t.size()));
        } else {
            const std::string key = t.substr(0, 4);
            t.erase(0, key.size());
            // Text that runs out before "Spd=" ends here, and the header stays as it was.
            if (key.empty() || key == "/Bla") return;
            if (key == "FrS=") tool.FrS = ReadValue(t, 1.0f, 0.0f, s.Error);
            else if (key == "FrK=") tool.FrK = ReadValue(t, 1.0f, 0.0f, s.Error);
            else if (key == "FWi=") tool.FWi = ReadValue(t, 1.0f, 0.0f, s.Error);
            else if (key == "SnR=") tool.SnR = ReadValue(t, 1.0f, 0.0f, s.Error);
            else if (key == "FEt=") tool.FEt = ReadValue(t, 1.0f, 0.0f, s.Error);
            else if (key == "VXY=") tool.VXY = ReadValue(t, 0.001f, 0.0f, s.Error);
            else if (key == "VEZ=") tool.EVZ = ReadValue(t, 0.001f, 0.0f, s.Error);
            else if (key == "Spd=") {
                tool.Spd = ReadValue(t, 1.0f, 0.0f, s.Error);
                speedRead = true;
            }
        }
        size_t blanks = 0;
        while (blanks < t.size() && t[blanks] == ' ') ++blanks;
        t.erase(0, blanks);
    }
    if (s.Error || s.HeaderPos == -1) return;
    tool.WSt = static_cast<uint16_t>(s.Tool);
    tool.Pen = GetPenColour(s.Tool);
    out.RewriteTool(s.HeaderPos, tool);
}

}  // namespace

VhfRead ReadVhfProgramChecked(const std::string& input, const std::string& fileA, const std::string& fileB) {
    TFileVar in;
    AssignFileChecked(in, input);
    ResetFileChecked(in, 1, 0);
    if (!in.IsOpen()) return VhfRead::CannotOpen;
    // The records go into the save temporaries of the targets (one temporary when both
    // targets are one file, so that the switching commands keep the records in order);
    // the targets are replaced only when the whole program was read and written.
    const bool oneTarget = fileA == fileB;
    const std::string newB = SaveTemporaryName(fileB);
    const std::string newA = oneTarget ? newB : SaveTemporaryName(fileA);
    RemoveStaleSaveTemporary(fileB);
    if (!oneTarget) RemoveStaleSaveTemporary(fileA);
    CreateEmptyFile(newA);
    CreateEmptyFile(newB);
    bool readFailed = false, writeFailed = false;
    int64_t records = 0;
    {
        // The hold covers the whole use of RecordBuffer. The end of this block also destroys the
        // writer, which closes its channel before the temporaries are renamed.
        RecordBufferHold hold;
        RecordWriter out(newA, newB);
        out.OpenAtEnd(newB);
        CommandReader reader(in);
        TVhfImportState state;
        while (!reader.AtEnd()) {
            const std::string c = reader.Next();
            // A switching command is still handled below: the three empty fields of "GA,,,0" give
            // an op 27 record at the last point, the first one after the switch, and the 0 is left
            // unread.
            if (c == "GA,,,18000") out.SwitchTo(false);
            if (c == "GA,,,0") out.SwitchTo(true);
            if (c.empty()) continue;
            switch (c[0]) {
                case 'G':
                    if (c.size() > 1 && c[1] == 'A') AppendPoint(out, state, 27, c);
                    break;
                case 'P':
                    if (c.size() > 1 && c[1] == 'A') AppendPoint(out, state, 12, c);
                    break;
                case 'T': StartTool(out, state, c); break;
                case '/': ReadToolComment(out, state, c); break;
                default: break;
            }
        }
        out.Flush();
        readFailed = reader.Failed();
        writeFailed = out.Failed();
        records = out.Appended();
    }
    CloseFileChecked(in);
    VhfRead result = VhfRead::Read;
    // The order matters: a failed read or write can also leave no records, and must not be
    // reported as a program without commands.
    if (readFailed) result = VhfRead::ReadFailed;
    else if (writeFailed) result = VhfRead::WriteFailed;
    else if (records == 0) result = VhfRead::NoCommands;
    if (result == VhfRead::Read) {
        // fileA is replaced even when no command switched to it, and is then empty.
        if (!ReplaceFileWith(newB, fileB)) result = VhfRead::WriteFailed;
        else if (!oneTarget && !ReplaceFileWith(newA, fileA)) result = VhfRead::WriteFailed;
    }
    if (result != VhfRead::Read) {
        DeleteFileIfExists(newA);
        DeleteFileIfExists(newB);
    }
    return result;
}

bool ReadVhfProgram(const std::string& input, const std::string& fileA, const std::string& fileB) {
    return ReadVhfProgramChecked(input, fileA, fileB) == VhfRead::Read;
}

int16_t VhfRefusalMessage(VhfRead result) {
    // There is no default case: a value added to VhfRead without a line here gives 0.
    switch (result) {
        case VhfRead::CannotOpen: return kMsgVhfCannotOpen;
        case VhfRead::ReadFailed: return kMsgVhfReadFailed;
        case VhfRead::WriteFailed: return kMsgVhfWriteFailed;
        case VhfRead::NoCommands: return kMsgVhfNoCommands;
        case VhfRead::Read: break;
    }
    return 0;
}

void ImportVhfProgram(const std::string& fileA, const std::string& fileB) {
    const std::string name = SelectFileInStoredFolder(kImportExportFolderSection, "", kVhfFileKind, 0);
    // Without a name the command ends silently, before a file is touched.
    if (name.empty()) return;
    const VhfRead result = ReadVhfProgramChecked(name, fileA, fileB);
    if (result != VhfRead::Read) {
        ShowFileMessage(kMsgNothingReadFrom, name, VhfRefusalMessage(result));
        return;
    }
    UpdateLayerRecordCounts();
    ZoomToExtents("", 2);
}

}  // namespace zevo
