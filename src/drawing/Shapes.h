// Closed polygonal shapes of the construction frame (drawing/ConstructionFrame.h): regular
// polygons, stars, rectangles in four ways of giving them, the shape menu with the
// rectangles with corner styles, rhombus and ellipse, the plate outline, and the slots.
//
// Each shape is a new contour in the current layer: an op-11 record on its first corner,
// op-10 records along its edges and an op-10 record back on the first corner (z 0). The
// op-11 record becomes the run's contour start (WriteContourStart), so the frame's closing
// test (WriteConstructionPoint) finds the last corner on it and flashes the shape. The
// shapes of the dialogs are written the same way, contour by contour. The rectangle's record
// variant writes an op-11 record on the lower-left corner (z -1) and an op-24 record with
// width and height (z -1). Previews are drawn in XOR; the right button removes the
// preview and writes nothing.
//
// Command codes (RunShapeConstruction):
//   109..112   regular polygon, kinds 1..4
//   118..121   rectangle of kind 3, 0, 1, 2, points; 230..233 the same as records
//   122        star
//   132        shape menu
//   136        slots
//
// Polygons (kind 1..4): centre C, corner count n (3..20, typed with an optional start
// angle a), radius R; corner k at C + R (cos(a0 + 2 pi k / n), sin(...)). Kinds 1 and 3
// start at a0 = a (a corner at angle a), kinds 2 and 4 half a step further back, so that
// with a = 0 the polygon stands on a horizontal side. Kinds 1 and 2 take R as the radius
// of the corners (circumscribed circle), kinds 3 and 4 as the radius of the inscribed
// circle: the corners lie at R / cos(pi / n).
//
// Stars: centre, n and a as above; first radius R1, second radius R2; point k of 2n at
// angle a + pi k / n, on R2 for even k and R1 for odd k.
//
// Rectangles: kind 0 centre, then a corner (typed: the corner absolute); kind 1 centre,
// then a corner (typed: width and height); kind 2 corner, then the other corner (typed:
// width and height relative to the first); kind 3 two corners (typed: the second
// absolute).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

// Prompts of the shapes.
inline constexpr int16_t kMsgShapeCentre = 6;
inline constexpr int16_t kMsgSecondCorner = 7;
inline constexpr int16_t kMsgRectangleSize = 22;
inline constexpr int16_t kMsgCornerCount = 33;
inline constexpr int16_t kMsgInnerRadius = 60;
inline constexpr int16_t kMsgOuterRadius = 61;
inline constexpr int16_t kMsgShapeMenuTitle = 1305;

inline constexpr int kPolygonMinCorners = 3;
inline constexpr int kPolygonMaxCorners = 20;

// The frame's entry of the family (codes above).
void RunShapeConstruction(uint16_t code);

// 109..112: a regular polygon of kind 1..4.
void DrawRegularPolygon(uint8_t kind);
// 122
void DrawStar();
// 118..121 (kinds 3, 0, 1, 2; records false) and 230..233 (records true).
void ConstructRectangle(uint8_t kind, bool records);
// 132: the pop-up menu of polygons, star, plate outline and generated shapes.
void RunShapeMenu();
// The rectangle with corner style 1..4, the rhombus (5) or the ellipse (6) of the size
// dialogs, written as it comes from the dialog.
void WriteGeneratedShape(uint8_t kind);
// 136: the slot of the slot dialogs.
void WriteSlotShape();
// Appends the outline of the plate rectangle to the current layer file as a closed
// contour and flashes it. Inside the shape menu's construction run it writes through the
// run's open layer file (the run took the undo snapshot); as a clearing pattern of the
// machining commands it takes the snapshot and opens the layer itself.
void WriteRectangleSpiralMd();

// ---- Pure geometry, for the commands and their tests -------------------------------------

// Reads a corner count (3 <= n <= 20 before rounding) and an optional angle (|a| < 360,
// 0 when missing) from the typed text; false when the text holds no such pair.
bool ParseCornerCount(const std::string& text, int& corners, float& angle);
// The closed outlines (first point repeated at the end, n + 1 and 2n + 1 points).
std::vector<TVectorRecord2D> RegularPolygonPoints(uint8_t kind, float cx, float cy, int corners, float angleDegrees,
                                                  float radius);
std::vector<TVectorRecord2D> StarPoints(float cx, float cy, int corners, float angleDegrees, float radius1,
                                        float radius2);

}  // namespace zevo
