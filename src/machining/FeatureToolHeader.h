// The tool header around the paths of the machining properties and drill patterns: one
// block in a layer file, opened at the file's end before the path records are appended
// and completed after them (tooltable/ToolHeader.h gives the records).
#pragma once

#include <cstdint>

#include "tooltable/ToolHeader.h"

namespace zevo {

// Function code of the paths of machining properties and drill patterns.
inline constexpr float kFeatureFunctionCode = 70.0f;

// One open block: where it starts in the layer file and its header records.
struct TFeatureHeaderBlock {
    int32_t Start = 0;
    int32_t Start2 = 0;
    TToolHeader Header{};
    bool Written = false;  // false when the layer file could not be opened
};

// Appends the first twelve header records for tool `tool` (function code 70.0) to the
// file of layer `layer`, which is created when missing.
void WriteFeatureToolHeader(int16_t layer, int16_t tool, TFeatureHeaderBlock& block);
// Completes the block: the extents of PlateRect and the record count into its header,
// the closing record at the file's end; LayerRecordCount[layer] := the file's new size.
void FinishFeatureToolHeader(int16_t layer, TFeatureHeaderBlock& block);

}  // namespace zevo
