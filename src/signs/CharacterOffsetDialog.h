// The character offset dialog of the typing: the character under the caret is shown
// between its neighbours in a small preview panel, a start offset s and an end offset e
// (mm, -20 ... 20) are tried with a live preview, and on request written into the font:
// the outline moves left by s and the advance becomes advance - s + e (at least 0). The
// change is permanent for every text in that font.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/TextSections.h"

namespace zevo {

inline constexpr float kCharacterOffsetLimit = 20.0f;

// The dialog for the character at position p (1-based; beyond the text: the last one).
void RunCharacterOffsetDialog(TTextLine& line, int16_t p);
// The three characters of the preview: the one at p and its neighbours ("X" where there
// is none). False for an empty text.
bool PickPreviewCharacters(const std::string& text, int16_t p, uint8_t& left, uint8_t& middle, uint8_t& right);
// Writes the offsets into the font: the glyph of code moved left by s, its advance
// old - s + e (0 when negative); the font is loaded again afterwards.
void ApplyCharacterOffsets(const std::string& fontFile, uint8_t code, float s, float e);
// A typed offset: a valid number limited to -20 ... 20; false (value kept) otherwise.
bool TakeTypedOffset(const std::string& typed, float& value);
// Edits s (which 1) or e (which 2) in the step input bar of the status line with the
// preview following each value; true when the new value was taken.
bool EditPairOffset(int which, float& s, float& e);

// No dialog open: the preview panel and its characters back to their start values.
void ResetCharacterOffsetDialog();

// The offset edit of the dialog's items 1 and 2; tests replace it.
extern TestSeam<bool(int which, float& s, float& e)> EditPairOffsetTestSeam;

}  // namespace zevo
