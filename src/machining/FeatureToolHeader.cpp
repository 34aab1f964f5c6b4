/*
 * Brackets the path records of one layer file: the first call appends the opening header and keeps
 * its positions in the block, the caller appends its paths, and the second call completes that
 * header.
 */
#include "machining/FeatureToolHeader.h"

#include "core/CheckedFiles.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"

namespace zevo {

void WriteFeatureToolHeader(int16_t layer, int16_t tool, TFeatureHeaderBlock& block) {
    block = TFeatureHeaderBlock{};
    const std::string file = LayerFileName(layer);
    EnsureFileExists(file);
    TToolRecord record{};
    GetToolRecord(record, tool);
    uint8_t channel = 0;
    OpenChannel(file, 1, channel, 2);
    if (channel == 0) return;
    SeekChannelEnd(channel);
    WriteToolHeader(static_cast<uint16_t>(tool), channel, record, kFeatureFunctionCode, block.Header, block.Start,
                    block.Start2);
    CloseChannel(channel);
    block.Written = true;
}

void FinishFeatureToolHeader(int16_t layer, TFeatureHeaderBlock& block) {
    uint8_t channel = 0;
    OpenChannel(LayerFileName(layer), 1, channel, 2);
    if (channel == 0) return;
    SeekChannelEnd(channel);
    if (block.Written) {
        // The end is measured before the closing record is added; the size is taken again
        // afterwards so that LayerRecordCount includes that record.
        const int32_t end = FileSizeChecked(ChannelFiles[channel - 1]);
        FinishToolHeader(channel, PlateRect, block.Header, block.Start, end);
    }
    LayerRecordCount[layer] = FileSizeChecked(ChannelFiles[channel - 1]);
    CloseChannel(channel);
}

}  // namespace zevo
