// Arcs of the construction frame (drawing/ConstructionFrame.h), and the curve generator
// and finishing steps that the full circles, ellipses and shapes share.
//
// Every arc starts at the end of the drawing (Construction.LastPoint) and is given by
// its start angle a0 (the angle of the start point seen from the centre), its sweep w
// (radians, positive counter-clockwise, |w| at most 2 pi) and its radii rx and ry (equal
// for circular arcs). The centre is start - (rx cos a0, ry sin a0); the point at angle t
// is centre + (rx cos t, ry sin t).
//
// Each command writes in one of two variants, chosen by its code:
//   points: the arc flattened into op-10 records;
//   record: one op-13 record (x radius, y start angle, z sweep) and one op-0 record
//           holding the arc's end point.
// While the mouse moves, the arc is previewed in XOR with a coarser step (one step per
// about 16 pixels of arc): Construction.PointBuffer holds the preview, record 0 the start
// point with op 11.
//
// Command codes (RunArcConstruction):
//   98, 219          arc through three points (points, record); a third point on the
//                    second writes the line to it, three points on one line (within
//                    0.001 mm) the straight run through them
//   99, 220          arc tangent to the last segment
//   125..130         arc by typed values, kinds 1..6, points (kinds 4..6 only wait)
//   221..226         the same, record variant
//   133              arc menu: values (two kinds) or the circular-segment form
//   134              arc by two points and a radius, or half circles at 0/90/180/270 degrees
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/VectorRecords.h"

namespace zevo {

// How a finished curve goes into the layer.
enum class TCurveVariant : uint8_t {
    Points,  // op-10 records
    Record,  // one op-13 (arcs) or op-20 (full circles and ellipses) record
};

// Messages of the arc commands.
inline constexpr uint16_t kMsgNoTangentSegment = 18;   // the last segment gives no tangent
inline constexpr uint16_t kMsgArcTooSmall = 58;        // radius too small for the points or height
inline constexpr uint16_t kMsgOneNumberExpected = 633; // the radius needs exactly one number

// The circular-segment form of the surface projection (radius, signed segment height,
// extra value; true on OK), filled at start-up; empty: "not available yet".
extern Hook<bool(float& radius, float& height, float& extra)> EditCircularSegmentHook;

// Message n whole without trailing blanks (at least one character kept): the item texts
// of the construction pop-up menus.
std::string ReadMenuItemText(int16_t number);

// The construction family of the arc codes (see above).
void RunArcConstruction(uint16_t code);

// The curve from Construction.PointBuffer[0] (the start point) with sweep, start angle
// and radii.
// write: flattens the arc with ArcToPointsDistinct, appends the points to the layer
//   (WriteConstructionPoint, with its closing test), draws them and leaves them in the
//   buffer; a full turn (| |w| - 2 pi | < 0.001) ends exactly on the start point, and a
//   sweep beyond a full turn is written turn by turn to its end.
// preview (write false): fills the buffer only, with density steps per radian clamped to
//   the arc step limits.
// Construction.PointCount := the points in the buffer, the start included.
void GenerateCurvePoints(bool write, float density, float sweep, float startAngle, float radiusY, float radiusX);

// Draws buffer records 0 .. count-1 (op 11 moves, op 10 lines) in the current mode.
void DrawPointBuffer(uint16_t count);
// The same in XOR with XorColour: drawing twice erases.
void XorDrawPointBuffer(uint16_t count);

// Finishes an arc after its input loop, whose XOR preview the caller has erased. When
// the input ended with the left button (Construction.Buttons) and both radii are
// non-zero, the arc is written in the variant and drawn in the pen colour; otherwise
// nothing is written or drawn. (Painting the preview over in the plate colour would also
// wipe the drawing under it; the XOR erase removes exactly the preview.)
void FinishArc(TCurveVariant variant, float sweep, float startAngle, float radiusX, float radiusY);
// Finishes a full circle or ellipse whose start record the caller has written and whose
// XOR preview it has erased. Left button: points: the full turn from angle 0, ending
// exactly on the start; record: one op-20 record (|rx|, |ry|, -1). Otherwise nothing.
void FinishFullEllipse(TCurveVariant variant, float radiusY, float radiusX);

// ---- Pure geometry, for the commands and their tests ---------------------------------------

struct TArcGeometry {
    float Radius = 0.0f;
    float StartAngle = 0.0f;
    float Sweep = 0.0f;
    float CentreX = 0.0f;
    float CentreY = 0.0f;
    bool TooFar = false;  // two points further apart than the diameter
};

// The arc from p1, tangent there to the direction p0 -> p1, through p2.
TArcGeometry TangentArcThrough(const TVectorRecord2D& p0, const TVectorRecord2D& p1, const TVectorRecord2D& p2);
// The arc of radius r from p1 to p2; kind 1 and 3 put the centre left of p1 -> p2, 2 and 4
// right of it; kinds 1 and 2 turn clockwise, 3 and 4 counter-clockwise. Points further
// apart than 2r give the half circle about their middle (TooFar).
TArcGeometry ArcThroughTwoPointsWithRadius(const TVectorRecord2D& p1, const TVectorRecord2D& p2, uint8_t kind,
                                           float radius);
// The readout of an arc by two points and a radius: message 58 and the centre when the
// points lie too far apart, else the centre, start, end and sweep angles (degrees).
std::string TwoPointArcReadout(const TArcGeometry& arc);
// The arc over a horizontal chord running right from its start, of radius r and segment
// height h (h >= 0 hangs below, h < 0 bulges above); false when |h| + limit >= r.
bool ArcBySegmentHeight(float radius, float height, float limit, float& sweep, float& startAngle);

}  // namespace zevo
