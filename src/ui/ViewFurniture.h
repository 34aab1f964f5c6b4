// The fixed furniture of the graphics view: the background of GraphicArea, a ruler
// above it and one to its left with millimetre ticks that adapt to the zoom, the column
// of layer boxes at the left window edge, the plate (the material sheet) as a filled
// rectangle with an optional dotted grid, its outline with margin rectangle, centre
// lines and origin mark, the frame file "RAHMEN.TMP", and the snap grid of dots.
//
// SetViewWindow clears the area (ClearGraphicArea: background, rulers, layer column) on
// every change of the view; the redraw draws plate and grid.
//
// Ruler and plate-grid steps are 1, 2 or 5 times a power of ten, chosen so that they lie
// roughly 40 to 100 pixels apart (ChooseRulerStep): 50 mm at 1 pixel per mm, 20 mm at 3,
// 0.5 mm at 200.
//
// Cells read here from other modules: PlateRect, PlateMargins, LayerColumnRect and the
// transform (ui/ViewTransform.h), PlateColour (ui/Palettes.h), GridStepX, GridStepY and
// DisplayFlags (core/GeneralSettings.h), MaxLayer (core/VectorChannels.h), WorkspaceMode
// (core/ProgramState.h).
#pragma once

#include <cstdint>
#include <string>

#include "ui/ViewTransform.h"

namespace zevo {

// ---- Module state ------------------------------------------------------------------

// Colour value of the view outside the plate (set by the screen colour scheme; light
// blue, red 225, green 225, blue 255, at start).
extern uint32_t ViewBackgroundRgb;
// 1: a dotted grid at the ruler steps is drawn inside the plate (set by the screen
// colour scheme).
extern uint8_t PlateGridVisible;
// 1 while the snap grid is drawn (and snapped to); set by DrawGrid.
extern uint8_t GridVisible;

// Whether layer n is shown; filled by the layer module. nullptr: every layer counts as
// shown.

// PlateMargins flag bits (in its Op1 byte).
inline constexpr uint8_t kMarginRectangle = 0x01;
inline constexpr uint8_t kMarginCentreLines = 0x02;
inline constexpr uint8_t kMarginOriginMark = 0x04;

// ---- Background, rulers and layer column ---------------------------------------------------

// Hides the cursor, fills GraphicArea with ViewBackgroundRgb, draws a grey (colour 8)
// line on its right border, then DrawViewFrames.
void ClearGraphicArea();
// The rulers when GraphicArea is visible and its X1 is above 0; the layer column (on a
// light fill) when LayerColumnRect is visible.
void DrawViewFrames();
// The ruler strips: above GraphicArea from X1 - 14 to X2, left of it from Y1 - 13 to Y2;
// a tick of 8 pixels and a label at every step, in colour 1 at 0, a half tick between.
void DrawTopRuler();
void DrawLeftRuler();
// Boxes of 20 pixels for layers 0 ... MaxLayer from the top of LayerColumnRect, as many
// as fit wholly above GraphicArea.Y2: the pen colour with its text colour for a shown
// layer, colour 15 with text 7 for a hidden one.
void DrawLayerColumn();
void DrawLayerBox(int layer, int y, uint16_t fillColour, uint16_t textColour);
// The dark edge at the right and bottom inside a layer box.
void DrawLayerBoxEdge(int y);

// The step of ruler ticks for a scale in pixels per mm, and its decimals (0 for steps of
// 1 mm and more, else the decimals of the step). A scale that is not a positive finite
// number gives step 0.
void ChooseRulerStep(float& step, uint16_t& decimals, float scale);
// The same step, without decimals (the dotted grid inside the plate).
void ChoosePlateGridStep(float& step, float scale);
// The value with the decimals, trailing zeros and then a trailing point removed, without
// leading blanks: (2, 12.5) gives "12.5", (0, 40) gives "40", (1, 3.0) gives "3".
std::string FormatRulerNumber(uint16_t decimals, float value);

// ---- Snap grid --------------------------------------------------------------------------

// The snap grid of dots (palette grey 8) at multiples of GridStepX and GridStepY inside
// GraphicArea. GridVisible := 0 and nothing is drawn when a step is 0.00011 mm or less or
// its dots would lie 4 pixels or less apart; else GridVisible := 1. At most 900 columns.
void DrawGrid();

// ---- Plate ------------------------------------------------------------------------------

// FillPlateRect when fill is true, then DrawPlateFrame (extras = fill).
void DrawPlate(bool fill);
// The part of the plate inside GraphicArea (each side outside it one pixel inside the
// area) filled in PlateColour (257 as white), then DrawPlateGrid. Nothing when the plate
// lies wholly outside the area.
void FillPlateRect();
// When PlateGridVisible: dotted lines (colour 7, pattern 0x3333) at the plate-grid steps
// strictly inside the screen rectangle (left, top)-(right, bottom) of the plate.
void DrawPlateGrid(int left, int top, int right, int bottom);
// The margins of PlateMargins in mm (left in X1, bottom in Y1, right in X2, top in Y2): a
// positive value is a percentage of the plate's width (left, right) or height (bottom,
// top), zero or a negative value its absolute value in mm. Margins that add up to more
// than the plate are scaled down to the plate less 1 mm.
void ComputePlateMargins(TWorldRect& margins);
// The plate outline in colour 4; with extras the margin rectangle (dashed), the centre
// lines (dash-dot) and the origin mark (colour 14) as PlateMargins' flags say (a flag
// byte above 7 is set to 7). Then the frame file when DisplayFlags has 0x40 and
// WorkspaceMode is 0 or 3, in the colour then current.
void DrawPlateFrame(bool extras);
// The contours of "RAHMEN.TMP" in the work folder, drawn as filled contours; nothing when
// the file is not there.
void DrawFrameFile();

void ResetViewFurniture();

}  // namespace zevo
