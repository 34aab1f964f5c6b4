// The circular-segment form: a panel at the top right that edits a circular segment by
// any two of radius R, segment height H and chord width W = 2 sqrt(R^2 - (R - H)^2),
// with a yes/no answer that gives H its sign and an optional extra value. The surface
// kinds of the projection and the arc construction (through a hook of drawing/Arcs.h)
// open it.
//
// Rows: the mode (which two values are given: "R + H", "R + W", "H + W"), R, H, W, the
// answer, and the extra value when it was not negative on entry. The third value is
// derived after every change and shown on grey; the given ones on white.
#pragma once

#include <cstdint>

namespace zevo {

// The values of the form while it runs. Mode 1: R and H given, 2: R and W, 3: H and W.
struct TCircularSegment {
    float Radius = 1.0f;
    float Height = 0.5f;  // not negative while the form runs
    float Width = 0.0f;
    uint8_t Mode = 1;
};

// Derives the value the mode does not give: mode 1 R := max(R, H + 0.0001) and W; mode 2
// R := max(R, W/2 + 0.0001) and H; mode 3 R := (H^2 + (W/2)^2) / (2 H), except for H = 0,
// which gives no circle: R keeps its last value.
void RecomputeCircularSegment(TCircularSegment& segment);

// Runs the form on radius, height (negative: answer yes) and extra (negative: no extra
// row). OK: true, with the height negated when the answer is yes. Cancel (Abbruch, Esc,
// the right button): false, with the three values as on entry.
bool EditCircularSegment(float& radius, float& height, float& extra);

}  // namespace zevo
