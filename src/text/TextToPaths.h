// Layers with their sign texts as plain vector records: what a machining command works
// on when nothing is picked. The layer's records are copied as they are (apart from the
// rules below) and every text line of the layer follows as the outlines of its letters,
// which the font engine writes (OutputTextLineTestSeam, text/SignTextDrawing.h).
//
// Copy rules: op-255 records are left out; a line point whose Z is at or below -10000
// (pen up) becomes a contour start with Z 0; an op-151 record gets Y 0 (no job number).
//
// CalcErrorCode: 100 when the target holds no record afterwards; 1 from
// ConvertActiveTextToPaths when nothing is there to machine (after warning 42).
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Writes layer `layer` (every layer 0 ... MaxLayer when negative), each followed by its
// text lines, into target (created anew).
void ConvertTextLayersToPaths(const std::string& target, int16_t layer);

// Before a machining command: when objects are active ("VekAR1.TMP" holds more than one
// record) status text 3738 and they are kept; otherwise ActiveBufferInUse := 0, status
// text 3737, and the current layer with its texts into "VekAR1.TMP". A buffer of one
// record or none then: warning 42 and CalcErrorCode 1.
void ConvertActiveTextToPaths();

}  // namespace zevo
