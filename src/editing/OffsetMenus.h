// Parallels and tool-radius offsets of the active objects (kActiveObjectsFile): repeated
// one-sided parallels confirmed one by one, a stepwise offset in steps of 0.01 mm, tool paths
// and offsets with the current tool's radius, the tool-radius offset menu, the parallel
// shift of open paths and the menu of depth offsets and Z profiles. Results are appended to
// the current layer file; the offset engines of the toolpath folder do the geometry.
//
// Work files (WorkFolder, core/WorkFiles.h): kParallelSourceFile the source of the next
// parallel, kScratchFile the result of the last one-sided offset.
//
// Settings: parameter-store section 32 (TMillingJobSettings), of which these commands use
//   offset 33  f32   the distance of menus 705 and 711, mm
//   offset 37  byte  705: 1 contours keep the direction their nesting gives them, 0 reversed;
//                    711: 1 shift to the right, 0 to the left
//   offset 38  byte  705: 1 rounded corners, 0 sharp ones
//   offset 39  byte  1 the source contours stay in the layer, 0 they go
// The menus write the section back only when their OK item was carried out.
//
// Every command but a cancelled stepwise offset leaves CalcErrorCode 0: the offset routines
// report their errors themselves.
#pragma once

#include <cstdint>

namespace zevo {

// Code 70: parallels of the active objects at the distance d (the tool's radius offered in
// the distance question; below 0.001 nothing happens), each taken from the one before; after
// each the question 44: Yes appends it to the current layer (drawn in the layer's pen) and
// goes on, No erases it and stops; a parallel that cannot be written whole (message 8) stops
// too, leaving the layer without it. The active objects go back into the current layer.
void RunParallelContours();

// Code 704: the active objects offset to the right by d (asked as for code 70) in steps of
// 0.01 mm, each step taken from the one before, until the steps reach d (the last may pass it
// by less than 0.01); the result is appended to the current layer and the active objects go
// back into it. Esc between two steps (confirmed) appends nothing and leaves CalcErrorCode 1
// for the command loop to report.
void RunStepwiseToolOffset();

// Codes 71, 72, 73 (flags 1, 3, 5 of MakeToolPathFromActiveByTool: 1 ask the radius, 2 the
// contours too, 4 a clearing inside the frame). After an undo snapshot of the current layer
// and the active objects; when a path was added the active objects are emptied, the layer
// recounted and the view redrawn.
void RunToolPathByTool(uint8_t flags);

// Code 74 (flags of OffsetActiveToLayerByTool: 1 ask the radius): as RunToolPathByTool with
// the radius-corrected contour of the active objects.
void RunOffsetToLayerByTool(uint8_t flags);

// Code 705: only for closed active contours (else warning 1395). A menu at the pointer of
// the distance, the direction, the corners and whether the sources stay; its OK item offsets
// the oriented contours into the current layer (a distance below 0.0005: warning 2788 and the
// menu stays). Ends after OK or when cancelled.
void RunToolOffsetMenu();

// Code 711: when every active contour is closed a question first (No ends). A menu at the
// pointer of the distance, the side and whether the sources stay; its OK item shifts the
// active objects into the current layer (ShiftActiveIntoLayer, + the distance to the right,
// - to the left) and puts them back or erases them (they are put back when the shift could
// not be written). Ends after OK or when cancelled.
void RunParallelShiftMenu();

// The one-sided parallel of the active objects at distance (positive: to the right of each
// path's direction) appended to the current layer, drawn in the layer's pen. The active
// objects are not changed. False when the append fell short (message 8 shown; the layer
// is as it was).
bool ShiftActiveIntoLayer(float distance);

// Code 707: a menu of the depth offset of the active objects with the corner angle pi / 5
// or pi (pen-up moves turned into contour starts first), and the editing of their Z
// profile; then the default command mode.
void RunLinearGradient3DMenu();

}  // namespace zevo
