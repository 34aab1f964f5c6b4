// The cross-section of a circular segment in a section panel of the projection display,
// shared by the surface kinds built from such segments (the saddle's two segments, the
// ellipsoid cap's two sections, the largest section of the poly-radius body).
//
// A segment of radius r and signed height h (above 0 concave: a trough sunk into the top
// plane; 0 or below convex: a bar standing |h| high on the plate's base) spans the
// half-chord m = sqrt (r^2 - (r - |h|)^2) to each side of its axis position. The panel
// shows the material hatched (fill style 3, colour 12) on the plate colour, the depth at
// the view's scale:
//   side panel (right of the plate): positions along the screen's Y, the top plane at the
//                                    panel's right edge, depth growing to the left
//   top panel (above the plate):     positions along the screen's X, the top plane at the
//                                    panel's top edge, depth growing downwards
// stretch widens the section along the positions (the ellipsoid cap's X section).
#pragma once

#include "projection/ProjectionSupport.h"

namespace zevo {

// The half-chord of a segment: sqrt (r^2 - (r - |h|)^2), 0 where that is not real.
float SegmentHalfChord(float radius, float height);

// The segment's radius for the surface depth: with toolCorrection less the ball radius for
// a concave segment (height above 0), more for a convex one. A radius below 0 sets negative
// and gives 0.
float CorrectedSegmentRadius(float radius, float height, float ball, bool toolCorrection, bool& negative);

// Appends the screen points of the segment's arc in the panel (as the section draws it,
// from the chord end nearer the panel's top or left) to points; at most capacity are kept.
void AppendSegmentArc(const TPanelRect& panel, bool side, float position, float radius, float height,
                      platform::Point* points, int& count, int capacity, float stretch = 1.0f);

// Clears the panel and draws the hatched section of the segment at the axis position
// (world mm along the panel). Nothing but the cleared panel for a radius of 0 or less.
void DrawSegmentSection(const TPanelRect& panel, bool side, float position, float radius, float height,
                        float stretch = 1.0f);

}  // namespace zevo
