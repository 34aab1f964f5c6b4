// The character table chooser: all characters of a font in three rows across the top of
// the screen, the chosen character's code and advance, and a rendered preview. The user
// moves through the codes with the cursor keys or types a character, and confirms with
// Enter or a left or middle click; Esc, the right button or a change of the view cancel.
//
// Mode 1 shows the current engraving font (codes 32..255 with a glyph); mode 2 the loaded
// ZEI font (ZEI codes 0..99 with strokes, shown as code + 32).
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

inline constexpr uint8_t kTableOfCurrentFont = 1;
inline constexpr uint8_t kTableOfZeiFont = 2;

// The panel, in pixels, and the preview box inside it.
inline constexpr int16_t kCharTableRight = 705;
inline constexpr int16_t kCharTableBottom = 66;
inline constexpr int16_t kCharPreviewLeft = 616;
// Characters per row of the table.
inline constexpr int kCharTableColumns = 75;

// The table text: mode 1 one character per code 32..255 (the character when it has a
// glyph, else a blank), mode 2 one per ZEI code 0..99.
std::string CharacterTableText(uint8_t mode);
// The row (1..3) and cell column of a code in the table.
void CharacterTableCell(uint16_t code, int16_t& row, int16_t& column);
// The code after an extended key (scan code: Up 72, PgUp 73, Home 71, Left 75, Right 77,
// End 79, Down 80, PgDn 81); other keys keep the code.
uint16_t CharacterTableKey(uint16_t code, uint8_t scanCode);
// Shows the table and lets the user choose: code on entry (clamped to 32..255) is the
// current code; on return the chosen code, or 0 when cancelled. The screen under the
// panel is restored.
void PickCharacterFromTable(uint8_t mode, const std::string& fontName, uint16_t& code);
// The editor's chooser: mode 1 on the current font, starting at code; the chosen code or
// 0 when cancelled.
uint16_t ChooseCharacterCode(uint16_t code);

}  // namespace zevo
