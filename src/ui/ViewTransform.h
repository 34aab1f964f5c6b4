// The world-to-screen transform of the graphics view.
//
// The view shows world millimetres (x to the right, y upwards) inside GraphicArea,
// whose pixel y grows downwards. One scale in pixels per millimetre and a world
// window map between the two: the world point (ViewMinX, ViewMinY) lies at the
// screen point (GraphicArea.X1, GraphicArea.Y2). Only SetViewWindow (and the view
// state restore of the popup panels) writes the transform.
//
// Rounding from world to pixels is to the nearest integer with halves to the even
// neighbour, computed in double from the 32-bit float cells.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ScreenLayout.h"

namespace zevo {

// TScreenRect and TWorldRect are in core/ScreenLayout.h.

// A saved copy of the view: the transform, the world pen, the screen size, the header
// height and the graphics area. Printing, bitmap export and the view panels redirect
// the view through it.
struct TViewState {
    float ViewScaleX = 0, ViewScaleY = 0;
    float ViewMinX = 0, ViewMinY = 0;
    float ViewMaxX = 0, ViewMaxY = 0;
    float PenWorldX = 0, PenWorldY = 0;
    int16_t ScreenWidth = 0, ScreenHeight = 0;
    int16_t HeaderHeight = 0;
    TScreenRect GraphicArea;
};

// The screen layout (GraphicArea and the other regions) is in core/ScreenLayout.h.

// ---- The transform ---------------------------------------------------------------------

extern float ViewScaleX, ViewScaleY;  // pixels per millimetre; always equal
extern float ViewMinX, ViewMinY;      // world coordinates at the left and the bottom edge
extern float ViewMaxX, ViewMaxY;      // at the right and the top edge
// The rectangle last fitted into GraphicArea; a redraw at the current zoom fits it again.
extern TWorldRect ViewRequestRect;

// ViewScaleX = ViewScaleY / PixelAspectRatio.
inline constexpr float PixelAspectRatio = 1.0f;
// Pixels left free when a rectangle is fitted (half of them below and left of it).
inline constexpr uint8_t ViewMargin = 8;

// Screen values of WorldToScreen lie within this limit; a point far outside the view
// gives exactly -kScreenLimit or kScreenLimit, which lies outside every window.
inline constexpr int32_t kScreenLimit = 32000;

// ---- World pen and cursor circle -------------------------------------------------------

// The world pen of the vector drawing (ui/VectorDrawing.h); PenUpPending 1: the next
// visible line first moves the device pen to its start (texts drawn in between set it).
// Every SetViewWindow puts the pen at (0, 0) with PenUpPending 1.
extern float PenWorldX, PenWorldY;
extern uint8_t PenUpPending;
// The radius of the circle around the cursor in mm is CursorCircleRadiusMm
// (core/GeneralSettings.h); SetViewWindow recomputes its pixel radius.

// The plate (PlateRect, PlateMargins) is in core/ScreenLayout.h.

// ---- Conversions -------------------------------------------------------------------------

// World millimetres to pixels of the main window: sx = GraphicArea.X1 +
// Round((x - ViewMinX) * ViewScaleX), sy = GraphicArea.Y2 - Round((y - ViewMinY) *
// ViewScaleY), each limited to -32000 ... 32000; a value that is not a number gives
// -32000.
void WorldToScreen(float x, float y, int16_t& sx, int16_t& sy);
void WorldToScreenLong(float x, float y, int32_t& sx, int32_t& sy);

// ---- Fitting ---------------------------------------------------------------------------

// Fits the world rectangle into GraphicArea: the scale makes the larger of its height
// and its width (measured in the area's proportions) fill the area's height less
// ViewMargin pixels; its lower left corner lands ViewMargin / 2 pixels inside the
// area's lower left corner (the rectangle is not centred). An area narrower or lower
// than 10 pixels gives scale 1 and the window 0..1 x 0..1; a rectangle without extent
// (or not finite) gives scale 1 and the window 0..40 x 0..30 and leaves
// ViewRequestRect unchanged; otherwise ViewRequestRect := rect. In every case the world
// pen goes to (0, 0) with PenUpPending 1, the cursor circle is recomputed for the new
// scale, and the area is cleared with its rulers and layer column (ClearGraphicArea).
void SetViewWindow(const TWorldRect& rect);

// Fills CursorCircleTable for CursorCircleRadiusPx: entry 0 is (r, 0), entry k lies at
// the angle k * pi / 20 (the step added up in 32-bit float).
void PrepareCircleTable();
// CursorCircleRadiusPx := CursorCircleRadiusMm at ViewScaleX (rounded, 0 ... 65535).
void ScaleCursorCircle();
// The view's part of applying the parameter store: GridVisible := 0, ScaleCursorCircle.
void ApplyViewSettings();

void ResetViewTransform();

}  // namespace zevo
