// Replacing or deleting the section of a contour of the current layer that lies between two
// picked points. The contour is taken out of the current layer into the active-object
// buffer kActiveObjectsFile, the result is built in kScratchFile and appended to the end of
// the layer. Both files are emptied on every way out; an aborted edit (a cancelled pick or
// placement, the same point twice, a section too short, the outer section of an open
// contour, a curve without tangents) puts the contour back unchanged at the end of its layer.
#pragma once

#include <cstdint>

#include "core/VectorRecords.h"

namespace zevo {

// Section kinds.
inline constexpr uint8_t kSectionLine = 1;    // a straight line between the ends
inline constexpr uint8_t kSectionCorner = 2;  // two lines through a placed corner
inline constexpr uint8_t kSectionArc = 3;     // a circular arc through a placed point
inline constexpr uint8_t kSectionDelete = 8;  // nothing: the section is deleted
inline constexpr uint8_t kSectionCurve = 13;  // a Bezier curve shaped by a placed point

// Picks the two ends of a section and a third point telling the inner section (between the
// ends) from the outer one (through the start of a closed contour), then replaces it as the
// kind says. The first record of the result is the start, with the z of the old start;
// when both ends are 3D points the new points are 3D points whose depths run linearly
// with the path length from one end to the other. Kinds other than the ones above put
// the contour back unchanged.
void ReplaceContourSection(uint8_t kind);

// The circle through A, K and B: centre, radius, the direction of A from the centre and the
// signed sweep from A through K to B (counter-clockwise positive). Points on one line give
// radius 9999.99 with start and sweep 0. A.y is raised by 0.001 mm while it equals K.y or B.y.
struct TCircleThrough {
    float CentreX = 0, CentreY = 0, Radius = 0, Start = 0, Sweep = 0;
};
TCircleThrough CircleThroughPoints(TVectorRecord2D a, const TVectorRecord2D& k, const TVectorRecord2D& b);

}  // namespace zevo
