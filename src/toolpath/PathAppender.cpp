/*
 * Collects records in memory and writes them in blocks at the end of an opened file. A failure is
 * remembered for the object's lifetime: Put then refuses records and Flush discards what is
 * buffered. Call Close explicitly to learn the outcome, since the destructor drops it.
 */
#include "toolpath/PathAppender.h"

#include <algorithm>

namespace zevo {

PathAppender::PathAppender(size_t bufferRecords) : capacity_(std::max<size_t>(bufferRecords, 1)) {
    buffer_.reserve(capacity_);
}

PathAppender::~PathAppender() { Close(); }

bool PathAppender::Open(const std::string& name) {
    AssignFileChecked(file_, name);
    ResetFileChecked(file_, sizeof(TVectorRecord), 2);
    if (!file_.IsOpen()) {
        failed_ = true;
        return false;
    }
    SeekFile(file_, FileSizeChecked(file_));
    if (CheckIOResult() != 0) failed_ = true;
    return !failed_;
}

bool PathAppender::Put(const TVectorRecord& record) {
    if (failed_ || !file_.IsOpen()) return false;
    buffer_.push_back(record);
    ++count_;
    if (buffer_.size() >= capacity_) Flush();
    return !failed_;
}

bool PathAppender::Flush() {
    if (!buffer_.empty() && file_.IsOpen() && !failed_) {
        int32_t written = 0;
        const auto n = static_cast<int32_t>(buffer_.size());
        BlockWriteLong(file_, buffer_.data(), n, written);
        if (written < n) failed_ = true;
    }
    buffer_.clear();
    return !failed_;
}

bool PathAppender::Close() {
    if (!file_.IsOpen()) return !failed_;
    Flush();
    // Taken after Flush so that a write error is kept. The zero lets the test below see an error
    // from closing alone.
    const int32_t before = CalcErrorCode;
    CalcErrorCode = 0;
    CloseFileChecked(file_);
    if (CalcErrorCode != 0) failed_ = true;
    else CalcErrorCode = before;
    return !failed_;
}

}  // namespace zevo
