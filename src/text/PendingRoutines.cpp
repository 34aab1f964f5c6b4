#include "text/PendingRoutines.h"

namespace zevo {

void InitFontEditorState() {}

void RebuildFontList(int16_t) {}

void CheckFontsPresent() {}

void DropSignSetStore() {}

void LoadCurrentTextLine(int16_t&) {}

void ShowGlyphEditorView() {}

void OutputSignTexts(bool) {}

}  // namespace zevo
