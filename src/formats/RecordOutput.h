// Vector records appended to a file through a vector-file channel and the shared record
// buffer (RecordBuffer), written out whenever 5000 are waiting: the output of the text
// exchange readers. The caller holds the buffer (RecordBufferHold) for the output's life.
#pragma once

#include <cstdint>
#include <string>

#include "core/VectorRecords.h"

namespace zevo {

class RecordOutput {
public:
    RecordOutput() = default;
    ~RecordOutput() { Close(); }
    RecordOutput(const RecordOutput&) = delete;
    RecordOutput& operator=(const RecordOutput&) = delete;

    // Opens an existing file (created empty when missing) for reading and writing at its
    // end; false when the channel could not be opened (the channel layer reported it).
    bool OpenAppend(const std::string& name);
    // Creates the file anew (channel mode 2).
    bool Create(const std::string& name);
    void Put(const TVectorRecord& record);
    // Writes the waiting records; false once a write fell short.
    bool Flush();
    void Close();
    uint8_t Channel() const { return channel_; }
    // Record position where the next record goes.
    int32_t Position() const { return position_; }
    // Records written or waiting since the open.
    int32_t Count() const { return count_; }
    bool Failed() const { return failed_; }
    // Puts the record position forward after the caller wrote through the channel itself.
    void Advance(int32_t records) { position_ += records; }

private:
    uint8_t channel_ = 0;
    uint16_t waiting_ = 0;
    int32_t position_ = 0;
    int32_t count_ = 0;
    bool failed_ = false;
};

}  // namespace zevo
