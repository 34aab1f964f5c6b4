// The file handling the projectors share: opening a source of vector records for reading,
// opening a target positioned at its end, and an output buffer of records written in one
// block whenever it is full.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/VectorRecords.h"

namespace zevo {

// Opens an existing file of vector records for reading; false (nothing reported) when it
// cannot be opened.
bool OpenRecordsForReading(TFileVar& f, const std::string& name);
// Opens the target for reading and writing positioned at its end (created when missing);
// false when the checked operations failed (CalcErrorCode is set).
bool OpenRecordsForAppending(TFileVar& f, const std::string& name);

// Records collected for one output file and written with one block write when the buffer
// is full and at Flush.
class TRecordWriter {
public:
    TRecordWriter(TFileVar& file, uint32_t capacity) : file_(file), capacity_(capacity) { buffer_.reserve(capacity); }
    void Put(const TVectorRecord& r) {
        if (buffer_.size() >= capacity_) Flush();
        buffer_.push_back(r);
    }
    void Flush();

private:
    TFileVar& file_;
    uint32_t capacity_;
    std::vector<TVectorRecord> buffer_;
};

}  // namespace zevo
