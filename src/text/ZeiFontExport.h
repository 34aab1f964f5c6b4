// The font editor's export of the edited engraving font as a ZEI font (text/ZeiFont.h):
// 100 characters in the fixed order of ZEI engraving machines.
#pragma once

#include <array>
#include <cstdint>

namespace zevo {

// The character (program code page) of each ZEI index 0..99.
extern const std::array<uint8_t, 100> ZeiCharacterOrder;

// Export menu item "LANG ZEI": asks the file, then stores every character of the edited
// font that the ZEI order holds. Errors of storing end the loop after the character that
// failed; the ZEI file is still written with what was stored, then the error is shown
// ("zuviele Daten!", "kein Zeichensatz geladen!", "Zeichen enthält unerlaubte Funktionen!").
// Without a font: message 390. The glyph work file is emptied at the end.
void ExportFontAsZei();

}  // namespace zevo
