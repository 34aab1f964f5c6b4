/*
 * Collects records directly in the shared RecordBuffer and hands them to a channel in blocks. Both
 * ways of opening close the previous output first and reset the counters, and Close flushes before
 * it gives the channel up.
 */
#include "formats/RecordOutput.h"

#include "core/VectorChannels.h"

namespace zevo {

bool RecordOutput::OpenAppend(const std::string& name) {
    Close();
    EnsureFileExists(name);
    OpenChannel(name, 1, channel_, 2);
    if (channel_ == 0) return false;
    position_ = GetRecordCount(name);
    if (position_ < 0) position_ = 0;
    SeekChannelEnd(channel_);
    waiting_ = 0;
    count_ = 0;
    failed_ = false;
    return true;
}

bool RecordOutput::Create(const std::string& name) {
    Close();
    OpenChannel(name, 2, channel_, 2);
    position_ = 0;
    waiting_ = 0;
    count_ = 0;
    failed_ = false;
    return channel_ != 0;
}

void RecordOutput::Put(const TVectorRecord& record) {
    if (channel_ == 0 || RecordBuffer == nullptr) return;
    // Flushing before the store keeps the index below kBlockRecords.
    if (waiting_ >= kBlockRecords) Flush();
    RecordBuffer[waiting_++] = record;
    ++position_;
    ++count_;
}

bool RecordOutput::Flush() {
    if (waiting_ > 0 && channel_ != 0) {
        uint16_t written = 0;
        WriteChannel(channel_, waiting_, written);
        if (written < waiting_) failed_ = true;
    }
    // Records of a short write are dropped, not tried again; failed_ stays set until the next
    // open.
    waiting_ = 0;
    return !failed_;
}

void RecordOutput::Close() {
    if (channel_ == 0) return;
    Flush();
    CloseChannel(channel_);
    channel_ = 0;
}

}  // namespace zevo
