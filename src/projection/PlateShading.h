// The shaded plate of the curved surface kinds: every pixel of the plate panel takes the
// palette colour of the surface depth under it, NumPaletteColours - round (depth x scale),
// and each run of one colour along a row is drawn as one line.
//
// The world point under a pixel: x from PlateRect.X1 at the panel's left edge to
// PlateRect.X2 at its right edge, y from PlateRect.Y1 at the panel's bottom to PlateRect.Y2
// at its top (a panel one pixel wide or high maps to X1 or Y1).
#pragma once

#include <cmath>
#include <cstdint>

#include "core/MainWindow.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "projection/ProjectionSupport.h"

namespace zevo {

// The world X under pixel column x of the plate panel p.
inline float PlatePanelWorldX(const TPanelRect& p, int x) {
    const float spanX = static_cast<float>(p.X2 - p.X1);
    const float fx = spanX != 0.0f ? static_cast<float>(x - p.X1) / spanX : 0.0f;
    return PlateRect.X1 + fx * (PlateRect.X2 - PlateRect.X1);
}

// The world Y under pixel row y of the plate panel p.
inline float PlatePanelWorldY(const TPanelRect& p, int y) {
    const float spanY = static_cast<float>(p.YBottom - p.YTop);
    const float fy = spanY != 0.0f ? static_cast<float>(p.YBottom - y) / spanY : 0.0f;
    return PlateRect.Y1 + fy * (PlateRect.Y2 - PlateRect.Y1);
}

// Paints the plate panel p in copy mode, row by row from the top. For each row
// rowDepth (wy) gives the row's depth function, called as depth (column, wx) with the
// column counted from p.X1. After each row, afterRow () returning true ends the picture.
template <class RowDepth, class AfterRow>
void ShadePlateByDepth(const TPanelRect& p, float scale, RowDepth&& rowDepth, AfterRow&& afterRow) {
    SetCopyMode();
    for (int y = p.YTop; y <= p.YBottom; ++y) {
        auto depth = rowDepth(PlatePanelWorldY(p, y));
        int runStart = p.X1;
        uint16_t runColour = 0;
        for (int x = p.X1; x <= p.X2 + 1; ++x) {
            uint16_t colour = runColour;
            if (x <= p.X2)
                colour = static_cast<uint16_t>(
                    NumPaletteColours -
                    static_cast<int>(std::nearbyint(depth(x - p.X1, PlatePanelWorldX(p, x)) * scale)));
            if (x == p.X1) {
                runColour = colour;
            } else if (x > p.X2 || colour != runColour) {
                SetPenColourNumber(runColour);
                DrawLine(runStart, y, x, y);
                runStart = x;
                runColour = colour;
            }
        }
        if (afterRow()) break;
    }
}

// The same for a picture that runs to its end.
template <class RowDepth>
void ShadePlateByDepth(const TPanelRect& p, float scale, RowDepth&& rowDepth) {
    ShadePlateByDepth(p, scale, rowDepth, [] { return false; });
}

}  // namespace zevo
