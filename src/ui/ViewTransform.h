// The world-to-screen transform of the graphics view and the rectangle types the
// view and dialog kit is built on.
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

namespace zevo {

#pragma pack(push, 1)

// A rectangle on the main window in pixels; both corners belong to it.
struct TScreenRect {
    uint8_t Visible = 0;  // 0: not present in the current screen
    int16_t X1 = 0, Y1 = 0;
    int16_t X2 = 0, Y2 = 0;
};
static_assert(sizeof(TScreenRect) == 9);
static_assert(offsetof(TScreenRect, X1) == 1 && offsetof(TScreenRect, Y1) == 3);
static_assert(offsetof(TScreenRect, X2) == 5 && offsetof(TScreenRect, Y2) == 7);

// A rectangle in world millimetres, stored as two 2D vector records wherever it is
// written to a file; the ops of the corners are kept but not interpreted.
struct TWorldRect {
    uint8_t Op1 = 0;
    float X1 = 0, Y1 = 0;  // the smaller x and y
    uint8_t Op2 = 0;
    float X2 = 0, Y2 = 0;  // the larger x and y
};
static_assert(sizeof(TWorldRect) == 18);
static_assert(offsetof(TWorldRect, X1) == 1 && offsetof(TWorldRect, Y1) == 5);
static_assert(offsetof(TWorldRect, Op2) == 9 && offsetof(TWorldRect, X2) == 10 && offsetof(TWorldRect, Y2) == 14);

#pragma pack(pop)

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

// ---- Screen layout (set by the shell's screen layout) ---------------------------------

// The view on the main window: X1 is the screen x of ViewMinX, Y2 the screen y of
// ViewMinY.
extern TScreenRect GraphicArea;
// The side-menu panel right of the graphics area (the progress bar and the coordinate
// readout sit in a 16-pixel strip at its top), the panel of command icons under it and
// the column of layer boxes left of the graphics area.
extern TScreenRect MenuPanelRect;
extern TScreenRect IconPanelRect;
extern TScreenRect LayerColumnRect;
// Left edge of the side-menu panel (ScreenWidth - 176 in the standard layout).
extern int16_t MenuPanelLeft;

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
// Radius of the circle around the cursor in mm (parameter-store section 3 at 53); its
// pixel radius CursorCircleRadiusPx and point table CursorCircleTable are in
// core/Drawing.h and are recomputed by SetViewWindow.
extern float CursorCircleRadiusMm;

// ---- Plate ---------------------------------------------------------------------------

// The plate (the material) in mm and its margins (flag byte in Op1: 1 margin rectangle,
// 2 centre lines, 4 origin mark; margins left, bottom, right, top in X1, Y1, X2, Y2).
// Its fill colour number, PlateColour, belongs to the colour schemes (ui/Palettes.h).
extern TWorldRect PlateRect;
extern TWorldRect PlateMargins;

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

void ResetViewTransform();

}  // namespace zevo
