/*
 * Replaces the relief working file row by row from its backup, and gives bounds-checked access to
 * single cells in place. A rewrite runs Begin, Create, a ReadRow and WriteRow for each row, then
 * Finish; both files advance sequentially, so rows carry no number. The flag begun_ marks the span
 * in which the working file may be incomplete, and PutBack copies the backup over it only then.
 * ReliefCellFile keeps one handle open for its lifetime and seeks before each transfer.
 */
#include "relief/ReliefRowRewrite.h"

#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/WorkFiles.h"
#include "platform/WholeFileIo.h"

namespace zevo {

bool ReadReliefFileHeader(const std::string& name, TReliefHeader& header) {
    platform::FileHandle handle = platform::kNoHandle;
    if (platform::OpenFile(name, platform::Access::ReadOnly, handle) != 0) return false;
    int64_t size = 0;
    const bool ok = platform::FileSize(handle, size) == 0 && size > kReliefHeaderSize &&
                    platform::ReadWhole(handle, &header, sizeof header);
    platform::CloseFile(handle);
    if (ok) ValidateReliefHeader(header);
    return ok;
}

// Only closes the handles: a caller that gives up after a failed ReadRow or WriteRow has to call
// PutBack itself.
ReliefRowRewrite::~ReliefRowRewrite() { Close(); }

void ReliefRowRewrite::Close() {
    if (source_handle_ != platform::kNoHandle) platform::CloseFile(source_handle_);
    if (target_handle_ != platform::kNoHandle) platform::CloseFile(target_handle_);
    source_handle_ = target_handle_ = platform::kNoHandle;
}

bool ReliefRowRewrite::Begin() {
    BackupRelief();
    // Set before the open, because PutBack restores nothing while it is false.
    begun_ = true;
    if (platform::OpenFile(kReliefWorkBackupFile, platform::Access::ReadOnly, source_handle_) != 0 ||
        !platform::ReadWhole(source_handle_, &source_, sizeof source_)) {
        PutBack();
        return false;
    }
    ValidateReliefHeader(source_);
    return true;
}

bool ReliefRowRewrite::Create(const TReliefHeader& header) {
    if (platform::CreateFile(ReliefFileName, platform::Access::ReadWrite, target_handle_) != 0 ||
        !platform::WriteWhole(target_handle_, &header, sizeof header)) {
        PutBack();
        return false;
    }
    return true;
}

bool ReliefRowRewrite::ReadRow(int16_t* cells, int32_t count) {
    return platform::ReadWhole(source_handle_, cells, static_cast<size_t>(count) * 2);
}

// The count must be the header's column count, or all later rows shift; 65535 cells take 131070
// bytes.
bool ReliefRowRewrite::WriteRow(const int16_t* cells, int32_t count) {
    return platform::WriteWhole(target_handle_, cells, static_cast<size_t>(count) * 2);
}

bool ReliefRowRewrite::Finish(const TReliefHeader& header) {
    if (platform::SeekFile(target_handle_, 0) != 0 || !platform::WriteWhole(target_handle_, &header, sizeof header)) {
        PutBack();
        return false;
    }
    Close();
    // Cleared only after success, so a later PutBack leaves the finished file alone.
    begun_ = false;
    return true;
}

void ReliefRowRewrite::PutBack() {
    Close();
    if (!begun_) return;
    begun_ = false;
    if (platform::FileExists(kReliefWorkBackupFile)) CopyWholeFile(kReliefWorkBackupFile, ReliefFileName);
}

ReliefCellFile::ReliefCellFile() {
    if (platform::OpenFile(ReliefFileName, platform::Access::ReadWrite, handle_) != 0) return;
    int64_t size = 0;
    ok_ = platform::FileSize(handle_, size) == 0 && size > kReliefHeaderSize && platform::ReadWhole(handle_, &header_, sizeof header_);
    if (ok_) ValidateReliefHeader(header_);
}

ReliefCellFile::~ReliefCellFile() {
    if (handle_ != platform::kNoHandle) platform::CloseFile(handle_);
}

bool ReliefCellFile::Seek(int32_t row, int32_t column, int32_t count) {
    // The check on column + count keeps a run from spilling into the next row. With 100 columns,
    // row 2, column 5 lies at 128 + 205 x 2 = 538.
    if (!ok_ || row < 0 || row >= header_.Rows || column < 0 || count < 0 || column + count > header_.Columns)
        return false;
    const int64_t at = kReliefHeaderSize + (static_cast<int64_t>(row) * header_.Columns + column) * 2;
    return platform::SeekFile(handle_, at) == 0;
}

bool ReliefCellFile::Read(int32_t row, int32_t column, int32_t count, int16_t* cells) {
    return Seek(row, column, count) && platform::ReadWhole(handle_, cells, static_cast<size_t>(count) * 2);
}

bool ReliefCellFile::Write(int32_t row, int32_t column, int32_t count, const int16_t* cells) {
    return Seek(row, column, count) && platform::WriteWhole(handle_, cells, static_cast<size_t>(count) * 2);
}

int16_t ReliefCellFile::Cell(int32_t row, int32_t column) {
    // Stays 0 for a cell outside the relief, which the caller cannot tell from a stored 0.
    int16_t v = 0;
    Read(row, column, 1, &v);
    return v;
}

}  // namespace zevo
