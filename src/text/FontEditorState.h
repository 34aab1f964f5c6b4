// The font editor's state: which font is edited and which character is shown. It outlives
// the editor's workspace, so that the next visit reloads the same font.
#pragma once

#include <cstdint>
#include <string>

#include "core/WorkFiles.h"

namespace zevo {

// In the font editor kGlyphWorkFile (core/WorkFiles.h) holds the character being edited
// (glyph coordinates, millimetres); kGlyphScratchFile is its scratch file.

// Loaded values: 1 = the named font is loaded and may be edited; anything else (255 at
// start) = no font.
inline constexpr uint8_t kFontLoaded = 1;
inline constexpr uint8_t kNoFontLoaded = 255;
// The character shown when the editor starts without a font ('A').
inline constexpr uint16_t kFontEditorStartCode = 65;

struct TFontEditorState {
    std::string FontFile;              // file name of the edited font, at most 255 characters
    uint8_t Loaded = kNoFontLoaded;
    uint16_t CurrentCode = kFontEditorStartCode;
    float CurrentWidth = 0.0f;         // advance of the current character, mm
};

extern TFontEditorState FontEditorState;

// True when the state names a font that is loaded.
inline bool FontEditorHasFont() {
    return !FontEditorState.FontFile.empty() && FontEditorState.Loaded == kFontLoaded;
}

// The start values: no font, code 65, width 0.
void InitFontEditorState();
void ResetFontEditorState();

}  // namespace zevo
