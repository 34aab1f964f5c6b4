// The relief pictures besides the plain grey one: lit by a light source, slope-shaded
// (steep parts dark) and grey with an adjustable contrast, and the choice between them by
// the display mode of parameter-store section 58:
//   byte 6  display mode: below 2 the grey picture, 2 slope shading, 3 light shading,
//           any other value no picture;
//   byte 7  slope factor index: 2 -> 8, 3 -> 16, 4 -> 32, 5 -> 64, any other -> 4.
// The view's redraw reaches DrawCurrentRelief, DrawReliefFileShaded and
// DrawReliefSlopeShaded through its hooks (ui/RedrawModes.h).
//
// The light shading and the slope picture draw nothing for a file of 128 two-byte records
// or fewer. The light shading holds the whole relief in memory and shades it in place;
// the view's picture keeps that memory for the next one (ResetReliefShading frees it). A
// header whose rows the file does not hold or whose relief does not fit twice into the
// free memory draws nothing. Esc during the light shading (confirmed) leaves
// CalcErrorCode 1; the rows not yet shaded are 0 and are drawn all the same.
#pragma once

#include <cstdint>
#include <string>

#include "relief/ReliefWork.h"

namespace zevo {

// ---- Module state ----------------------------------------------------------------------------

// The contrast of the grey picture of a relief file: |ReliefGreyContrast| / 10 multiplies
// its colour scale (the sign is a switch of the display dialog that edits it). 8 at start.
extern int16_t ReliefGreyContrast;
// Threads the light shading runs on: 0 every core of the machine (at start), n at most n.
// The picture does not depend on them.
extern int32_t ReliefShadingThreads;
// ReliefGreyContrast := 8, ReliefShadingThreads := 0; the memory the view's light
// shading keeps is freed.
void ResetReliefShading();

// A light source in mm.
struct TReliefLight {
    double X = 0, Y = 0, Z = 0;
};
// The light of the light shading: left, back and high above the relief.
inline constexpr TReliefLight kReliefLight{-5000.0, 5000.0, 10000.0};

// Display modes (section 58 byte 6).
inline constexpr uint8_t kReliefShowSlope = 2;
inline constexpr uint8_t kReliefShowLight = 3;

// The slope factor of an index of section 58 byte 7.
int32_t SlopeFactorOfIndex(uint8_t index);
// The slope factor stored in section 58.
int32_t ReliefSlopeFactor();

// ---- Light shading ----------------------------------------------------------------------------

// Replaces the cells of a relief held in memory (row 0 the lowest, as TReliefWork keeps
// it) by brightness values: cell (r counted from the top, c) lies at (c x CellSizeX,
// r x CellSizeY, raw x ZStep) with y growing downwards, its normal is (z - z of the cell
// to the right, z - z of the cell below, CellSizeX + CellSizeY), and its value is
// rounded(16000 x (sqrt 2 - |n - l|)), at least 0, with n the unit normal and l the unit
// vector to the light: 0 facing 90 degrees or more away, 22,627 facing the light. The
// last column and the last row copy their neighbours. Rows are shaded while CalcErrorCode
// is below 1; a confirmed Esc after a row sets it to 1 (Esc is polled once after each row,
// top first). MinRaw becomes 0 and MaxRaw the largest value; the other header fields
// stay. The cells are shaded in place through the row table, which stays as it is.
void ShadeReliefRows(TReliefWork& relief, const TReliefLight& light);
// Loads a 16-bit relief file into memory (row 0 the lowest); false (nothing held) for a
// file of 128 records or fewer, a header whose rows the file does not hold, or a relief
// that does not fit twice into the free memory.
bool LoadReliefForShading(const std::string& name, TReliefWork& relief);
// Loads the file, shades it with kReliefLight and draws it (DrawReliefMemoryGrey).
void DrawReliefLightShaded(const std::string& name);

// ---- The other pictures -----------------------------------------------------------------------

// The slope picture of the working file: a flat area in colour NumPaletteColours, the
// steeper the darker, down to HeightColourBase. Nothing for a relief with MaxRaw not
// above MinRaw or outside the view; Esc after a pixel row ends the picture.
void DrawReliefSlopeShaded();
// The grey picture of a relief file with the colour scale multiplied by
// |ReliefGreyContrast| / 10; Esc after a pixel row ends the picture.
void DrawReliefGreyScaled(const std::string& name);

// The working relief by the display mode, then RedrawEditOverlays.
void DrawCurrentRelief();
// DrawReliefLightShaded when the display mode is 3 and DisplayFlags has 0x02, else
// DrawReliefGreyScaled.
void DrawReliefFileShaded(const std::string& name);

}  // namespace zevo
