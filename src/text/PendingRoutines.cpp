#include "text/PendingRoutines.h"

namespace zevo {

void InitFontEditorState() {}

void RebuildFontList(int16_t) {}

void InitFontEngine() {}

void NewEmptyFont() {}

void CheckFontsPresent() {}

int RepairSignParams() {
    return 0;
}

void DropSignSetStore() {}

void ReleaseFont() {}

void LoadCurrentTextLine(int16_t&) {}

void LogSignParams() {}

void ShowGlyphEditorView() {}

}  // namespace zevo
