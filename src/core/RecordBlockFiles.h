#pragma once

// Block-wise reading and writing of vector record files: a reader that hands out the records
// of a file one by one, and a writer that fills the temporary of a target and puts it in place
// of the target only when every operation went through.

#include <cstdint>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/VectorRecords.h"
#include "platform/Files.h"

namespace zevo {

// Reads a record file from its start in blocks of blockRecords; a short block ends the file.
class RecordBlockReader {
public:
    explicit RecordBlockReader(uint16_t blockRecords) : buffer_(blockRecords), block_(blockRecords) {}
    ~RecordBlockReader() { Close(); }
    RecordBlockReader(const RecordBlockReader&) = delete;
    RecordBlockReader& operator=(const RecordBlockReader&) = delete;

    bool Open(const std::string& name) {
        if (!CheckedOk([&] { AssignFileChecked(file_, name); })) return false;
        return CheckedOk([&] { ResetFileChecked(file_, kRecordSize, 0); });
    }
    // Records in the open file; -1 when the size could not be read.
    int32_t Size() {
        int32_t size = 0;
        if (!CheckedOk([&] { size = FileSizeChecked(file_); })) return -1;
        return size;
    }
    // The next record; false at the end of the file or after a failed read.
    bool Next(TVectorRecord& record) {
        if (used_ == filled_) {
            if (atEnd_) return false;
            uint16_t done = 0;
            if (!CheckedOk([&] { BlockReadChecked(file_, buffer_.data(), block_, done); })) failed_ = true;
            filled_ = done;
            used_ = 0;
            atEnd_ = done < block_ || failed_;
            if (filled_ == 0) return false;
        }
        record = buffer_[used_++];
        return true;
    }
    bool Failed() const { return failed_; }
    void Close() {
        if (file_.IsOpen()) CloseFile(file_);
    }

private:
    static constexpr uint32_t kRecordSize = sizeof(TVectorRecord);

    TFileVar file_;
    std::vector<TVectorRecord> buffer_;
    uint16_t block_;
    uint16_t used_ = 0, filled_ = 0;
    bool atEnd_ = false, failed_ = false;
};

// Writes records into the temporary of a target in blocks of blockRecords and puts the
// temporary in place of the target at the end, when every operation went through.
class RecordBlockWriter {
public:
    explicit RecordBlockWriter(uint16_t blockRecords) : buffer_(blockRecords), block_(blockRecords) {}
    ~RecordBlockWriter() {
        if (file_.IsOpen()) CloseFile(file_);
        if (!temporary_.empty() && !done_) platform::DeleteFile(temporary_);
    }
    RecordBlockWriter(const RecordBlockWriter&) = delete;
    RecordBlockWriter& operator=(const RecordBlockWriter&) = delete;

    bool Create(const std::string& target) {
        target_ = target;
        temporary_ = SaveTemporaryName(target);
        if (!CheckedOk([&] { AssignFileChecked(file_, temporary_); })) return Fail();
        if (!CheckedOk([&] { RewriteFileChecked(file_, kRecordSize); })) return Fail();
        return true;
    }
    void Put(const TVectorRecord& record) {
        if (failed_) return;
        buffer_[used_++] = record;
        if (used_ == block_) WriteBlock();
    }
    // Writes the rest, closes the temporary and renames it to the target; false (the target
    // untouched, the temporary removed) when anything failed, or when the input failed.
    bool Finish(bool inputFailed = false) {
        if (!failed_ && used_ > 0) WriteBlock();
        if (file_.IsOpen() && !CheckedOk([&] { CloseFileChecked(file_); })) failed_ = true;
        if (failed_ || inputFailed) return false;
        done_ = ReplaceFileWith(temporary_, target_);
        return done_;
    }
    bool Failed() const { return failed_; }

private:
    static constexpr uint32_t kRecordSize = sizeof(TVectorRecord);

    bool Fail() {
        failed_ = true;
        return false;
    }
    void WriteBlock() {
        uint16_t written = 0;
        if (!CheckedOk([&] { BlockWriteChecked(file_, buffer_.data(), used_, written); }) || written != used_)
            failed_ = true;
        used_ = 0;
    }

    TFileVar file_;
    std::vector<TVectorRecord> buffer_;
    uint16_t block_;
    uint16_t used_ = 0;
    std::string target_, temporary_;
    bool failed_ = false, done_ = false;
};

}  // namespace zevo
