// One path block in a layer file: the tool header written at the end of the layer before
// the path, and finished around it afterwards (extents, record count, end record), with
// the layer's record count brought up to date. Without a header only the count is
// updated. Shared by the machining commands that append their path to a layer.
#pragma once

#include <cstdint>
#include <string>

#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "tooltable/ToolHeader.h"

namespace zevo {

struct TLayerPathBlock {
    std::string LayerFile;
    int16_t Layer = 0;
    bool HeaderWritten = false;
    TToolHeader Header{};
    int32_t Start = 0;
    int32_t Start2 = 0;
};

// Writes the header (function code) at the end of the layer file of `layer` when
// withHeader is set; the file is created when it is missing.
void BeginLayerPath(TLayerPathBlock& block, int16_t layer, const TToolRecord& tool, float functionCode,
                    bool withHeader);
// Finishes the header (when written) with the extents and sets LayerRecordCount[layer]
// to the file's size in records.
void FinishLayerPath(TLayerPathBlock& block, const TWorldRect& extents);

// The extents as a world rectangle for a path header; the corner ops stay 0.
TWorldRect ExtentsRect(const TExtentsPair2D& e);

// The records of the file from `first` on, written back in place of the whole file
// through a temporary copy: the machined source records leave the layer, a path written
// after them stays. False (message 8 shown) when the copy could not be written.
bool DropLeadingRecords(const std::string& name, int32_t first);

// The machined source objects after a path was made: kept (put back into the current
// layer) unless deleteSource; deleted from the active buffer, or, when the whole current
// layer was machined (sourceRecords records), the leading source records leave the layer
// with the layer's text lines while a path written behind them stays.
void KeepOrDropSource(bool deleteSource, int32_t sourceRecords);

// The first step of a path command: the texts among the active objects turned into paths.
// False when that failed; the error is then cleared and the view refreshed.
bool ConvertActiveTextForPath();

}  // namespace zevo
