// The character chooser of the typing: a panel over the graphic area with a grid of
// 7 rows by 32 cells holding the characters 32 to 255 of an engraving font; the code
// under the mouse is shown, and a click on a cell picks its character.
//
// Cell numbers: 1 the cancel button at the panel's top right; 2 ... 225 the codes 32 ...
// 255 (code = cell + 30), row by row, column l (0 ... 31) and row k (0 ... 6) covering x
// left + 8 + 20 l ... left + 28 + 20 l and y top + 30 + 31 k ... top + 61 + 31 k.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// The panel's size beyond GraphicArea.X1, Y1.
inline constexpr int16_t kChooserRight = 657;
inline constexpr int16_t kChooserBottom = 254;

// The cell under the pixel (x, y) of a panel with this left and top edge: 1 the cancel
// button, 2 ... 225 a character cell, 0 none.
int16_t ChooserCellAt(int16_t x, int16_t y, int16_t left, int16_t top);
// Lets the user pick a character of the font. code: the chosen code (32 ... 255); 31 the
// cancel button; 0 the right button or Esc. A screen too small for the panel shows a
// warning and leaves code as it was.
void ChooseCharacter(const std::string& fontFile, uint8_t& code);

}  // namespace zevo
