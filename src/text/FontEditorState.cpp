/*
 * Defines the shared editor state and puts back its default values.
 */
#include "text/FontEditorState.h"

namespace zevo {

TFontEditorState FontEditorState;

void InitFontEditorState() { FontEditorState = TFontEditorState{}; }

void ResetFontEditorState() { InitFontEditorState(); }

}  // namespace zevo
