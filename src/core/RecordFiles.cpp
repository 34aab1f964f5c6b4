/*
 * Moves fixed-size records between files and memory, either a whole file in one call or record by
 * record through a block buffer. I/O errors are fetched with TakeIOResult and turned into
 * ReliefStatus and a false result; success leaves ReliefStatus as it was. The writer's failure
 * flag is never cleared and opening resets no counters, so one reader or writer object serves one
 * file. The last buffered records reach the file only with Flush or Close; the destructor calls
 * Close but cannot report its result.
 */
#include "core/RecordFiles.h"

#include <algorithm>

#include "core/ErrorNumbers.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"

namespace zevo {

bool ReadRecordFile(const std::string& name, uint32_t recordSize, void* (*room)(void* context, int64_t count),
                    void* context) {
    TFileVar f;
    AssignFile(f, name);
    const uint8_t mode = FileMode;
    // Mode 0 opens the file read-only. FileMode is global, so the old value returns right after
    // the open, before the error test can leave the function.
    FileMode = 0;
    ResetFile(f, recordSize);
    FileMode = mode;
    if (TakeIOResult() != 0 || !f.IsOpen()) {
        ReliefStatus = kErrReset;
        return false;
    }
    const int64_t size = FileSizeOf(f);
    uint8_t* data = nullptr;
    // The room callback is asked only once the size is known to be valid; the memory it gives
    // stays the caller's, also when the read fails later.
    if (TakeIOResult() != 0 || size < 0 || (data = static_cast<uint8_t*>(room(context, size))) == nullptr) {
        ReliefStatus = kErrBlock;
        CloseFile(f);
        TakeIOResult();
        return false;
    }
    // Read in pieces: the block count of one read is 32 bits.
    int64_t done = 0;
    while (done < size) {
        // At most 1048576 records at a time: 2500000 records take reads of 1048576, 1048576 and
        // 402848.
        const uint32_t want = static_cast<uint32_t>(std::min<int64_t>(size - done, 1 << 20));
        uint32_t got = 0;
        BlockRead(f, data + done * recordSize, want, got);
        // A read of nothing must end the loop, which would otherwise never finish; the test after
        // the loop then reports the shortfall.
        if (TakeIOResult() != 0 || got == 0) break;
        done += got;
    }
    CloseFile(f);
    TakeIOResult();
    if (done < size) {
        ReliefStatus = kErrBlock;
        return false;
    }
    return true;
}

RecordReader::RecordReader(uint32_t recordSize, size_t blockRecords)
    : recordSize_(recordSize), blockRecords_(std::max<size_t>(blockRecords, 1)) {
    buffer_.resize(blockRecords_ * recordSize_);
}

bool RecordReader::Open(const std::string& name) {
    AssignFile(file_, name);
    const uint8_t mode = FileMode;
    FileMode = 0;
    ResetFile(file_, recordSize_);
    FileMode = mode;
    if (TakeIOResult() != 0 || !file_.IsOpen()) {
        ReliefStatus = kErrReset;
        return false;
    }
    count_ = FileSizeOf(file_);
    // A size that cannot be read counts as an empty file: Open still succeeds and the first Next
    // returns false.
    if (TakeIOResult() != 0 || count_ < 0) count_ = 0;
    return true;
}

bool RecordReader::Next(void* record) {
    if (used_ == filled_) {
        if (!file_.IsOpen() || position_ >= count_) return false;
        uint32_t got = 0;
        BlockRead(file_, buffer_.data(), static_cast<uint32_t>(blockRecords_), got);
        if (TakeIOResult() != 0 || got == 0) {
            ReliefStatus = kErrBlock;
            // With the file closed, later calls of Next return false at the IsOpen test instead of
            // trying the read again.
            CloseFile(file_);
            TakeIOResult();
            return false;
        }
        used_ = 0;
        filled_ = got;
    }
    std::memcpy(record, buffer_.data() + used_ * recordSize_, recordSize_);
    ++used_;
    ++position_;
    return true;
}

RecordWriter::RecordWriter(uint32_t recordSize, size_t blockRecords)
    : recordSize_(recordSize), blockRecords_(std::max<size_t>(blockRecords, 1)) {
    buffer_.resize(blockRecords_ * recordSize_);
}

RecordWriter::~RecordWriter() { Close(); }

bool RecordWriter::Create(const std::string& name) {
    AssignFile(file_, name);
    RewriteFile(file_, recordSize_);
    if (TakeIOResult() != 0 || !file_.IsOpen()) {
        ReliefStatus = kErrRewrite;
        failed_ = true;
        return false;
    }
    return true;
}

bool RecordWriter::OpenAppend(const std::string& name) {
    AssignFile(file_, name);
    const uint8_t mode = FileMode;
    FileMode = 2;
    ResetFile(file_, recordSize_);
    FileMode = mode;
    if (TakeIOResult() != 0 || !file_.IsOpen()) {
        ReliefStatus = kErrReset;
        failed_ = true;
        return false;
    }
    SeekFile(file_, FileSizeOf(file_));
    if (TakeIOResult() != 0) {
        ReliefStatus = kErrBlock;
        failed_ = true;
    }
    return !failed_;
}

void RecordWriter::Put(const void* record) {
    std::memcpy(buffer_.data() + used_ * recordSize_, record, recordSize_);
    ++used_;
    ++count_;
    if (used_ == blockRecords_) Flush();
}

void RecordWriter::PutMany(const void* records, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(records);
    while (count > 0) {
        // Fills up the current block first: with blocks of 100 and 90 buffered, 250 records go in
        // as 10, 100, 100 and 40, and the last 40 stay buffered.
        const size_t n = std::min(count, blockRecords_ - used_);
        std::memcpy(buffer_.data() + used_ * recordSize_, bytes, n * recordSize_);
        used_ += n;
        count_ += static_cast<int64_t>(n);
        bytes += n * recordSize_;
        count -= n;
        if (used_ == blockRecords_) Flush();
    }
}

bool RecordWriter::Flush() {
    if (used_ > 0 && file_.IsOpen() && !failed_) {
        uint32_t written = 0;
        BlockWrite(file_, buffer_.data(), static_cast<uint32_t>(used_), written);
        if (TakeIOResult() != 0 || written < used_) {
            ReliefStatus = kErrBlock;
            failed_ = true;
        }
    }
    // Emptied even after a failure, when the records are dropped, because Put and PutMany rely on
    // free room in the buffer.
    used_ = 0;
    return !failed_;
}

bool RecordWriter::Close() {
    // A second Close, such as the destructor's after an explicit one, only repeats the outcome.
    if (!file_.IsOpen()) return !failed_;
    Flush();
    CloseFile(file_);
    if (TakeIOResult() != 0) {
        ReliefStatus = kErrAssignClose;
        failed_ = true;
    }
    return !failed_;
}

std::string InWorkFolder(const std::string& name) {
    if (name.find_first_of("\\/:") != std::string::npos) return name;
    return WorkFilePath(name);
}

void EraseQuiet(const std::string& name) {
    if (!FileExistsPlain(name)) return;
    TFileVar f;
    AssignFile(f, name);
    EraseFile(f);
    TakeIOResult();
}

}  // namespace zevo
