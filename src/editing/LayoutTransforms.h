// Transforms of the whole drawing used to lay a job out on its plate: mirroring in X or
// Y, sizing to a typed dimension or distorting, moving by or to typed coordinates,
// scaling by a percentage about the origin (command 400) and by three axis factors
// (command 401), and dragging the drawing into the layout limits.
//
// Scope: the current layer, or all layers 0 ... MaxLayer (LayoutAllLayers for the mirror
// and the two scale commands, flag 8 for sizing and moving), with the text objects of the
// sign text where their kind of change can carry them (moves and uniform scales); the
// mirror, distortions and three-axis scaling first ask AskTextIntoGraphic when text
// objects exist.
//
// Every change of a layer file goes through editing/RecordTransforms.h: arcs, circles and
// rectangles (ops 13, 20, 24) change with their points, and pens, tool records and
// headers stay byte for byte. A mirror inverts the turning sense of every contour; the
// mirror reverses the contours afterwards (ReverseContoursInPlace), so that each keeps
// its sense.
//
// Parameter store: section 0 byte 138 the mirror reference last chosen (1 the drawing's
// box, 2 the layout limits); section 6 (12 bytes) the axis factors of command 401 (f32 X,
// Y, Z, default 1).
//
// Messages: 58 (a size below the minimum), 76 (files with tool records or 3D points are not
// reversed), 8 (write error while reversing).
#pragma once

#include <cstdint>
#include <string>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"

namespace zevo {

// 1: the mirror and the scale commands work on all layers 0 ... MaxLayer; any other
// value on the current layer only. No command changes it.
extern uint8_t LayoutAllLayers;
// LayoutAllLayers := 1.
void ResetLayoutTransforms();

// Flags of MirrorDrawing.
inline constexpr uint8_t kMirrorX = 2;
inline constexpr uint8_t kMirrorY = 3;
inline constexpr uint8_t kLayoutAll = 8;           // also of SizeLayout and MoveLayoutXY
inline constexpr uint8_t kMirrorReverse = 16;
inline constexpr uint8_t kMirrorRedrawLayer = 32;
inline constexpr uint8_t kMirrorAboutLimits = 64;

// Kinds of SizeLayout (low three bits).
inline constexpr uint8_t kSizeWidth = 1;
inline constexpr uint8_t kSizeHeight = 2;
inline constexpr uint8_t kSizePercent = 3;
inline constexpr uint8_t kDistortWidth = 4;
inline constexpr uint8_t kDistortHeight = 5;
inline constexpr uint8_t kDistortPercentX = 6;

// Kinds of MoveLayoutXY.
inline constexpr uint8_t kMoveBy = 1;
inline constexpr uint8_t kMoveTo = 2;

// Codes of PickPointWithRubberLine.
inline constexpr uint8_t kRubberPicked = 2;
inline constexpr uint8_t kRubberCancelled = 3;

// The box of the current layer file, united with the box of that layer's text objects
// when withText; the empty box (minima 100000, maxima -100000) for an empty layer.
TWorldRect GetLayerBounds(bool withText);
// The box of the visible layers, united with all text objects when withText; PlateRect
// when that is still empty.
TWorldRect GetDrawingBounds(bool withText);

// The mirror form ("SpiegelnXY": axis X or Y, reference the drawing's box or the layout
// limits); the active objects back into the layer, an undo snapshot, then MirrorDrawing.
void MirrorLayout();
// Mirrors the scope in X or Y about the centre of its box (without text) or of the layout
// limits. Ends without change when ConfirmEditSpecialData or AskTextIntoGraphic is
// declined, or when a side of the box is 0.01 mm or less.
void MirrorDrawing(uint8_t flags);
// Scales the scope to a typed size (two picked points give the measured size), by a
// percentage or distorts it in one axis; fixed point the lower-left corner of the scope's
// box with text (the origin when that box is flat). Error 58 for a measured or new size
// below its minimum. A factor of exactly 1 changes nothing.
void SizeLayout(uint8_t flags);
// Moves the scope by typed distances (kind 1) or its box's lower-left corner to a typed
// point (kind 2), text objects included.
void MoveLayoutXY(uint8_t flags);
// Command 400: every file in scope scaled about the origin by a typed percentage (sign
// ignored): X and Y of every point, radius and size of arcs, circles and rectangles, and
// Z of 3D points, rapid moves and the extents pair; the text objects too.
void ScaleDrawingPercent();
// Command 401: every file in scope scaled about the origin by three typed factors, each
// clamped to 0.001 ... 1000 and stored in section 6; all three 1: nothing. Z of 3D points
// (op 12) and rapid moves is scaled; the Z marks of lines and contour starts stay. Text
// objects are not changed.
void ScaleDrawingXYZ();

// Drags the outline of rect (XOR, in colour) with the pointer (prompt message 6). On
// return point holds the displacement (pointer or two typed values minus the start) and
// code is kRubberPicked (left button) or kRubberCancelled.
void PickPointWithRubberLine(const TWorldRect& rect, uint16_t colour, TVectorRecord2D& point, uint8_t& code);

// The action "drag the drawing into place" of the layout limits panel: the drawing (all
// layers or the current one) follows the pointer, F3 and F4 turn it by +30 and -30
// degrees; a left click (or a typed target point) moves, and turns, the layer files in
// scope; their text objects are moved. The right button cancels.
void PlaceDrawingInLimits(bool allLayers);

// Reverses every contour of the file in place: each contour (an op-11 or op-27 start and
// the op-10 and op-12 records after it) is written back over its own place last point
// first, as a contour start keeping the old start's Z when that is negative (a contour
// mark), else 0; the old start becomes a line-to, line-tos get Z 0, op-12 records stay
// op 12. Records of any other op stay where they are and end a contour; a leading
// extents pair stays. Contours longer than 5000 records spill through "VekAR2.TMP". A file
// that holds arcs or curves (ops 0, 13 ... 16, 19 ... 21) is reversed by
// ReverseContoursInFile, which turns those records too. The file keeps its length.
// Shows message 76 when op-12 records were reversed and message 8 after a short write
// (the file then stays as it was). False when the file could not be rewritten.
bool ReverseContoursInPlace(const std::string& file);

}  // namespace zevo
