// Palettes and colour schemes.
//
// The program draws on a 256-entry logical palette (LogPalette) filled through
// LoadPaletteColours. N below is NumPaletteColours, the highest entry in use (245 from
// the application start):
//   0 ... 31   fixed drawing colours (entries 16 ... 31 are the colours of pens 11 ... 26)
//   32 ... N   one colour ramp that shows heights: the relief raster, the background
//              picture and the start-screen background are drawn with it.
// The screen colour scheme (parameter-store section 3, bits 0 to 2 of byte 52) sets the
// plate, background and XOR colours; the relief colour scheme (section 3, the 16-bit word
// at byte 50, kinds 1001 ... 1017) chooses the ramp; kinds 1010 ... 1017 are the user's
// eight gradients of section 74.
//
// Colour arithmetic is done in 32-bit floats, and "rounded" means to the nearest integer
// with halves to the even neighbour. The ramp operations do nothing while N is below 32;
// the scales and the palette bar are not drawn while N is 16 or less.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/GeneralSettings.h"
#include "core/Hook.h"

namespace zevo {

struct TRgbTriple;  // core/ScreenPixels.h

// TGradientRecord (a user gradient of section 74) is in core/GeneralSettings.h.

inline constexpr int kUserGradientCount = 8;

// Relief colour scheme kinds (any kind not listed shows the ascending grey ramp).
inline constexpr int16_t kReliefRampA = 1001;
inline constexpr int16_t kReliefRampB = 1002;
inline constexpr int16_t kReliefRampAReversed = 1003;
inline constexpr int16_t kReliefRampBReversed = 1004;
inline constexpr int16_t kReliefGreyUp = 1006;
inline constexpr int16_t kReliefGreyDown = 1007;
inline constexpr int16_t kReliefBrown = 1008;
inline constexpr int16_t kReliefBlueToWhite = 1009;
inline constexpr int16_t kReliefGradient0 = 1010;  // ... 1017: user gradient 0 ... 7

// Size of a BMP picture head with its 256-entry colour table (which begins at byte 54).
inline constexpr size_t kBmpColourTableAt = 54;
inline constexpr size_t kBmpHeadWithColours = 54 + 4 * 256;

// ---- Module state ------------------------------------------------------------------

// PlateColour, which the colour schemes set, is in core/Colours.h.
// Colour number in which font characters and text previews are drawn (5; 7 in the dark
// scheme).
extern uint8_t FontPreviewColour;
// Added to every entry of a height colour table: 16 at start, 42 after the application
// start has set it.
extern uint8_t HeightColourBase;
// x of the palette bar in the header; 0 or less hides it.
extern int16_t PaletteBarX;
// 1 once a palette scale has been drawn.
extern uint8_t PaletteScaleShown;

// The routine a dialog calls after a preview so that its caller can redraw the view
// under it with the new palette (a text and the view mode); nullptr for none.
using TReliefRedrawRoutine = void (*)(const std::string& text, uint8_t mode);
// The gradient list of the relief colour scheme menu (item 9, ChooseGradient). It stores
// and applies the chosen gradient itself.
extern TestSeam<void(TReliefRedrawRoutine redraw)> ChooseGradientTestSeam;

// ---- Screen palette and screen colour scheme ------------------------------------------

// The fixed entries 0 ... 31 and the ascending grey ramp in 32 ... N; all N + 1 entries
// are loaded.
void BuildDefaultPalette();
// The screen colour scheme of section 3 (0 without a store) sets PlateColour, XorColour,
// PlateGridVisible, ViewBackgroundRgb and FontPreviewColour.
void ApplyScreenColourScheme();
// BuildDefaultPalette, then ApplyScreenColourScheme: run when the screen layout is made
// and after the display settings change.
void InitScreenPalette();

// ---- Relief colour schemes ----------------------------------------------------------------

// Loads the ramp of one relief colour scheme into entries 32 ... N; kinds 1010 ... 1017
// read their gradient from section 74. Any other kind loads the ascending grey ramp.
void SetReliefPaletteKind(int16_t kind);
// SetReliefPaletteKind with the kind stored in section 3.
void ApplyReliefPalette();
// The kind stored in section 3 (0 without a store).
int16_t GetReliefColourScheme();
// The grey ramp of the background picture by BackgroundContrast: negative inverts it;
// otherwise f = |contrast| / 10 and entry i = rounded(min((i - 32) / f + (1 - f) 255,
// 255)), kept within 0 ... 255.
void SetBackgroundPicturePalette();

// The 256 colours of a gradient (entry i for the input i, before the reversed flag).
void BuildGradientTable(const TGradientRecord& gradient, TRgbTriple* table);
// Loads the gradient into 32 ... N: entry i takes table entry h = rounded((i - 32) x 255 /
// (N - 32)), or 255 - h when the gradient is reversed.
void LoadGradientPalette(const TGradientRecord& gradient);

// The relief colour scheme menu at the cursor: items 1 to 8 load a scheme, redraw the
// palette bar and store the kind in section 3; item 9 runs the gradient list
// (ChooseGradient) with the redraw routine; cancelling changes nothing.
void ChooseReliefPalette(TReliefRedrawRoutine redraw);
// What item 1 ... 8 of that menu does (other items nothing).
void ApplyReliefPaletteChoice(int16_t item);

// ---- Tables ------------------------------------------------------------------------

// Fills the 256 colour-table entries (blue, green, red, reserved) at byte 54 of a BMP
// picture head of at least kBmpHeadWithColours bytes, for the stored relief scheme,
// indexed 0 ... 255 directly. The reserved byte is 0 for the colour ramps, blue to white
// and the gradients; the grey and brown schemes leave it as it was. A smaller head is
// left alone.
void GetReliefPaletteColours(uint8_t* pictureHead, size_t size);
// Ramp entries per height unit: (N - 32) / d when N is above 32, else N / d, with
// d = maximum - minimum, at least 1.
float ReliefColourScale(int32_t maximum, int32_t minimum);
// 65,536 palette indices: entry i (a height i units above the minimum) :=
// rounded(clamp(i x scale + HeightColourBase, 0, 255)); the scaled variant multiplies
// the scale by the factor.
void BuildHeightColourTable(int32_t maximum, int32_t minimum, uint8_t* table);
void BuildHeightColourTableScaled(int32_t maximum, int32_t minimum, uint8_t* table, float factor);
// Entry i := the grey colour value (i, i, i).
void FillGreyRgbTable(uint32_t* table);

// ---- Drawing the ramp (copy mode, the current palette) -------------------------------------

// Rows y ... y + height in entries N (top) down to 32 (bottom) from x to x + width, ticks
// left of it at the quarters and the labels "0" and "1"; PaletteScaleShown := 1.
void DrawPaletteScale(int16_t x, int16_t y, int16_t height, int16_t width);
// When PaletteBarX > 0: a light box in the header and the scale at PaletteBarX.
void DrawPaletteBar();
// One vertical line per column x1 ... x2, entry N on the left down to 32 on the right.
void DrawPaletteStrip(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Loads scheme 1009 (blue to white), then one line per row y1 ... y2 in entry
// N - rounded((y - top) (N - 32) / ScreenHeight).
void DrawPaletteRamp(int16_t top, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

void ResetPalettes();

}  // namespace zevo
