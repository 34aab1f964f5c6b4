// Closed shapes of a given width and height, placed by a reference point on their box
// and turned by an angle about that point: rectangles whose four corners are rounded
// outward, rounded inward, chamfered or notched, ellipses and rhombi. The dialogs leave
// the outline in the caller's array; the caller writes and draws it.
//
// Outline: one closed contour: an op-11 start, op-10 points, the last point exactly on
// the start, Z 0. Rectangles and rhombi run clockwise, the ellipse counter-clockwise.
// An empty array means nothing was made.
//
// The settings persist in parameter-store section 59 (TCornerShapeSettings).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int16_t kCornerShapeSection = 59;

// Corner styles of EditCornerRectangle.
inline constexpr int16_t kCornerRoundOutward = 1;  // convex quarter circle
inline constexpr int16_t kCornerRoundInward = 2;   // concave quarter circle about the corner
inline constexpr int16_t kCornerChamfer = 3;       // straight cut
inline constexpr int16_t kCornerNotch = 4;         // square notch R x R

// Kinds of EditEllipseOrRhombus.
inline constexpr int16_t kShapeEllipse = 1;
inline constexpr int16_t kShapeRhombus = 2;

#pragma pack(push, 1)
// Section 59 (25 bytes). Reference 1..9: top left, top middle, top right, middle left,
// centre, middle right, bottom left, bottom middle, bottom right of the unturned box.
struct TCornerShapeSettings {
    float Width;
    float Height;
    float CornerSize;  // R, rectangles only
    uint8_t Reference;
    float X;           // the reference point
    float Y;
    float Angle;       // degrees, about the reference point
};
#pragma pack(pop)
static_assert(sizeof(TCornerShapeSettings) == 25);
static_assert(offsetof(TCornerShapeSettings, Reference) == 12 && offsetof(TCornerShapeSettings, X) == 13);
static_assert(offsetof(TCornerShapeSettings, Angle) == 21);

// The lower left corner of the unturned box whose reference point lies at (x, y).
// A reference outside 1..9 is taken as the centre.
void ShapeBoxCorner(uint8_t reference, float x, float y, float width, float height, float& x0, float& y0);

// True when the corner size fits the rectangle: 2R < w and 2R < h.
bool CornerSizeFits(float width, float height, float cornerSize);

// Appends the rectangle of the corner style (kCorner...) that the settings describe.
// Needs CornerSizeFits; otherwise, or for an unknown style, nothing is appended.
void AppendCornerRectangle(std::vector<TVectorRecord>& records, int16_t kind, const TCornerShapeSettings& settings);

// Appends the ellipse inscribed in the box, starting at its rightmost point.
void AppendEllipseBySize(std::vector<TVectorRecord>& records, const TCornerShapeSettings& settings);

// Appends the rhombus whose corners are the middles of the box sides, from the left one.
void AppendRhombus(std::vector<TVectorRecord>& records, const TCornerShapeSettings& settings);

// The rectangle dialog of the corner style kind (1..4). records is emptied first; a
// confirmed form leaves the outline there and writes section 59. A corner size with
// 2R >= w or 2R >= h is refused with a warning (message 2751) and the form comes again.
// F2 in the X or Y field writes the section, makes the shape, picks the reference point
// (InputSnappedPoint) and shows the form again; a form cancelled after that leaves
// records empty, so that the user's cancel makes nothing.
void EditCornerRectangle(int16_t kind, std::vector<TVectorRecord>& records);

// The same dialog for the ellipse (kShapeEllipse) or the rhombus (kShapeRhombus).
void EditEllipseOrRhombus(int16_t kind, std::vector<TVectorRecord>& records);

}  // namespace zevo
