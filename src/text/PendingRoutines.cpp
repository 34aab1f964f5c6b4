#include "text/PendingRoutines.h"

namespace zevo {

void RebuildFontList(int16_t) {}

void CheckFontsPresent() {}

void DropSignSetStore() {}

void LoadCurrentTextLine(int16_t&) {}

bool ZeiCharHasStrokes(uint16_t) { return false; }

void OutputSignTexts(bool) {}

}  // namespace zevo
