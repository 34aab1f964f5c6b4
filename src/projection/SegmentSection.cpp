/*
 * Turns a circular segment, given by its radius, signed height and axis position, into the hatched
 * section shown in a side or top panel. DrawSegmentSection clears the panel, joins panel corners,
 * chord line and arc into one closed polygon, and fills it inside the panel's clip.
 * AppendSegmentArc supplies the arc in screen coordinates; both take the half-chord from
 * SegmentHalfChord, so the arc's ends meet the straight edges. CorrectedSegmentRadius stands apart
 * from the drawing, which uses the radius as it is passed in.
 */
#include "projection/SegmentSection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Colours.h"
#include "core/ScreenPixels.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr uint16_t kSectionColour = 12;
constexpr int kSectionPoints = 512;

}  // namespace

float SegmentHalfChord(float radius, float height) {
    const float a = std::fabs(height);
    // Radius 50 and height 10 give sqrt (2500 - 1600) = 30. The lower limit of 0 keeps the root
    // real when |height| is more than twice the radius.
    return std::sqrt(std::max(radius * radius - (radius - a) * (radius - a), 0.0f));
}

float CorrectedSegmentRadius(float r, float h, float ball, bool toolCorrection, bool& negative) {
    if (toolCorrection) r += h > 0.0f ? -ball : ball;
    // The flag is set but not cleared here, so a caller can pass the same one for several segments
    // and test it once afterwards.
    if (r < 0.0f) {
        negative = true;
        return 0.0f;
    }
    return r;
}

void AppendSegmentArc(const TPanelRect& p, bool side, float position, float r, float h, platform::Point* points,
                      int& count, int capacity, float stretch) {
    const float m = SegmentHalfChord(r, h);
    const float s = ViewScaleX;
    const bool concave = h > 0.0f;
    // The radius must be above 0 here; DrawSegmentSection returns before this call otherwise. A
    // half-chord of 30 on a radius of 50 gives an alpha of about 0.64 and a sweep of about 1.29.
    const float alpha = ClampedArcSin(m / r);
    const float outside = concave ? 0.0f : std::fabs(h);  // depth beyond the chord
    // Trough and bar start at the same chord end but bulge in opposite directions, hence the
    // opposite signs of the sweep.
    const float sweep = concave ? -2.0f * alpha : 2.0f * alpha;
    if (side) {
        int16_t sx = 0, top = 0;
        WorldToScreen(0.0f, position + m * stretch, sx, top);
        const int xOut = p.X2 - static_cast<int>(std::nearbyint(outside * s));
        const float start = concave ? -std::numbers::pi_v<float> + alpha : -alpha;
        AppendArcPoints(static_cast<int16_t>(xOut), top, points, count, capacity, stretch * ViewScaleY / s, sweep,
                        start, r);
    } else {
        int16_t left = 0, sy = 0;
        WorldToScreen(position - m * stretch, 0.0f, left, sy);
        const int yOut = p.YTop + static_cast<int>(std::nearbyint(outside * s));
        // The arc's X radius is r stretched, its depth radius r.
        const float start =
            concave ? std::numbers::pi_v<float> / 2.0f + alpha : -std::numbers::pi_v<float> / 2.0f - alpha;
        AppendArcPoints(left, static_cast<int16_t>(yOut), points, count, capacity, 1.0f / stretch, sweep, start,
                        r * stretch);
    }
}

void DrawSegmentSection(const TPanelRect& p, bool side, float position, float r, float h, float stretch) {
    SetCopyMode();
    SetFillStyle(1, PlateColour);
    SetPenColourNumber(PlateColour);
    DrawRectangle(p.X1, p.YTop, p.X2, p.YBottom);
    if (!(r > 0.0f)) return;
    if (!(stretch > 0.0f)) stretch = 1.0f;
    const float m = SegmentHalfChord(r, h);
    const float s = ViewScaleX;
    const bool concave = h > 0.0f;
    const float outside = concave ? 0.0f : std::fabs(h);  // depth beyond the chord
    platform::Point points[kSectionPoints];
    int count = 0;
    auto add = [&](int x, int y) {
        if (count < kSectionPoints) points[count++] = platform::Point{x, y};
    };
    if (side) {
        int16_t sx = 0, top = 0, bottom = 0;
        WorldToScreen(0.0f, position + m * stretch, sx, top);
        WorldToScreen(0.0f, position - m * stretch, sx, bottom);
        const int xOut = p.X2 - static_cast<int>(std::nearbyint(outside * s));
        // The corners run round the material in order, from the panel's top to its bottom. The arc
        // has to start at the upper chord end, or the outline would cross itself.
        add(p.X1, p.YTop);
        add(xOut, p.YTop);
        add(xOut, top);
        AppendSegmentArc(p, side, position, r, h, points, count, kSectionPoints, stretch);
        add(xOut, bottom);
        add(xOut, p.YBottom);
        add(p.X1, p.YBottom);
    } else {
        int16_t left = 0, right = 0, sy = 0;
        WorldToScreen(position - m * stretch, 0.0f, left, sy);
        WorldToScreen(position + m * stretch, 0.0f, right, sy);
        const int yOut = p.YTop + static_cast<int>(std::nearbyint(outside * s));
        add(p.X1, p.YBottom);
        add(p.X1, yOut);
        add(left, yOut);
        AppendSegmentArc(p, side, position, r, h, points, count, kSectionPoints, stretch);
        add(right, yOut);
        add(p.X2, yOut);
        add(p.X2, p.YBottom);
    }
    // The clip puts the origin at the panel's corner.
    for (int i = 0; i < count; ++i) {
        points[i].x -= p.X1;
        points[i].y -= p.YTop;
    }
    SetPanelClip(p);
    SetFillStyle(3, kSectionColour);
    SetPenColourNumber(kSectionColour);
    DrawPolygon(count, points);
    ClearPanelClip();
    SetFillStyle(1, PlateColour);
}

}  // namespace zevo
