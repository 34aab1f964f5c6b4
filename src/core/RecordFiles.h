// Whole-file reads and buffered writes of fixed-size records for the toolpath engine's
// work files. Failures never throw: they set ReliefStatus (1001 open, 1004 close, 1008
// create, 1011 read or write) and leave the reader empty or the writer failed.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"

namespace zevo {

// Reads a whole file of records of recordSize bytes into memory obtained from
// room(count) (which may give nullptr to refuse); false when it cannot be opened or read.
// A part of a record at the end of the file is not taken.
bool ReadRecordFile(const std::string& name, uint32_t recordSize, void* (*room)(void* context, int64_t count),
                    void* context);

template <class Record>
bool ReadWholeFile(const std::string& name, std::vector<Record>& records) {
    records.clear();
    auto room = [](void* context, int64_t count) -> void* {
        auto& r = *static_cast<std::vector<Record>*>(context);
        try {
            r.resize(static_cast<size_t>(count));
        } catch (...) {
            return nullptr;
        }
        return r.data();
    };
    if (ReadRecordFile(name, sizeof(Record), room, &records)) return true;
    records.clear();
    return false;
}

// A file of records read from its start through a block buffer.
class RecordReader {
public:
    RecordReader(uint32_t recordSize, size_t blockRecords);
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // Opens the file for reading; false when that failed (ReliefStatus 1001).
    bool Open(const std::string& name);
    // Copies the next record into record; false at the end of the file or after a
    // failed read (ReliefStatus 1011).
    bool Next(void* record);
    // Records in the file, and records handed out so far.
    int64_t Count() const { return count_; }
    int64_t Position() const { return position_; }

private:
    TFileVar file_;
    uint32_t recordSize_;
    size_t blockRecords_;
    std::vector<uint8_t> buffer_;
    size_t used_ = 0, filled_ = 0;
    int64_t count_ = 0, position_ = 0;
};

// A file created anew (or opened for appending) and written through a block buffer.
class RecordWriter {
public:
    RecordWriter(uint32_t recordSize, size_t blockRecords);
    ~RecordWriter();
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // Creates or empties the file; false when that failed (ReliefStatus 1008).
    bool Create(const std::string& name);
    // Opens an existing file for appending at its end (ReliefStatus 1001 on failure).
    bool OpenAppend(const std::string& name);
    void Put(const void* record);
    void PutMany(const void* records, size_t count);
    // Writes what is buffered. False once any write fell short (ReliefStatus 1011).
    bool Flush();
    // Flushes and closes; false when anything failed.
    bool Close();
    bool IsOpen() const { return file_.IsOpen(); }
    bool Failed() const { return failed_; }
    // Records handed to Put so far.
    int64_t Count() const { return count_; }

private:
    TFileVar file_;
    uint32_t recordSize_;
    size_t blockRecords_;
    std::vector<uint8_t> buffer_;
    size_t used_ = 0;
    int64_t count_ = 0;
    bool failed_ = false;
};

// A work-file name without a folder taken in WorkFolder; other names as they are.
std::string InWorkFolder(const std::string& name);

// Erases the file when it exists; every error is ignored.
void EraseQuiet(const std::string& name);

}  // namespace zevo
