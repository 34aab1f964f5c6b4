#include "core/ReliefWorkFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/EventLog.h"
#include "core/Messages.h"
#include "core/QuietFiles.h"
#include "core/ReliefBackup.h"
#include "core/ReliefFiles.h"
#include "core/SystemServices.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"

namespace zevo {

TestSeam<int64_t(int16_t drive)> ReliefDiskFreeTestSeam{GetDiskFree};

namespace {

constexpr int32_t kCopyStepBytes = 100000;
constexpr uint16_t kHeaderCells = kReliefHeaderSize / 2;

// A 16-bit relief file opened through a channel of two-byte records for reading and
// writing, with its header read, and a row buffer of Columns cells as ChannelBuffer2.
// Open() is false when the file holds no data or the channel cannot be opened.
class ReliefFileChannel {
public:
    ReliefFileChannel() : hold_(headerCells_, kHeaderCells) {}
    ~ReliefFileChannel() {
        if (channel_ != 0) CloseChannel(channel_);
    }
    ReliefFileChannel(const ReliefFileChannel&) = delete;
    ReliefFileChannel& operator=(const ReliefFileChannel&) = delete;

    bool Open(const std::string& name) {
        if (ReliefFileSizeOnDisk(name) <= kReliefHeaderSize) return false;
        OpenChannel(name, 11, channel_, 2);
        if (channel_ == 0) return false;
        ReadChannel(channel_, kHeaderCells, headerRead_);
        header = TReliefHeader{};
        std::memcpy(static_cast<void*>(&header), headerCells_, static_cast<size_t>(headerRead_) * 2);
        return true;
    }
    bool HeaderWhole() const { return headerRead_ == kHeaderCells; }
    // The row buffer for the header's Columns; rows are then read and written through it.
    void UseRowBuffer() {
        row.assign(std::max<size_t>(header.Columns, 1), 0);
        ChannelBuffer2 = row.data();
        ChannelBuffer2Cells = static_cast<int32_t>(row.size());
    }
    uint16_t ReadRow(int64_t j) {
        uint16_t read = 0;
        SeekReliefChannel(channel_, kHeaderCells + j * header.Columns);
        ReadChannel(channel_, header.Columns, read);
        return read;
    }
    uint16_t WriteRow(int64_t j) {
        uint16_t written = 0;
        SeekReliefChannel(channel_, kHeaderCells + j * header.Columns);
        WriteChannel(channel_, header.Columns, written);
        return written;
    }
    void WriteHeader() {
        std::memcpy(headerCells_, &header, sizeof header);
        ChannelBuffer2 = headerCells_;
        ChannelBuffer2Cells = kHeaderCells;
        uint16_t written = 0;
        SeekReliefChannel(channel_, 0);
        WriteChannel(channel_, kHeaderCells, written);
    }

    TReliefHeader header{};
    std::vector<int16_t> row;

private:
    int16_t headerCells_[kHeaderCells] = {};
    ChannelBuffer2Hold hold_;
    uint8_t channel_ = 0;
    uint16_t headerRead_ = 0;
};

}  // namespace

// ---- Names and moves ---------------------------------------------------------------------------

std::string GetCurrentReliefName() { return ReliefFileName; }

std::string GetCurrentReliefBakName() { return kReliefWorkBackupFile; }

void MoveReliefToBak() { RenameFileTo(ReliefFileName, kReliefWorkBackupFile); }

namespace {

void BackupReliefFile(const std::string& name, const std::string& bak) {
    DeleteFileIfExists(bak);
    if (!FileExistsPlain(name)) return;
    TFileVar f;
    AssignFileChecked(f, name);
    RenameOpenFileChecked(f, bak);
}

}  // namespace

void BackupRelief() { BackupReliefFile(ReliefFileName, kReliefWorkBackupFile); }

void BackupRelief1() { BackupReliefFile(kRelief1File, kRelief1BackupFile); }

void RestoreRelief() {
    if (!ReliefFilePresent(kReliefWorkBackupFile)) return;
    DeleteFileIfExists(ReliefFileName);
    RenameFileTo(kReliefWorkBackupFile, ReliefFileName);
}

void ShowReliefPutAside() {
    ShowWarning(GetMessageText(kMsgReliefPutAside, -39) + "\r\n" + GetMessageText(kMsgReliefPutAsideUndo, -39));
}

void SaveReliefToBak2() { RenameFileTo(ReliefFileName, kReliefParkFile); }

void RestoreReliefFromBak2() { RenameFileTo(kReliefParkFile, ReliefFileName); }

bool SaveBackgroundRelief() { return CopyWholeFile(ReliefFileName, kBackgroundPictureFile); }

bool CopyWholeFile(const std::string& source, const std::string& target, bool userFile) {
    TFileVar in;
    AssignFileChecked(in, source);
    ResetFileChecked(in, 1, 0);
    if (!in.IsOpen()) return true;
    const int64_t size = FileSizeOf(in);
    TakeIOResult();
    // The copy goes into the save temporary beside the target; the target is replaced by
    // one rename only when the copy is whole, so a failure at any step keeps it as it was.
    TFileVar out;
    const std::string temporary = CreateSaveTemporary(target, out);
    if (!out.IsOpen()) {
        CloseFileChecked(in);
        return true;
    }
    std::vector<uint8_t> buffer(kCopyStepBytes);
    bool writeFailed = false;
    int64_t copied = 0;
    int32_t read = 0;
    do {
        BlockReadLong(in, buffer.data(), kCopyStepBytes, read);
        if (read > 0) {
            int32_t written = 0;
            BlockWriteLong(out, buffer.data(), read, written);
            writeFailed = written < read;
            copied += written;
        }
    } while (read == kCopyStepBytes && !writeFailed);
    CloseFileChecked(in);
    // Closing writes out what the file layer still holds: a failure there is a short write too.
    writeFailed = !CheckedOk([&] { CloseFileChecked(out); }) || writeFailed;
    if (writeFailed) ShowErrorMessage(kMsgWriteError);
    // A read that failed midway leaves a cut copy: that is no copy either.
    if (writeFailed || copied < size) {
        platform::DeleteFile(temporary);
        return true;
    }
    return !(userFile ? ReplaceUserFileWith(temporary, target) : ReplaceFileWith(temporary, target));
}

// ---- Presence and plausibility -----------------------------------------------------------------------

bool ReliefFilePresent(const std::string& name) { return ReliefFileSizeOnDisk(name) > kReliefHeaderSize; }

bool ReliefFileWhole(const std::string& name) {
    const int64_t size = ReliefFileSizeOnDisk(name);
    if (size <= kReliefHeaderSize) return false;
    TReliefHeader h;
    const int16_t status = ReliefStatus;
    ReadReliefHeaderQuiet(name, h);
    ReliefStatus = status;
    const int32_t cellSize = h.Format == kReliefFormatFloat ? 4 : 2;
    return h.Rows > 0 && h.Columns > 0 && size >= ReliefFileBytes(h, cellSize);
}

bool TakeNewWorkingRelief(const std::function<bool(const std::string& made)>& make) {
    const std::string made = SaveTemporaryName(ReliefFileName);
    RemoveStaleSaveTemporary(ReliefFileName);
    if (!make(made) || !ReliefFileWhole(made)) {
        DeleteFileIfExists(made);
        return false;
    }
    // The undo copy is a copy, not the working file moved away: until the one rename below
    // the working relief stays where it is.
    if (FileExistsPlain(ReliefFileName) && CopyWholeFile(ReliefFileName, kReliefWorkBackupFile)) {
        DeleteFileIfExists(made);
        return false;
    }
    return ReplaceFileWith(made, ReliefFileName);
}

int64_t ReliefBytesFor(int64_t rows, int64_t columns, int32_t cellBytes) {
    return kReliefHeaderSize + std::max<int64_t>(rows, 0) * std::max<int64_t>(columns, 0) * cellBytes;
}

namespace {

// "<columns> x <rows> = <MB> MB", the size a refused relief asked for.
std::string ReliefSizeText(int64_t rows, int64_t columns, int32_t cellBytes) {
    const int64_t mb = (ReliefBytesFor(rows, columns, cellBytes) + (1 << 20) - 1) >> 20;
    return std::to_string(columns) + " x " + std::to_string(rows) + " = " + std::to_string(mb) + " MB";
}

// 0 when a relief of that size may be made, else the message that refuses it.
int16_t ReliefSizeRefusal(int64_t rows, int64_t columns, int32_t cellBytes) {
    if (std::max<int64_t>(rows, 0) * std::max<int64_t>(columns, 0) > kMaxReliefCells) return kMsgReliefTooLarge;
    // Room for the new relief and for the undo copy of the one it replaces.
    const int64_t needed = ReliefBytesFor(rows, columns, cellBytes) + ReliefFileSizeOnDisk(ReliefFileName);
    const int64_t free = ReliefDiskFreeTestSeam(0);
    return free >= 0 && needed > free ? kMsgReliefNoDiskSpace : 0;
}

}  // namespace

bool ReliefSizeFits(int64_t rows, int64_t columns, int32_t cellBytes) {
    return ReliefSizeRefusal(rows, columns, cellBytes) == 0;
}

bool ReliefSizeAccepted(const std::string& file, int64_t rows, int64_t columns, int32_t cellBytes) {
    const int16_t message = ReliefSizeRefusal(rows, columns, cellBytes);
    if (message == 0) return true;
    ShowError(GetMessageText(message, -39) + "\r\n" + file + "\r\n" + ReliefSizeText(rows, columns, cellBytes));
    return false;
}

bool ReliefSpanAccepted(const std::string& file, float width, float depth) {
    if (width <= kMaxReliefSideMm && depth <= kMaxReliefSideMm) return true;
    const auto mm = [](float v) { return std::isfinite(v) ? std::to_string(std::llround(v)) : std::string("?"); };
    ShowError(GetMessageText(kMsgReliefTooLarge, -39) + "\r\n" + file + "\r\n" + mm(width) + " x " + mm(depth) + " mm");
    return false;
}

bool CurrentReliefPresent() { return ReliefFilePresent(ReliefFileName); }

bool CheckReliefPresent() {
    if (CurrentReliefPresent()) return true;
    ShowWarning(GetMessageText(kMsgNoRelief, -39));
    return false;
}

void CheckReliefFileSane() {
    TReliefHeader h;
    ReadCurrentReliefHeader(h);
    const bool headerBad = !std::isfinite(h.OriginX) || !std::isfinite(h.OriginY) || !std::isfinite(h.OriginZ) ||
                           !(h.CellSizeX > 0.0f) || !(h.CellSizeY > 0.0f) || !(h.ZStep > 0.0f) ||
                           !std::isfinite(h.CellSizeX) || !std::isfinite(h.CellSizeY) || !std::isfinite(h.ZStep);
    bool unusual = !(std::fabs(h.OriginX) <= 10000.0f) || !(std::fabs(h.OriginY) <= 10000.0f) ||
                   !(std::fabs(h.OriginZ) <= 1000.0f);
    if (!headerBad && !unusual) {
        TExtentsPair box;
        GetReliefExtents(h, box, false);
        unusual = !(box.Max.X - box.Min.X <= 10000.0f) || !(box.Max.Y - box.Min.Y <= 10000.0f) ||
                  !(box.Max.Z - box.Min.Z <= 1000.0f);
    }
    // A file without cells (missing, empty, a header alone) holds nothing to lose.
    if (!CurrentReliefPresent()) {
        if (!headerBad && !unusual) return;
        CreateEmptyFile(ReliefFileName);
        WriteEventLog(kLogBadReliefFile, kLogBadReliefFileText);
        return;
    }
    const bool damaged = headerBad || !ReliefFileWhole(ReliefFileName);
    if (!damaged && !unusual) return;
    WriteEventLog(kLogBadReliefFile, kLogBadReliefFileText);
    // A whole relief beyond the usual limits (a wide plate, a deep mould) is the user's work.
    if (!damaged) return;
    // A damaged one is put aside, never deleted: the user may still want what it holds.
    RenameFileTo(ReliefFileName, kReliefDamagedFile);
    if (FileExistsPlain(ReliefFileName)) return;  // the rename failed and was reported: the file stays
    ShowError(GetMessageText(kMsgReliefPutAsideDamaged, -39) + "\r\n" + kReliefDamagedFile);
    CreateEmptyFile(ReliefFileName);
}

// ---- Heights -------------------------------------------------------------------------------------------

float PickZStep(float span) {
    static constexpr struct {
        float threshold;
        float step;
    } kSteps[] = {{3, 0.0001f},  {6, 0.0002f},  {9, 0.0003f},  {12, 0.0004f}, {15, 0.0005f}, {18, 0.0006f},
                  {21, 0.0007f}, {24, 0.0008f}, {27, 0.0009f}, {30, 0.001f},  {45, 0.0015f}, {60, 0.002f},
                  {90, 0.003f},  {120, 0.004f}, {150, 0.005f}, {180, 0.006f}, {210, 0.007f}, {240, 0.008f},
                  {270, 0.009f}, {300, 0.01f},  {450, 0.015f}, {600, 0.02f},  {900, 0.03f},  {1500, 0.05f},
                  {3000, 0.1f}};
    if (std::isnan(span)) return kSteps[0].step;
    for (const auto& s : kSteps)
        if (s.threshold >= span) return s.step;
    return span / 30000.0f;
}

void UpdateReliefFileRange(const std::string& name) {
    ReliefFileChannel file;
    if (!file.Open(name)) return;
    ValidateReliefHeader(file.header);
    file.UseRowBuffer();
    int32_t lo = 32767;
    int32_t hi = -32768;
    const uint16_t columns = file.header.Columns;
    for (int64_t j = 0; j < file.header.Rows && columns > 0; ++j) {
        if (file.ReadRow(j) < columns) break;
        const auto [mn, mx] = std::minmax_element(file.row.begin(), file.row.begin() + columns);
        lo = std::min<int32_t>(lo, *mn);
        hi = std::max<int32_t>(hi, *mx);
    }
    file.header.MinRaw = static_cast<int16_t>(lo);
    file.header.MaxRaw = static_cast<int16_t>(hi);
    file.WriteHeader();
}

void NormalizeReliefRange(const std::string& name) {
    ReliefFileChannel file;
    if (!file.Open(name)) return;
    TReliefHeader& h = file.header;
    if (h.MinHeight <= kRepairedMinHeight && h.MaxHeight >= kRepairedMaxHeight) {
        h.MinHeight = static_cast<float>(h.MinRaw) * h.ZStep;
        h.MaxHeight = static_cast<float>(h.MaxRaw) * h.ZStep;
    }
    if (file.HeaderWhole() && h.HeightKind < kHeightKindFloat) {
        ValidateReliefHeader(h);
        const int32_t minRaw = h.MinRaw;
        const int32_t span = static_cast<int32_t>(h.MaxRaw) - minRaw;
        if (span > 32767) {
            const float newZStep = static_cast<float>(span) * h.ZStep / 32767.0f;
            const float newOriginZ = static_cast<float>(minRaw) * h.ZStep + h.OriginZ;
            file.UseRowBuffer();
            const uint16_t columns = h.Columns;
            for (int64_t j = 0; j < h.Rows && columns > 0; ++j) {
                if (file.ReadRow(j) < columns) break;
                for (uint16_t c = 0; c < columns; ++c) {
                    const double v = std::nearbyint(static_cast<double>(file.row[c] - minRaw) / span * 32767.0);
                    file.row[c] = static_cast<int16_t>(std::clamp(v, 0.0, 32767.0));
                }
                if (file.WriteRow(j) < columns) break;
            }
            h.ZStep = newZStep;
            h.OriginZ = newOriginZ;
            h.MinRaw = 0;
            h.MaxRaw = 32767;
        }
    }
    file.WriteHeader();
}

}  // namespace zevo
