// Edits that replace picked geometry of the current layer by constructed geometry:
// - InsertCornerInFrame (641): a box placed over a rounded or cut corner; the points of the
//   contour inside the box give way to the sharp corner where the segment entering the box
//   meets the segment leaving it;
// - ReplaceByShape (633 to 635): the picked contour, or the contours wholly inside a dragged
//   window, replaced by their bounding rectangle, a circle of their mean half size or the
//   ellipse inscribed in their bounds;
// - EditDrillHole (622): each picked contour replaced by a drill point (an op-11 and an op-10
//   record) at the centre of its bounds.
// The box of 641 is the XOR box cursor of CursorBoxHalfWidth x CursorBoxHalfHeight pixels
// (core/ScreenPixels.h), sized by dragging with Ctrl held (5 to 100 pixels each way); the
// sizes stay for later use.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"

namespace zevo {

// Kinds of ReplaceByShape.
inline constexpr uint8_t kReplaceByRectangle = 10;
inline constexpr uint8_t kReplaceByCircle = 11;
inline constexpr uint8_t kReplaceByEllipse = 12;

// The corner a frame finds in a vector file: the contour (records start to end - 1), the
// record that enters the frame and the first one outside after it, both as indexes within
// the contour, whether the contour closes round the corner, and the corner point.
struct TFrameCorner {
    int32_t Start = 0, End = 0;
    int32_t Entry = 0, Leave = 0;
    bool Closed = false;
    float X = 0, Y = 0;
};

// The first contour of the records that runs into the frame (borders included; only op-10
// and op-11 records count) and leaves it again, with enough points inside and entering and
// leaving segments that are not parallel. False when there is none.
bool FindFrameCorner(const std::vector<TVectorRecord>& records, const TWorldRect& frame, TFrameCorner& corner);
// The contour of the corner rebuilt with the sharp corner: an open contour keeps its points
// before the entry and from the leave on with the corner between; a closed one starts and
// ends at the corner (its start's z kept).
std::vector<TVectorRecord> SharpenedContour(const std::vector<TVectorRecord>& records, const TFrameCorner& corner);

// The shape of the kind for the bounds, counter-clockwise or clockwise: the rectangle as five
// records, the circle and the ellipse as an op-11 start at the right-hand vertex and the points
// of the full turn; Z 0 throughout.
std::vector<TVectorRecord> ShapeForBounds(uint8_t kind, float minX, float minY, float maxX, float maxY, bool ccw);

// One drill point (op 11 and op 10 at the centre of the bounds, Z 0) for every contour of the
// records that has a point (ops 10, 11 and 12 count).
std::vector<TVectorRecord> DrillPointsOf(const std::vector<TVectorRecord>& records);

// Command 641.
void InsertCornerInFrame();
// Commands 633 (kind 10), 634 (kind 11) and 635 (kind 12).
void ReplaceByShape(uint8_t kind);
// Command 622.
void EditDrillHole();

}  // namespace zevo
