// Routines of text, fonts and signs that built code calls but that are not built yet:
// each gives the neutral answer its comment names. The module that builds a routine
// removes its entry here.
#pragma once

#include <array>
#include <cstdint>

#include "text/SignText.h"

namespace zevo {

// The text of one layer: its printable characters and its text lines.
struct TLayerTextCount {
    uint32_t Chars = 0;
    uint16_t Lines = 0;
};
using TLayerTextCounts = std::array<TLayerTextCount, 51>;  // layers 0 ... 50

// The font list "ZEVOHZE.PAR" made anew: nothing.
void RebuildFontList(int16_t flag);
// The check that the fonts of the font list exist: nothing.
void CheckFontsPresent();
// The number of repairs of the sign parameters: 0.
int RepairSignParams();
// The sign-set store freed: nothing.
void DropSignSetStore();
// The text line of the number loaded into the current text line: nothing.
void LoadCurrentTextLine(int16_t& number);
// The sign parameters written to the event log: nothing.
void LogSignParams();
// Every text line of the sign text made one blank, the lines kept: nothing.
void BlankAllTextLines();
// Whether character z (0..99) of the loaded ZEI font has strokes: false (no ZEI font is
// loaded).
bool ZeiCharHasStrokes(uint16_t z);
// The height and width of a line's text in its font: the stored height and width
// (LineWidth; for Kind "V" the width measured last); an empty text measures 0.01 mm, as
// in the font engine.
void MeasureTextLine(const TSignParams& header, TTextLine& line, float& height, float& width);
// The outlines of every valid text line appended to the layer file of its layer, and with
// reset a new sign text without lines: nothing.
void OutputSignTexts(bool reset);
// The letters of a line along its frame: the outline of its frame stands for them
// (nothing for a line without text).
void OutputTextLine(const TSignParams& header, TTextLine& line, const TTextLineFrame& frame, uint8_t channel);
// The characters and text lines of the sign text per layer: every count 0.
void CountTextCharsPerLayer(TLayerTextCounts& counts);
// The number of text lines that belong to the layer: 0.
uint16_t CountLayerTextLines(int16_t layer);
// The text lines of a layer removed from the sign text: nothing.
void DeleteLayerTextLines(int16_t layer);

}  // namespace zevo
