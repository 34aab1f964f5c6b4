// The world-to-screen transform of the graphics view and the rectangle types the
// view and dialog kit is built on.
#pragma once

#include "ui/Palettes.h"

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

// The view on the main window: X1 is the screen x of the view's smallest world x,
// Y2 the screen y of its smallest world y.
extern TScreenRect GraphicArea;

// The transform: pixels per millimetre and the world window shown in GraphicArea.
extern float ViewScaleX, ViewScaleY;
extern float ViewMinX, ViewMinY;  // world coordinates at the left and the bottom edge
extern float ViewMaxX, ViewMaxY;  // at the right and the top edge
// The rectangle last fitted into GraphicArea.
extern TWorldRect ViewRequestRect;
// The world pen of the vector drawing; PenUpPending 1: the next visible line first moves
// the device pen to its start (texts drawn in between set it).
extern float PenWorldX, PenWorldY;
extern uint8_t PenUpPending;
// Radius of the circle around the cursor in mm (the pixel radius is CursorCircleRadiusPx).
extern float CursorCircleRadiusMm;

// The plate (the material) in mm and its margins (flag byte in Op1: 1 margin rectangle,
// 2 centre lines, 4 origin mark; margins left, bottom, right, top in X1, Y1, X2, Y2).
// Its fill colour number, PlateColour, belongs to the colour schemes (ui/Palettes.h).
extern TWorldRect PlateRect;
extern TWorldRect PlateMargins;

void ResetViewTransform();

}  // namespace zevo
