// The target side of an import that draws what it reads: a vector file opened for appending,
// and the records written to it in blocks through the shared record buffer.
#pragma once

#include <cstdint>
#include <string>

#include "core/CheckedFiles.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "ui/VectorDrawing.h"
#include "ui/ZoomCommands.h"

namespace zevo {

// Opens a channel at the end of targetFile (created empty when missing), then `name` for
// reading bytes into `file`; the channel, or 0 with nothing left open when either failed.
inline uint8_t OpenDrawnImport(const std::string& name, const std::string& targetFile, TFileVar& file) {
    uint8_t channel = 0;
    EnsureFileExists(targetFile);
    OpenChannel(targetFile, 1, channel, 2);
    if (channel == 0) return 0;
    SeekChannelEnd(channel);
    AssignFileChecked(file, name);
    ResetFileChecked(file, 1, 0);
    if (!file.IsOpen()) {
        CloseChannel(channel);
        return 0;
    }
    return channel;
}

// Records behind the shared record buffer (the caller holds it): each is drawn, and the
// buffer is written to the channel whenever it is full and at Flush.
class DrawnRecordSink {
public:
    explicit DrawnRecordSink(uint8_t channel) : channel_(channel) {}

    void Add(const TVectorRecord& r) {
        if (fill_ == kBlockRecords) Flush();
        RecordBuffer[fill_++] = r;
        DrawVectorRecord(r);
        ++count_;
    }
    void Flush() {
        if (fill_ == 0) return;
        uint16_t written = 0;
        WriteChannel(channel_, fill_, written);
        fill_ = 0;
    }
    int32_t Count() const { return count_; }

private:
    uint8_t channel_;
    uint16_t fill_ = 0;
    int32_t count_ = 0;
};

// Writes the records left in the sink, closes the channel and the file, counts the layers'
// records and zooms to the drawing; gives the records the import wrote.
inline int32_t FinishDrawnImport(DrawnRecordSink& sink, uint8_t channel, TFileVar& file) {
    sink.Flush();
    CloseChannel(channel);
    CloseFileChecked(file);
    UpdateLayerRecordCounts();
    ZoomToExtents("", 2);
    return sink.Count();
}

}  // namespace zevo
