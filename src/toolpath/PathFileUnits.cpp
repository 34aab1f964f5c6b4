/*
 * Multiplies the coordinates in a path file by a factor and writes the result back over the same
 * file. The records are loaded whole, scaled in memory, then passed block by block through the
 * shared RecordBuffer to a channel.
 */
#include "toolpath/PathFileUnits.h"

#include <cmath>
#include <vector>

#include "core/VectorChannels.h"
#include "core/VectorRecords.h"

namespace zevo {

namespace {

constexpr uint8_t kChannelRead = 1;

}  // namespace

void ConvertPathFileUnits(const std::string& fileName, uint8_t mode, float factor) {
    // An infinite factor is turned away here too, before the file is read.
    if (factor == 1.0f || !(factor != 0 && std::isfinite(factor))) return;
    std::vector<TVectorRecord> records = LoadVectorRecords(fileName);
    if (records.empty()) return;
    for (TVectorRecord& r : records) {
        switch (r.Op) {
            case op::Point:
            case op::ContourStart:
            case op::Point3D:
            case op::RapidMove:
            case op::ContourStart3D:
                r.X *= factor;
                r.Y *= factor;
                if (mode == 1) r.Z *= factor;
                break;
            case op::Arc: r.X *= factor; break;
            default: break;
        }
    }
    RecordBufferHold hold;
    uint8_t channel = 0;
    OpenChannel(fileName, kChannelRead, channel, 2);
    if (channel == 0) return;
    for (size_t at = 0; at < records.size(); at += kBlockRecords) {
        // The last block may be short: 2500 records in blocks of 1000 would go out as 1000, 1000
        // and 500.
        const size_t n = std::min<size_t>(kBlockRecords, records.size() - at);
        std::copy(records.begin() + static_cast<long>(at), records.begin() + static_cast<long>(at + n), RecordBuffer);
        uint16_t written = 0;
        WriteChannel(channel, static_cast<uint16_t>(n), written);
        // A short write ends the loop but still reaches CloseChannel.
        if (written != n) break;
    }
    CloseChannel(channel);
}

}  // namespace zevo
