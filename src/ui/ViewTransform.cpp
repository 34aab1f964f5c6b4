/*
 * Holds the mapping between world coordinates and the pixels of GraphicArea and computes it from a
 * rectangle to be shown. Both public conversions go through one helper that rounds and limits in
 * double, so the 16-bit and the 32-bit results agree. A fit first writes scale and window, then
 * derives the cursor circle from them and clears the area last. After a reset the scales are 0, so
 * every finite point lands on the lower left corner of GraphicArea until a fit has run.
 */
#include "ui/ViewTransform.h"

#include <algorithm>
#include <cmath>

#include "core/GeneralSettings.h"
#include "core/ScreenPixels.h"
#include "ui/CursorTracking.h"
#include "ui/ViewFurniture.h"

namespace zevo {

float ViewScaleX = 0, ViewScaleY = 0;
float ViewMinX = 0, ViewMinY = 0;
float ViewMaxX = 0, ViewMaxY = 0;
TWorldRect ViewRequestRect;
float PenWorldX = 0, PenWorldY = 0;
uint8_t PenUpPending = 1;

void ResetViewTransform() {
    ViewScaleX = ViewScaleY = 0;
    ViewMinX = ViewMinY = 0;
    ViewMaxX = ViewMaxY = 0;
    ViewRequestRect = TWorldRect{};
    PenWorldX = PenWorldY = 0;
    PenUpPending = 1;
}

// ---- Conversions -----------------------------------------------------------------------

namespace {

// Origin + Round(offset) within +-kScreenLimit; -kScreenLimit for a value that is not a
// number. The sum is formed in double, so no overflow can happen before the limit.
int32_t LimitedScreenValue(int origin, double offset) {
    // Halves go to the even neighbour on both sides of zero (2.5 gives 2, -2.5 gives -2), so the
    // negated y offset rounds like the positive one.
    const double v = static_cast<double>(origin) + std::nearbyint(offset);
    // Has to precede the clamp, which would pass a NaN through to an undefined integer conversion;
    // infinities are simply limited.
    if (std::isnan(v)) return -kScreenLimit;
    return static_cast<int32_t>(std::clamp(v, -static_cast<double>(kScreenLimit), static_cast<double>(kScreenLimit)));
}

void WorldToScreenValues(float x, float y, int32_t& sx, int32_t& sy) {
    sx = LimitedScreenValue(GraphicArea.X1,
                            (static_cast<double>(x) - static_cast<double>(ViewMinX)) * static_cast<double>(ViewScaleX));
    sy = LimitedScreenValue(GraphicArea.Y2,
                            -((static_cast<double>(y) - static_cast<double>(ViewMinY)) * static_cast<double>(ViewScaleY)));
}

}  // namespace

void WorldToScreen(float x, float y, int16_t& sx, int16_t& sy) {
    int32_t lx = 0, ly = 0;
    WorldToScreenValues(x, y, lx, ly);
    // The narrowing loses nothing, because 32000 fits into 16 bits.
    sx = static_cast<int16_t>(lx);
    sy = static_cast<int16_t>(ly);
}

void WorldToScreenLong(float x, float y, int32_t& sx, int32_t& sy) { WorldToScreenValues(x, y, sx, sy); }

// ---- Fitting -----------------------------------------------------------------------------

void SetViewWindow(const TWorldRect& rect) {
    const int w = GraphicArea.X2 - GraphicArea.X1;
    const int h = GraphicArea.Y2 - GraphicArea.Y1;
    // Also keeps the division by w and the height less ViewMargin positive below.
    if (w < 10 || h < 10) {
        ViewScaleX = ViewScaleY = 1.0f;
        ViewMinX = ViewMinY = 0.0f;
        ViewMaxX = ViewMaxY = 1.0f;
    } else {
        // The rectangle's width measured in the area's height, against its height.
        const double e = (static_cast<double>(rect.X2) - static_cast<double>(rect.X1)) * h / w;
        const double f = static_cast<double>(rect.Y2) - static_cast<double>(rect.Y1);
        // For an 800 x 600 area and a 400 x 150 rectangle e is 300 and f is 150, so the width
        // decides and the scale becomes 592 / 300.
        const double m = e > f ? e : f;
        // A rectangle with corners that are not finite numbers is taken as one without
        // extent, so that a damaged rectangle cannot leave a view of NaN scales.
        if (!(m > 0.001) || !std::isfinite(m) || !std::isfinite(rect.X1) || !std::isfinite(rect.Y1)) {
            ViewScaleX = ViewScaleY = 1.0f;
            ViewMinX = ViewMinY = 0.0f;
            ViewMaxX = 40.0f;
            ViewMaxY = 30.0f;
        } else {
            constexpr double kHalfMargin = ViewMargin / 2;
            ViewScaleY = static_cast<float>((h - ViewMargin) / m);
            ViewScaleX = ViewScaleY / PixelAspectRatio;
            // The margin is converted from pixels to millimetres: at scale 2 the 4 pixels move the
            // window's edge 2 mm to the left.
            ViewMinX = static_cast<float>(rect.X1 - kHalfMargin / ViewScaleX);
            ViewMinY = static_cast<float>(rect.Y1 - kHalfMargin / ViewScaleY);
            ViewMaxX = static_cast<float>(w / static_cast<double>(ViewScaleX) + ViewMinX);
            ViewMaxY = static_cast<float>(h / static_cast<double>(ViewScaleY) + ViewMinY);
            ViewRequestRect = rect;
        }
    }
    PenWorldX = PenWorldY = 0.0f;
    PenUpPending = 1;
    // The pixel radius must be current before the table is filled from it.
    ScaleCursorCircle();
    PrepareCircleTable();
    ClearGraphicArea();
}

void ScaleCursorCircle() {
    const double px = std::nearbyint(static_cast<double>(CursorCircleRadiusMm) * ViewScaleX);
    CursorCircleRadiusPx = std::isfinite(px) ? static_cast<uint16_t>(std::clamp(px, 0.0, 65535.0)) : 0;
}

void ApplyViewSettings() {
    GridVisible = 0;
    ScaleCursorCircle();
}

}  // namespace zevo
