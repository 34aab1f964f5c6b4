// Fitting the graphics view to a box of whole steps (relief cells): the relief imports
// draw their preview through it and the relief scaling menu shows a relief cell by cell
// with it.
#pragma once

#include <cstdint>

namespace zevo {

// A box of whole steps: (X1, Y1) the lower left corner, (X2, Y2) the upper right one.
struct TStepBox {
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// The most pixels one step of the box gets.
inline constexpr float kMaxPixelsPerStep = 500.0f;
// Pixels of the side menu right of the graphics view.
inline constexpr int16_t kSideMenuPixels = 176;

// Sets the view so that the box fills the graphics view: the view's left and bottom
// edges are X1 and Y1; the scale is the smaller of (ScreenWidth - 176 - 3) / dx and
// (ScreenHeight - HeaderHeight) / dy (dx, dy at least 0.0001), limited to 500 pixels per
// step; with snapToWhole both are first rounded to whole pixels per step and the X one
// is at least 1. A screen too small for any scale gives scale 1 rather than a view of
// infinite extent. Both view scales get the scale, the right and top edges follow from
// it, and the graphics view is cleared.
void FitViewToBox(const TStepBox& box, bool snapToWhole);

}  // namespace zevo
