#include "text/PendingRoutines.h"

#include "text/SignTextDrawing.h"

namespace zevo {

void RebuildFontList(int16_t) {}

void CheckFontsPresent() {}

int RepairSignParams() {
    return 0;
}

void DropSignSetStore() {}

void LoadCurrentTextLine(int16_t&) {}

void LogSignParams() {}

void BlankAllTextLines() {}

bool ZeiCharHasStrokes(uint16_t) { return false; }

void OutputSignTexts(bool) {}

void MeasureTextLine(const TSignParams&, TTextLine& line, float& height, float& width) {
    height = line.Height;
    width = line.Text.len == 0 ? 0.01f : line.Width;
}

void OutputTextLine(const TSignParams&, TTextLine& line, const TTextLineFrame& frame, uint8_t) {
    if (line.Text.len > 0) TraceTextLineFrame(frame);
}

void CountTextCharsPerLayer(TLayerTextCounts& counts) { counts.fill(TLayerTextCount{}); }

uint16_t CountLayerTextLines(int16_t) { return 0; }
void DeleteLayerTextLines(int16_t) {}

}  // namespace zevo
