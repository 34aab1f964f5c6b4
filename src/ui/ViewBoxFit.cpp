/*
 * Scales the view so that a box of whole steps fits, then stores the origin, scale and far edges
 * in the shared view cells before the screen is cleared.
 */
#include "ui/ViewBoxFit.h"

#include <algorithm>
#include <cmath>

#include "core/MainWindow.h"
#include "ui/Panels.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"

namespace zevo {

void FitViewToBox(const TStepBox& box, bool snapToWhole) {
    const float x1 = static_cast<float>(box.X1);
    const float y1 = static_cast<float>(box.Y1);
    // An empty or reversed box gives a huge quotient here, which kMaxPixelsPerStep then cuts to
    // 500.
    const float dx = std::max(static_cast<float>(box.X2) - x1, 0.0001f);
    const float dy = std::max(static_cast<float>(box.Y2) - y1, 0.0001f);
    const float width = static_cast<float>(ScreenWidth - kSideMenuPixels - 3);
    const float height = static_cast<float>(ScreenHeight - HeaderHeight);
    float scaleX = width / dx;
    float scaleY = height / dy;
    if (snapToWhole) {
        scaleX = std::max(std::nearbyint(scaleX), 1.0f);
        scaleY = std::nearbyint(scaleY);
    }
    float scale = std::min({scaleX, scaleY, kMaxPixelsPerStep});
    // A window without room (or a box rounded to 0 pixels a step) would divide by zero.
    if (!(scale > 0.0f) || !std::isfinite(scale)) scale = 1.0f;
    ViewScaleX = ViewScaleY = scale;
    ViewMinX = x1;
    ViewMinY = y1;
    ViewMaxX = x1 + width / scale;
    ViewMaxY = y1 + height / scale;
    // These come last: the rulers drawn by ClearGraphicArea read the new ViewMinX, ViewMaxX and
    // scales.
    ScaleCursorCircle();
    PrepareCircleTable();
    ClearGraphicArea();
}

}  // namespace zevo
