// Routines of text, fonts and signs that built code calls but that are not built yet:
// each gives the neutral answer its comment names. The module that builds a routine
// removes its entry here.
#pragma once

#include <cstdint>

#include "text/SignText.h"

namespace zevo {

// The font list "ZEVOHZE.PAR" made anew: nothing.
void RebuildFontList(int16_t flag);
// The check that the fonts of the font list exist: nothing.
void CheckFontsPresent();
// The sign-set store freed: nothing.
void DropSignSetStore();
// The text line of the number loaded into the current text line: nothing.
void LoadCurrentTextLine(int16_t& number);
// Whether character z (0..99) of the loaded ZEI font has strokes: false (no ZEI font is
// loaded).
bool ZeiCharHasStrokes(uint16_t z);
// The outlines of every valid text line appended to the layer file of its layer, and with
// reset a new sign text without lines: nothing.
void OutputSignTexts(bool reset);

}  // namespace zevo
