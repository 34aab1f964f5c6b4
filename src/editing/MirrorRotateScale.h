// Mirroring, turning and scaling the active objects (kActiveObjectsFile), and turning or
// aligning the current layer, all layers or the active objects as a whole.
//
// Entries and their callers:
//   RunMirrorMenu            edit command 60: mirror about an edge or centre line of the
//                            objects' box (items 1 ... 6) or about a line (item 7)
//   MirrorAboutLine          edit command 61 and item 7 of the mirror menu
//   RunRotateMenu            edit command 62: quarter turns, free turn, alignment
//   RotateActiveQuarterTurn  the rotate menu's +90 and -90 degree items
//   RotateLayout             the rotate menu (flags 38, 39) and the layout commands
//                            (25, 9, 22, 6, 23, 7)
//   RunScaleMenu             edit command 66
//   ScaleActiveToDimension   the scale menu's items 2 ... 5
//   PickTwoPoints            here and the layout size command
//
// Every transform goes through editing/RecordTransforms.h record by record: only the
// coordinates of point records move, arcs, circles and rectangles (ops 13, 20, 24) get
// their radii, sizes and angles transformed, and every other record (pens, tool headers,
// colours) is written back byte for byte. A mirror inverts the turning sense of every
// contour, so the mirror commands also reverse the contours (editing/ContourReversal.h),
// which brings each contour back to its former sense.
//
// The box of the active objects is their 2D extents (recomputed). A reference record (the
// first record an op-11 start whose Z is exactly -3.0) gives the fixed point of quarter
// turns and of scaling to a dimension in place of the box centre or corner.
#pragma once

#include <cstdint>

#include "core/VectorRecords.h"

namespace zevo {

// ---- Two picked points ---------------------------------------------------------------------

// Sources of the points PickTwoPoints snaps to.
inline constexpr uint8_t kPickCurrentLayer = 0;
inline constexpr uint8_t kPickVisibleLayers = 1;
inline constexpr uint8_t kPickActiveObjects = 2;

// Results of PickTwoPoints.
inline constexpr uint8_t kPickedBoth = 2;
inline constexpr uint8_t kPickCancelled = 3;

// Two clicks in the view (prompts 11 and 12); each is replaced by the nearest point record
// of the source (no reach limit; an empty source keeps the click) and marked with an XOR
// box of half size 3 in colour 12. Any button but the left one cancels; a cancelled
// second pick erases the first mark. On kPickedBoth both marks stay drawn for the caller
// to erase (drawing them again). The status line is cleared at the end.
void PickTwoPoints(TVectorRecord2D& first, TVectorRecord2D& second, uint8_t source, uint8_t& code);

// ---- Mirror ------------------------------------------------------------------------------

// The mirror menu at the pointer: 1 ... 6 or 7 for the line mirror, 0 cancelled.
int16_t ChooseMirrorAxis();
// Edit command 60. Items 1, 2, 3 mirror in X about the box's left edge, centre line and
// right edge; 4, 5, 6 in Y about its bottom edge, centre line and top edge. Undo snapshot of
// the current layer and the active objects first; a box of at most 0.01 mm both ways
// changes nothing. The question 732 decides: yes, the old picture goes; no, the objects
// are first appended unchanged to the current layer. The result is drawn in colour 12.
void RunMirrorMenu();
// Edit command 61. A first point (prompt 730), then a rubber line with the mirrored
// objects (or their box) following the pointer (prompt 731); the second point is typed,
// snapped or the pointer. With two different points and the left button: question 732 as
// in RunMirrorMenu, then every record reflected about the line and the contours reversed.
void MirrorAboutLine();

// ---- Rotate ------------------------------------------------------------------------------

// Edit command 62: +90, -90, free turn (placement mode 6), align horizontally (38) or
// vertically (39).
void RunRotateMenu();
// Turns the active objects by +90 degrees (counterClockwise) or -90 degrees about the
// reference record's point, else the centre of their box; undo snapshot of the current
// layer and the active objects; drawn in colour 12.
void RotateActiveQuarterTurn(bool counterClockwise);

// Flags of RotateLayout: mode (bits 0-1), fixed point (bits 2-3), scope (bits 4-5).
inline constexpr uint8_t kRotateTypedAngle = 1;
inline constexpr uint8_t kRotateAlignHorizontal = 2;
inline constexpr uint8_t kRotateAlignVertical = 3;
inline constexpr uint8_t kRotateAboutBoxCentre = 4;
inline constexpr uint8_t kRotateAboutPlateCentre = 8;
inline constexpr uint8_t kRotateAllLayers = 16;
inline constexpr uint8_t kRotateActiveObjects = 32;

// Turns the current layer, all layers 0 ... MaxLayer or the active objects by a typed
// angle (form "DreheBild", degrees) or so that the line through two picked points lies
// horizontal or vertical. Fixed point: the first picked point (typed angle: the box's
// lower-left corner), the centre of the scope's box or the centre of PlateRect. Ends
// without change when ConfirmEditSpecialData or (layers only, with text objects)
// AskTextIntoGraphic is declined, when the form or the pick is cancelled, or when the
// angle is below 0.001 degrees (typed) or 1e-5 radians. Undo snapshot before the turn:
// current layer and texts, all layers and texts, or the active objects. Then RefreshView(2).
void RotateLayout(uint8_t flags);

// ---- Scale -------------------------------------------------------------------------------

// Edit command 66: uniform placement scale, the four dimension kinds, placement scale in X
// or in Y.
void RunScaleMenu();

// Kinds of ScaleActiveToDimension.
inline constexpr uint8_t kDimensionPickedWidth = 1;
inline constexpr uint8_t kDimensionPickedHeight = 2;
inline constexpr uint8_t kDimensionBoxWidth = 3;
inline constexpr uint8_t kDimensionBoxHeight = 4;

// Scales the active objects uniformly so that a measured width or height (between two
// picked points of the objects, kinds 1 and 2, or of their box, kinds 3 and 4) becomes
// the typed size. Fixed point: the reference record's point, else the first point (the
// box's lower-left corner). Error message 58 for a measured or typed size below 0.001 mm;
// a cancelled pick or form changes nothing. Undo snapshot of the active objects before the
// change; the result is drawn in colour 12.
void ScaleActiveToDimension(uint8_t kind);

}  // namespace zevo
