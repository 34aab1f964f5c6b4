// Interactive placement of the active objects ("VekAR1.TMP"): they are moved, scaled,
// sheared or turned by hand. The objects follow the pointer as an XOR preview in colour
// 12 (with more than kPlacementPreviewLimit records only the outline of their box), the
// status line reads out the offset, factor or angle, and a left click, or numbers typed
// on the status line and Enter, applies the transform. The move/copy, scale and rotate
// menus, the shear command and the placement of a loaded vector file end here.
//
// Mode (low four bits; 16 added makes typed coordinates absolute in the move modes):
//   1 move freely      2 scale uniformly   3 scale in X      4 scale in Y
//   5 shear (X shifted in proportion to Y) 6 turn            7 move in X only
//   8 move in Y only   17, 23, 24: 1, 7, 8 with typed coordinates absolute
// Repeat: 0 one placement; 1 copy mode (each applied click first appends the objects,
// untransformed, to the current layer); 2 the first click only moves, then copy mode.
// Modes 1, 7 and 8 place again while Ctrl is held at the click and repeat is not 0.
//
// The reference point: the X and Y of the first record when that is a contour start
// (op 11) with Z exactly -3.0; else the box's lower-left corner in modes 2 to 5 and a
// picked base point in modes 1, 6, 7 and 8. A box side under 0.001 mm counts as 0.001.
//
// Moves change the point records of ops 10, 11 and 12 (and the end point of an arc);
// scaling, shearing and turning map every record through editing/RecordTransforms.h.
// A right click or Esc applies nothing; a cancelled base-point pick ends the placement
// with nothing moved. The point-snap radius is put back after the snap-point menu.
// Effects: "VekAR1.TMP", the current layer file, the undo store (parts 3, without a
// reference record), the status line and the view.
#pragma once

#include <cstdint>

namespace zevo {

// Above this many records the preview shows only the box outline.
inline constexpr int32_t kPlacementPreviewLimit = 6000;

// Placement modes (the low four bits) and the absolute flag.
inline constexpr uint8_t kPlaceMove = 1;
inline constexpr uint8_t kPlaceScale = 2;
inline constexpr uint8_t kPlaceScaleX = 3;
inline constexpr uint8_t kPlaceScaleY = 4;
inline constexpr uint8_t kPlaceShear = 5;
inline constexpr uint8_t kPlaceRotate = 6;
inline constexpr uint8_t kPlaceMoveX = 7;
inline constexpr uint8_t kPlaceMoveY = 8;
inline constexpr uint8_t kPlaceAbsolute = 16;

// Repeat arguments.
inline constexpr uint8_t kPlaceOnce = 0;
inline constexpr uint8_t kPlaceCopies = 1;
inline constexpr uint8_t kPlaceMoveThenCopies = 2;

void PlaceActiveObjects(uint8_t mode, uint8_t repeat);

}  // namespace zevo
