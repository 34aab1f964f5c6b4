// The rectangle records every module uses, the layout of the main window's regions and
// the plate: cells the whole program reads. The shell's screen layout sets the regions;
// the settings and the drawing files set the plate.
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

// Puts the smaller x and y into corner 1. The packed fields are swapped by value:
// std::swap would bind references to unaligned floats.
inline void OrderCorners(TWorldRect& rect) {
    if (rect.X1 > rect.X2) {
        const float x = rect.X1;
        rect.X1 = rect.X2;
        rect.X2 = x;
    }
    if (rect.Y1 > rect.Y2) {
        const float y = rect.Y1;
        rect.Y1 = rect.Y2;
        rect.Y2 = y;
    }
}

#pragma pack(pop)

// ---- Screen layout (set by the shell's screen layout) ---------------------------------

// The view on the main window: X1 is the screen x of ViewMinX, Y2 the screen y of
// ViewMinY (ui/ViewTransform.h).
extern TScreenRect GraphicArea;
// The side-menu panel right of the graphics area (the progress bar and the coordinate
// readout sit in a 16-pixel strip at its top), the panel of command icons under it and
// the column of layer boxes left of the graphics area.
extern TScreenRect MenuPanelRect;
extern TScreenRect IconPanelRect;
extern TScreenRect LayerColumnRect;
// Left edge of the side-menu panel (ScreenWidth - 176 in the standard layout).
extern int16_t MenuPanelLeft;

// ---- Plate ---------------------------------------------------------------------------

// The plate (the material) in mm and its margins (flag byte in Op1: 1 margin rectangle,
// 2 centre lines, 4 origin mark; margins left, bottom, right, top in X1, Y1, X2, Y2).
// Its fill colour number, PlateColour, is in core/Colours.h.
extern TWorldRect PlateRect;
extern TWorldRect PlateMargins;

// Every rectangle empty, MenuPanelLeft 0.
void ResetScreenLayout();

}  // namespace zevo
