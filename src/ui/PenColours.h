// Colour numbers of pens and layers: pen n is drawn in the colour of q = (n mod 50)
// mod 27 (both remainders with the sign of n) through a fixed table.
#pragma once

#include <cstdint>

namespace zevo {

// The table value for q: negative 6; 0 gives 8 (7 on the dark plate, PlateColour 274);
// 1..10 fixed colours; 11..26 the palette entries 16..31 that the colour schemes set.
uint8_t PenColourIndex(int16_t q);
// The colour number of pen or layer n.
uint8_t GetPenColour(int16_t pen);
// The colour of a text on a field in the pen's colour: 274 (black) on the light
// colours 7, 9, 10, 11, 13 and 14, else 15 (white).
uint16_t GetTextColourForPen(int16_t pen);

}  // namespace zevo
