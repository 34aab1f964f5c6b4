// Appending generated path records to an existing vector file: the output of the depth
// passes, the drilling cycles and the pattern paths. Records collect in a buffer and go
// to the file in one block write whenever the buffer is full and at Close.
//
// The file is opened and written with the checked file operations: a failed open sets
// CalcErrorCode 1001, a short write 1011 (with their event-log lines). After a failure the
// appender takes no more records and Put answers false, so the callers' loops can stop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/VectorRecords.h"

namespace zevo {

class PathAppender {
public:
    // bufferRecords: records held before a block write (at least 1).
    explicit PathAppender(size_t bufferRecords);
    ~PathAppender();
    PathAppender(const PathAppender&) = delete;
    PathAppender& operator=(const PathAppender&) = delete;

    // Opens the existing file for writing at its end; false when it cannot be opened.
    bool Open(const std::string& name);
    // Takes one record; writes the buffer when it is full. False once a write fell short
    // or when the file is not open.
    bool Put(const TVectorRecord& record);
    // Writes what is buffered; false once any write fell short.
    bool Flush();
    // Flushes and closes; false when anything failed.
    bool Close();

    bool IsOpen() const { return file_.IsOpen(); }
    bool Failed() const { return failed_; }
    // Records taken so far (written or waiting in the buffer).
    int64_t Count() const { return count_; }

private:
    TFileVar file_;
    std::vector<TVectorRecord> buffer_;
    size_t capacity_;
    int64_t count_ = 0;
    bool failed_ = false;
};

}  // namespace zevo
