// Colour numbers. 0 ... 255 are entries of the program's palette (the colour schemes set
// entries 16 ... 31); numbers from 256 are fixed colours and system colours
// (ColourNumberToColorRef in core/ScreenPixels.h). The fixed numbers and the palette entries
// with a meaning of their own are named here once; the pen colours of layers and the
// plate colour of the current colour scheme are kept here too, because every drawing
// routine reads them.
#pragma once

#include <cstdint>

namespace zevo {

// ---- Fixed colours --------------------------------------------------------------------------

// Faces of panels, buttons and the empty progress bar (light grey, 0xD0D0D0).
inline constexpr uint16_t kColourFace = 260;
inline constexpr uint16_t kColourWhite = 261;
inline constexpr uint16_t kColourGrey = 272;      // 0x7F7F7F
inline constexpr uint16_t kColourBlack = 274;
inline constexpr uint16_t kColourLightGrey = 509;  // 0xDCDCDC: faces of the picture menus
inline constexpr uint16_t kColourBlueGrey = 510;   // red 192, green 192, blue 200
inline constexpr uint16_t kColourPaleGrey = 511;   // 0xEBEBEB: the plate of schemes 3 and 7
inline constexpr uint16_t kColourSkyBlue = 512;    // red 24, green 160, blue 238

// White as a 0x00BBGGRR value.
inline constexpr uint32_t kRgbWhite = 0xFFFFFF;

// ---- Palette entries with a meaning ----------------------------------------------------------

// The active objects and every contour as it is picked (light red).
inline constexpr uint16_t kColourActiveObjects = 12;

// ---- The plate and the pens -------------------------------------------------------------------

// Colour number of the plate's fill (257 is drawn as white); kColourWhite at start,
// kColourBlack in the dark scheme 4, kColourPaleGrey in schemes 3 and 7 (set by the colour
// schemes, ui/Palettes.h). Drawing in it erases.
extern uint16_t PlateColour;

// Colour numbers of pens and layers: pen n is drawn in the colour of q = (n mod 50)
// mod 27 (both remainders with the sign of n) through a fixed table.
// The table value for q: negative 6; 0 gives 8 (7 on the dark plate); 1..10 fixed
// colours; 11..26 the palette entries 16..31 that the colour schemes set.
uint8_t PenColourIndex(int16_t q);
// The colour number of pen or layer n.
uint8_t GetPenColour(int16_t pen);
// The colour of a text on a field in the pen's colour: black on the light colours 7, 9,
// 10, 11, 13 and 14, else 15 (white).
uint16_t GetTextColourForPen(int16_t pen);

// PlateColour := kColourWhite.
void ResetColours();

}  // namespace zevo
