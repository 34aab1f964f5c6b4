/*
 * Converts vector files to and from two Baublys formats: .VX3 programs, whose records have the
 * layout of TVectorRecord but codes of their own, and .DIG files of 30-byte point records. The
 * writers check the free space, convert block by block into a temporary and replace the target
 * when no write fell short. The readers first collect the converted records in memory and count
 * points and unknown records; ReasonOf judges the file by these counts, and TakeReadRecords
 * refuses it or appends and draws the records. Channel reads and writes share the one
 * RecordBuffer, so its content lasts only until the next of them.
 */
#include "formats/BaublysProgram.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/DamagedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/FolderSections.h"
#include "core/Geometry.h"
#include "core/Messages.h"
#include "core/SaveErrors.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "formats/ImportLimits.h"
#include "formats/SaveTemporary.h"
#include "platform/Files.h"
#include "ui/FileDlg.h"
#include "ui/ProgressBar.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ZoomCommands.h"

namespace zevo {

// The free space is asked through this seam, so a test can report a full disk without filling one.
TestSeam<int64_t(const std::string& name)> BaublysDiskFreeTestSeam{platform::DiskFree};

namespace {

constexpr uint16_t kMsgNoRoom = 59;
constexpr int16_t kMsgDrawingMode = 557;
constexpr int16_t kMsgPathMode = 558;
constexpr int16_t kMsg3DPointsFlat = 2485;
constexpr int kDrawRasterOp = 13;

// Program codes.
constexpr uint8_t kCodeMode = 0, kCodeMinimum = 1, kCodeMaximum = 2, kCodeDepth = 3, kCodeTool = 4,
                  kCodeGeometry = 5, kCodeMove = 10, kCodeLine = 11, kCodeLine3D = 20;
// Start value of the extents, positive for the minimum and negative for the maximum, so that the
// first coordinate replaces both. WriteBaublysProgram compares with it afterwards to find an axis
// that got no value.
constexpr float kExtentStart = 9999.999f;
constexpr uint32_t kProgramReadRecords = 500;

constexpr size_t kDigRecordSize = 30;
constexpr size_t kDigBufferRecords = 300;
constexpr uint32_t kDigReadRecords = 100;
// Position of the "last point" before there is one, chosen far out so that the first real point is
// not taken for a repeat.
constexpr float kNoPoint = -9999.999f;

// False (after message 59) when the file system of target has fewer than `bytes` free.
// A folder that does not exist is left to the creation of the file to report.
bool EnoughRoom(const std::string& target, int64_t bytes) {
    // A negative result means that the space is not known and lets the export go on; a need
    // exactly equal to the free space passes too.
    const int64_t free = BaublysDiskFreeTestSeam(target);
    if (free < 0 || bytes <= free) return true;
    ShowErrorMessage(kMsgNoRoom);
    return false;
}

// A short write that the file layer did not report itself.
void NoteShortWrite() {
    // A code that is already set names the cause more closely and is kept.
    if (CalcErrorCode == 0) CalcErrorCode = kErrBlock;
}

}  // namespace

// ---- Program files ------------------------------------------------------------------------

uint8_t BaublysProgramMode(const std::string& source) {
    // Answers 1 at the first tool record, or at the first point with a Z above 0 other than 1: a Z
    // of 0.5 gives mode 1, while 0, 1 or -2 does not. The Z of a contour start is not looked at.
    for (const TVectorRecord& r : LoadVectorRecords(source)) {
        if (r.Op >= op::ToolGeometry && r.Op <= op::ToolSpeed) return 1;
        if ((r.Op == op::Point || r.Op == op::Point3D) && r.Z > 0 && r.Z != 1.0f) return 1;
    }
    return 0;
}

bool WriteBaublysProgram(const std::string& source, const std::string& target, uint8_t mode) {
    const int32_t count = GetRecordCount(source);
    // A record is an op byte and three 4-byte floats, 13 bytes, and a source record gives at most
    // one program record. The product is formed in 64 bits because from 165,191,050 records on it
    // no longer fits 32. A negative count is taken as 0.
    if (!EnoughRoom(target, 13 * static_cast<int64_t>(std::max(count, 0)))) return false;
    const std::string temporary = SaveTemporaryName(target);
    RemoveStaleSaveTemporary(target);
    RecordBufferHold hold;
    uint8_t out = 0;
    OpenChannel(temporary, 2, out, 2);
    if (out == 0) {
        ShowWriteErrorOf(target);
        return false;
    }
    HideSoftwareCursor();
    bool failed = false;
    auto write = [&](uint16_t n) {
        uint16_t written = 0;
        WriteChannel(out, n, written);
        if (written < n) failed = true;
    };
    // The head must be written before the source is read, since reading overwrites RecordBuffer.
    // The mode is final here; the two extents are zeros that hold the place until the drawing has
    // been passed through.
    RecordBuffer[0] = TVectorRecord{kCodeMode, static_cast<float>(mode), 0, 0};
    RecordBuffer[1] = TVectorRecord{kCodeMinimum, 0, 0, 0};
    RecordBuffer[2] = TVectorRecord{kCodeMaximum, 0, 0, 0};
    write(3);
    float lo[3] = {kExtentStart, kExtentStart, kExtentStart};
    float hi[3] = {-kExtentStart, -kExtentStart, -kExtentStart};
    StartProgress(count);
    uint8_t in = 0;
    OpenChannel(source, 1, in, 0);
    if (in == 0) {
        // The message is shown here, so the failure branch at the end skips its own when in is 0.
        ShowErrorMessage(kMsgWriteError);
        failed = true;
    } else {
        bool toolWritten = false;
        float lastTool = 0;
        int32_t done = 0;
        uint16_t read = 0;
        do {
            ReadChannel(in, kBlockRecords, read);
            // The program records replace the drawing records from the block's start.
            uint16_t kept = 0;
            for (uint16_t i = 0; i < read; ++i) {
                // A copy, because the converted record goes back into the same buffer. kept never
                // exceeds i, so the store below cannot hit a record that is still to be read.
                const TVectorRecord r = RecordBuffer[i];
                TVectorRecord p{0, r.X, r.Y, r.Z};
                switch (r.Op) {
                    case op::ContourStart: p.Op = kCodeMove; break;
                    case op::Point: p.Op = kCodeLine; break;
                    case op::Point3D: p.Op = kCodeLine3D; break;
                    // The drawing's Y and Z become X and Y of the program record;
                    // ReadBaublysProgram moves them back. The X of a tool record is not carried
                    // over.
                    case op::ToolGeometry: p = TVectorRecord{kCodeGeometry, r.Y, r.Z, 0}; break;
                    case op::ToolFeed: p = TVectorRecord{kCodeDepth, r.Y, r.Z, 0}; break;
                    case op::ToolSpeed:
                        // A tool equal to the last one written is dropped: 3, 3, 5, 3 becomes 3,
                        // 5, 3. toolWritten is needed because a first tool of 0 would otherwise
                        // equal the start value of lastTool and be lost.
                        if (toolWritten && r.Z == lastTool) continue;
                        toolWritten = true;
                        lastTool = r.Z;
                        p = TVectorRecord{kCodeTool, r.Z, 0, 0};
                        break;
                    default: continue;
                }
                // Tool records keep tool values in the same three fields, which must not enter the
                // extents.
                if (p.Op == kCodeMove || p.Op == kCodeLine || p.Op == kCodeLine3D) {
                    const float v[3] = {p.X, p.Y, p.Z};
                    for (int k = 0; k < 3; ++k) {
                        lo[k] = std::min(lo[k], v[k]);
                        hi[k] = std::max(hi[k], v[k]);
                    }
                }
                RecordBuffer[kept++] = p;
            }
            if (kept > 0) write(kept);
            // Progress counts source records, not those kept, to match the total given to
            // StartProgress.
            done += read;
            StepProgressBar(done);
        } while (read == kBlockRecords && !failed);
        CloseChannel(in);
    }
    // Without this a file with no moves or lines would carry the start values as its extents. The
    // equality test is exact because the value compared is the very constant assigned.
    for (int k = 0; k < 3; ++k) {
        if (lo[k] == kExtentStart) lo[k] = 0;
        if (hi[k] == -kExtentStart) hi[k] = 0;
    }
    // Positions count from 0: record 0 is the mode, so the two records written here replace the
    // zero extents at 1 and 2.
    SeekChannel(out, 1);
    RecordBuffer[0] = TVectorRecord{kCodeMinimum, lo[0], lo[1], lo[2]};
    RecordBuffer[1] = TVectorRecord{kCodeMaximum, hi[0], hi[1], hi[2]};
    write(2);
    CloseChannel(out);
    ClearStatusLine();
    if (failed) {
        NoteShortWrite();
        DeleteFileIfExists(temporary);
        if (in != 0) ShowWriteErrorOf(target);
        return false;
    }
    return ReplaceUserFileWith(temporary, target);
}

namespace {

// True for a record value an import may take (formats/ImportLimits.h).
bool Usable(float v) { return WithinImportLimit(v); }

// The records read from a file, converted, with what could not be taken; written to the
// target only when the file is taken at all.
struct ReadRecords {
    // In the order of the file, with the pen and tool records that Points leaves out.
    std::vector<TVectorRecord> Records;
    int64_t Points = 0;   // moves, lines and points among them
    int64_t Unknown = 0;  // records of no known kind or with values beyond the import limit
};

// Appends the records to targetFile and draws them (each op 128 changes the pen); false when
// the target could not be opened or a write fell short (message 8).
bool AppendRecords(const std::vector<TVectorRecord>& records, const std::string& targetFile) {
    RecordBufferHold hold;
    uint8_t channel = 0;
    // Makes the open below work for a layer file that does not exist yet.
    EnsureFileExists(targetFile);
    OpenChannel(targetFile, 1, channel, 2);
    if (channel == 0) {
        ShowErrorMessage(kMsgWriteError);
        return false;
    }
    SeekChannelEnd(channel);
    // The current layer's pen holds until the first pen change among the records.
    SetDrawMode(kDrawRasterOp, CurrentLayerPen());
    uint16_t fill = 0;
    bool failed = false;
    auto flush = [&] {
        if (fill == 0) return;
        uint16_t written = 0;
        WriteChannel(channel, fill, written);
        if (written < fill) failed = true;
        fill = 0;
    };
    for (const TVectorRecord& r : records) {
        // Flushing before the store keeps fill below the buffer's end; the flush after the loop
        // writes the remaining records.
        if (fill == kBlockRecords) flush();
        RecordBuffer[fill++] = r;
        // The pen is set before the drawing call, so that it holds for the records that follow.
        if (r.Op == op::PenChange) SetDrawMode(kDrawRasterOp, GetPenColour(static_cast<int16_t>(r.X)));
        DrawVectorRecord(r);
    }
    flush();
    CloseChannel(channel);
    // Shown once after the loop, however many blocks fell short.
    if (failed) ShowErrorMessage(kMsgWriteError);
    // Comes after the channel is closed, when the appended records are in the file and can be
    // counted and drawn.
    UpdateLayerRecordCounts();
    ZoomToExtents("", 2);
    return !failed;
}

// The reason a file is not taken whole: 0, or one of the messages of core/DamagedFiles.h.
// All but kMsgFileEndsEarly refuse the file.
int16_t ReasonOf(const ReadRecords& read, int64_t bytes, bool cut) {
    // The order matters: an empty file has no points either, and would otherwise get the less
    // exact message. Unknown records may equal the points but not outnumber them: 5 of each is
    // taken, 5 points with 6 unknown is refused. A cut is reported only for a file that passes
    // both tests.
    if (bytes == 0) return kMsgFileIsEmpty;
    if (read.Points == 0 || read.Unknown > read.Points) return kMsgNothingUsable;
    return cut ? kMsgFileEndsEarly : 0;
}

// The end of both readers: a refusal named, or the records appended to the target and, when
// the file ended early, the user asked whether to keep them. The count appended, 0 when none.
int32_t TakeReadRecords(const std::string& name, const ReadRecords& read, int16_t reason,
                        const std::string& targetFile) {
    if (reason != 0 && reason != kMsgFileEndsEarly) {
        RefuseImportFile(name, reason);
        return 0;
    }
    // The question comes after the append, so the user sees the part drawn before deciding on it.
    // The returned count does not depend on the answer.
    if (!AppendRecords(read.Records, targetFile)) return 0;
    if (reason != 0) AskKeepImportPart(name, reason);
    return static_cast<int32_t>(read.Records.size());
}

}  // namespace

int32_t ReadBaublysProgram(const std::string& name, const std::string& targetFile) {
    const int64_t bytes = FileBytesOnDisk(name);
    TFileVar file;
    AssignFileChecked(file, name);
    ResetFileChecked(file, sizeof(TVectorRecord), 0);
    if (!file.IsOpen()) {
        RefuseImportFile(name, kMsgCannotOpenFile);
        return 0;
    }
    ReadRecords read;
    {
        std::vector<TVectorRecord> block(kProgramReadRecords);
        int pen = 0;
        auto add = [&](const TVectorRecord& r) { read.Records.push_back(r); };
        uint32_t got = 0;
        // Index of the record in the whole file, not in the block. It is stepped in the loop
        // header, so skipped records count as well and the test for the head's three places stays
        // right.
        int64_t at = 0;
        do {
            BlockRead(file, block.data(), kProgramReadRecords, got);
            for (uint32_t i = 0; i < got; ++i, ++at) {
                const TVectorRecord r = block[i];
                // Tested ahead of the code, so a value beyond the limit rules out a record of any
                // kind, tool records included.
                if (!Usable(r.X) || !Usable(r.Y) || !Usable(r.Z)) {
                    ++read.Unknown;
                    continue;
                }
                switch (r.Op) {
                    // Plain lines and moves are flat in the drawing: their Z is set to 0, and only
                    // the 3D line keeps it.
                    case kCodeLine: add({op::Point, r.X, r.Y, 0}); ++read.Points; break;
                    case kCodeMove: add({op::ContourStart, r.X, r.Y, 0}); ++read.Points; break;
                    case kCodeLine3D: add({op::Point3D, r.X, r.Y, r.Z}); ++read.Points; break;
                    case kCodeGeometry: add({op::ToolGeometry, 0, r.X, r.Y}); break;
                    case kCodeDepth:
                        add({op::PenChange, static_cast<float>(pen), 0, 0});
                        // Each depth record starts a new pen, counted round: with a MaxLayer of 3
                        // the pens are 0, 1, 2, 0. The lower bound of 1 keeps the pen at 0 when
                        // MaxLayer is 0 or less.
                        pen = pen + 1 >= std::max<int>(MaxLayer, 1) ? 0 : pen + 1;
                        // The program holds no value for X, since the export leaves it out, so a
                        // fixed 10 is put in.
                        add({op::ToolFeed, 10.0f, r.X, r.Y});
                        break;
                    case kCodeTool: add({op::ToolSpeed, 0, 0, r.X}); break;
                    case kCodeMode:
                    case kCodeMinimum:
                    case kCodeMaximum:
                        // The head: the mode (0 or 1) and the extents in the first three records.
                        if (at > 2 || (r.Op == kCodeMode && r.X != 0.0f && r.X != 1.0f)) ++read.Unknown;
                        break;
                    default: ++read.Unknown; break;
                }
            }
        } while (got == kProgramReadRecords);
    }
    CloseFileChecked(file);
    // A length that is no multiple of the record size means a cut file: with 13-byte records, 40
    // bytes are three records and one byte over.
    const int16_t reason = ReasonOf(read, bytes, bytes % static_cast<int64_t>(sizeof(TVectorRecord)) != 0);
    return TakeReadRecords(name, read, reason, targetFile);
}

void ExportBaublysProgram(const std::string& sourceFile, uint8_t mode) {
    if (GetRecordCount(sourceFile) <= 1) return;
    // Mode 2 asks for the mode to be found from the drawing, and the status line tells which one
    // it was; 0 and 1 are written as given.
    if (mode == 2) {
        mode = BaublysProgramMode(sourceFile);
        ShowStatusText(GetMessageText(mode == 1 ? kMsgPathMode : kMsgDrawingMode, -39));
    }
    const std::string target = SelectFileInStoredFolder(kExportFolderSection, ".VX3", 0, 1);
    if (target.empty()) return;
    WriteBaublysProgram(sourceFile, target, mode);
}

void ImportBaublysProgram(const std::string& targetFile) {
    const std::string name = SelectFileInStoredFolder(kImportExportFolderSection, ".VX3", 0, 0);
    if (name.empty()) return;
    ReadBaublysProgram(name, targetFile);
}

// ---- DIG files ----------------------------------------------------------------------------

namespace {

int32_t Hundredths(float value) {
    if (std::isnan(value)) return 0;
    const double v = std::nearbyint(static_cast<double>(value) * 100.0);
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Layout: the letter G, x in bytes 1 to 4, y in bytes 5 to 8, and byte 29 set to 1 for a contour
// start; the rest is zero. The numbers are copied with memcpy because offsets 1 and 5 are not
// aligned for a 32-bit integer. Z has no place here.
void PutDigPoint(uint8_t* record, const TVectorRecord& r) {
    std::memset(record, 0, kDigRecordSize);
    record[0] = 'G';
    const int32_t x = Hundredths(r.X), y = Hundredths(r.Y);
    std::memcpy(record + 1, &x, 4);
    std::memcpy(record + 5, &y, 4);
    record[29] = r.Op == op::ContourStart ? 1 : 0;
}

}  // namespace

bool WriteBaublysDig(const std::string& source, const std::string& target) {
    const int32_t count = GetRecordCount(source);
    if (!EnoughRoom(target, static_cast<int64_t>(kDigRecordSize) * std::max(count, 0))) return false;
    TFileVar file;
    // Opened with the DIG record size, so the counts passed to BlockWrite and compared afterwards
    // are records, not bytes.
    const std::string temporary = CreateSaveTemporary(target, file, kDigRecordSize);
    if (!file.IsOpen()) return false;
    std::vector<uint8_t> buffer(kDigBufferRecords * kDigRecordSize);
    size_t fill = 0;
    bool failed = false;
    // The buffer is empty afterwards in every case: after a failed write the points that
    // follow are dropped, never put behind its end.
    auto flush = [&] {
        if (fill > 0 && !failed) {
            uint32_t written = 0;
            BlockWrite(file, buffer.data(), static_cast<uint32_t>(fill), written);
            if (written < fill) failed = true;
        }
        fill = 0;
    };
    bool flat3D = false;
    {
        RecordBufferHold hold;
        uint8_t channel = 0;
        OpenChannel(source, 1, channel, 0);
        if (channel != 0) {
            StartProgress(count);
            TVectorRecord last{op::Empty, kNoPoint, kNoPoint, 0};
            int32_t done = 0;
            uint16_t read = 0;
            do {
                ReadChannel(channel, kBlockRecords, read);
                for (uint16_t i = 0; i < read && !failed; ++i) {
                    const TVectorRecord r = RecordBuffer[i];
                    if (r.Op != op::Point && r.Op != op::ContourStart && r.Op != op::Point3D) continue;
                    // Noted before the repeat test, so a 3D point that is then dropped still leads
                    // to the warning.
                    if (r.Op == op::Point3D) flat3D = true;
                    // The comparison is with the last point written; a dropped repeat does not
                    // move it.
                    if (SamePoint2D(r, last)) continue;
                    if (fill == kDigBufferRecords) flush();
                    PutDigPoint(buffer.data() + fill * kDigRecordSize, r);
                    ++fill;
                    last = r;
                }
                done += read;
                StepProgressBar(done);
            } while (read == kBlockRecords && !failed);
            CloseChannel(channel);
        }
    }
    flush();
    if (!failed) {
        // The flush above emptied the buffer, so its first place can carry the end record.
        // ReadBaublysDig takes a file without this record for a cut one.
        std::memset(buffer.data(), 0, kDigRecordSize);
        buffer[0] = '#';
        fill = 1;
        flush();
    }
    CloseFileChecked(file);
    if (failed) {
        NoteShortWrite();
        DeleteFileIfExists(temporary);
        ShowWriteErrorOf(target);
        return false;
    }
    if (flat3D) ShowWarning(GetMessageText(kMsg3DPointsFlat, -39));
    return ReplaceUserFileWith(temporary, target);
}

int32_t ReadBaublysDig(const std::string& name, const std::string& targetFile) {
    const int64_t bytes = FileBytesOnDisk(name);
    TFileVar file;
    AssignFileChecked(file, name);
    ResetFileChecked(file, kDigRecordSize, 0);
    if (!file.IsOpen()) {
        RefuseImportFile(name, kMsgCannotOpenFile);
        return 0;
    }
    ReadRecords read;
    bool endFound = false;
    {
        std::vector<uint8_t> block(kDigReadRecords * kDigRecordSize);
        uint32_t got = 0;
        do {
            BlockRead(file, block.data(), kDigReadRecords, got);
            for (uint32_t i = 0; i < got && !endFound; ++i) {
                const uint8_t* p = block.data() + i * kDigRecordSize;
                // Ends both loops; what stands behind the end record is neither converted nor
                // counted as unknown.
                if (p[0] == '#') {
                    endFound = true;
                    break;
                }
                int32_t x = 0, y = 0;
                std::memcpy(&x, p + 1, 4);
                std::memcpy(&y, p + 5, 4);
                // Undoes Hundredths: a stored 12345 becomes 123.45. Any value but 0 in byte 29
                // makes a contour start, though the writer puts 1.
                const TVectorRecord r{p[29] != 0 ? op::ContourStart : op::Point, static_cast<float>(x / 100.0),
                                      static_cast<float>(y / 100.0), 0};
                if ((p[0] != 'G' && p[0] != 'g') || !Usable(r.X) || !Usable(r.Y)) {
                    ++read.Unknown;
                    continue;
                }
                read.Records.push_back(r);
                ++read.Points;
            }
        } while (got == kDigReadRecords && !endFound);
    }
    CloseFileChecked(file);
    // A file without its end record was cut (bytes after the end record do not matter).
    const int16_t reason = ReasonOf(read, bytes, !endFound);
    return TakeReadRecords(name, read, reason, targetFile);
}

void ExportBaublysDig(const std::string& sourceFile) {
    if (GetRecordCount(sourceFile) < 2) return;
    const std::string target = SelectFileInStoredFolder(kExportFolderSection, ".DIG", 0, 1);
    if (target.empty()) return;
    WriteBaublysDig(sourceFile, target);
}

void ImportBaublysDig(const std::string& targetFile) {
    const std::string name = SelectFileInStoredFolder(kImportExportFolderSection, ".DIG", 0, 0);
    if (name.empty()) return;
    ReadBaublysDig(name, targetFile);
}

}  // namespace zevo
