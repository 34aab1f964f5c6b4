// The routines of the text module that lower folders call through their hooks.
#pragma once

namespace zevo {

// Fills FileNoteBufferHook (the file note of SignParams for the save dialogs) and
// DrawPreviewTextLineHook (the text lines of a project preview).
void RegisterTextHooks();

}  // namespace zevo
