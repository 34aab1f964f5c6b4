/*
 * Brackets a machining path in a layer file and settles what becomes of its source objects.
 * BeginLayerPath appends the tool header and keeps its position in the block; the caller then
 * appends its records, and FinishLayerPath completes the header from the size the file has
 * reached. The channel is closed in between, so the records can be written by file name. The
 * remaining functions serve the steps before and after: converting text, and keeping or dropping
 * the source.
 */
#include "machining/LayerPathBlock.h"

#include <algorithm>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/RecordFiles.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "text/SignText.h"
#include "text/TextToPaths.h"
#include "ui/RedrawModes.h"

namespace zevo {

void BeginLayerPath(TLayerPathBlock& block, int16_t layer, const TToolRecord& tool, float functionCode,
                    bool withHeader) {
    block.Layer = layer;
    block.LayerFile = LayerFileName(layer);
    // Stays false without a header or when the file cannot be opened; FinishLayerPath then only
    // updates the record count.
    block.HeaderWritten = false;
    EnsureFileExists(block.LayerFile);
    if (!withHeader) return;
    uint8_t channel = 0;
    OpenChannel(block.LayerFile, 1, channel, 2);
    if (channel == 0) return;
    SeekChannelEnd(channel);
    WriteToolHeader(static_cast<uint16_t>(layer), channel, tool, functionCode, block.Header, block.Start,
                    block.Start2);
    CloseChannel(channel);
    block.HeaderWritten = true;
}

void FinishLayerPath(TLayerPathBlock& block, const TWorldRect& extents) {
    uint8_t channel = 0;
    OpenChannel(block.LayerFile, 1, channel, 2);
    if (channel == 0) return;
    if (block.HeaderWritten) {
        SeekChannelEnd(channel);
        const int32_t end = FileSizeChecked(ChannelFiles[channel - 1]);
        FinishToolHeader(channel, extents, block.Header, block.Start, end);
    }
    // The guard keeps a layer number outside 0 to 50 from indexing the count table.
    if (block.Layer >= 0 && block.Layer <= 50) LayerRecordCount[block.Layer] = FileSizeChecked(ChannelFiles[channel - 1]);
    CloseChannel(channel);
}

bool DropLeadingRecords(const std::string& name, int32_t first) {
    std::vector<TVectorRecord> records;
    ReadWholeFile(name, records);
    // Of 10 records with first 4, the last 6 are kept. A first beyond the end keeps none, and a
    // negative one keeps them all.
    const size_t keep = first < 0 ? records.size()
                                  : records.size() - std::min(records.size(), static_cast<size_t>(first));
    // The rest goes to a second file that replaces the original only once it has been closed
    // without error, so a failed write leaves the original as it was.
    const std::string temporary = MakeBackupName(name);
    RecordWriter out(sizeof(TVectorRecord), kBlockRecords);
    bool ok = out.Create(temporary);
    if (ok) {
        out.PutMany(records.data() + (records.size() - keep), keep);
        ok = out.Close();
    }
    if (!ok) {
        ShowErrorMessage(kMsgWriteError);
        DeleteFileIfExists(temporary);
        return false;
    }
    RenameFileTo(temporary, name);
    return true;
}

// With nothing picked the source is the first sourceRecords records of the current layer, so the
// caller must count them before appending a path there. Keeping such a source needs no action, as
// it never left the layer.
void KeepOrDropSource(bool deleteSource, int32_t sourceRecords) {
    if (!deleteSource) {
        if (ActiveBufferInUse) PutActiveObjectsBack();
    } else if (ActiveBufferInUse) {
        ClearActiveObjects();
    } else {
        DropLeadingRecords(CurrentLayerFileName(), sourceRecords);
        UpdateCurrentLayerRecordCount();
        if (SignParams.LineCount >= 1) DeleteLayerTextLines(CurrentLayer);
    }
}

bool ConvertActiveTextForPath() {
    constexpr uint8_t kRefreshAfterMachining = 2;
    CalcErrorCode = 0;
    ConvertActiveTextToPaths();
    if (CalcErrorCode == 0) return true;
    // Cleared on failure as well, and the view is redrawn, so the caller can simply return.
    CalcErrorCode = 0;
    RefreshView(kRefreshAfterMachining);
    return false;
}

TWorldRect ExtentsRect(const TExtentsPair2D& e) {
    TWorldRect r{};
    r.X1 = e.Min.X;
    r.Y1 = e.Min.Y;
    r.X2 = e.Max.X;
    r.Y2 = e.Max.Y;
    return r;
}

}  // namespace zevo
