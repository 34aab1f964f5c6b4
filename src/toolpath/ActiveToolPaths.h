// Tool paths from the active objects (kActiveObjectsFile): radius-corrected contours, a
// clearing inside a frame, an offset that reaches into sharp inner corners after a
// question, an offset after orientation by nesting, and an offset whose points carry
// their depth. The results go into the current layer (or replace the active objects).
//
// Each routine reads the special cutting parameters (section 7) fresh and reports a
// pending CalcErrorCode through ReportCalcError before it returns:
//   100  nothing left after thinning, or no data for the linking
//   101  too many contours for the linking
//   103  the pieces of an offset would not close after the retries
//   2 ... 14  the offset engine; 1001 ... 1100  a file of the linking failed
// A failed offset, ring or linking step makes the routine answer false; it never
// answers true after one. A write into the layer that falls short shows error message 8,
// cuts the layer back to its former size and answers false.
//
// Work files (WorkFolder, core/WorkFiles.h): kThinnedContoursFile thinned contours,
// kScratchFile the result of the corner and layer offsets, kOrientedContoursFile oriented
// contours and depth points, kPathBuildFile the path before it goes into the layer; the
// offset engine's files.
#pragma once

#include <cstdint>

namespace zevo {

// Flags of MakeToolPathFromActive and the ByTool routines.
inline constexpr uint8_t kToolPathAskRadius = 1;     // ByTool forms: the radius is offered first
inline constexpr uint8_t kToolPathWithContours = 2;  // the active contours go into the layer too
inline constexpr uint8_t kToolPathClearing = 4;      // rings inside the frame instead of one offset

// Bit kToolPathClearing: the rings between the active contours and the frame (the frame
// file when the frame is shown, else the extents of the active objects widened by the
// radius and extended to the plate), a radius apart, linked into one path in the current
// layer (links inside the active contours' boundary, always linked when byte 26 of
// section 7 is set; the chain starts with the last ring). Otherwise the offset of the
// active contours by the radius (right side) into the current layer, with
// kToolPathWithContours the contours themselves before it. True when the path was added.
bool MakeToolPathFromActive(uint8_t flags, float radius);
// MakeToolPathFromActive with the effective radius of the current layer's tool (offered
// in AskOffsetDistance with kToolPathAskRadius). False without kActiveObjectsFile or for a
// radius below 0.001; CalcErrorCode is 0 first.
bool MakeToolPathFromActiveByTool(uint8_t flags);

// The radius-corrected contours of the active objects (right side) appended to the
// current layer: line points with Z 0, contour starts kept, points repeating the one
// before within 0.0001 dropped. True when they were added.
bool OffsetActiveToLayer(float radius);
// OffsetActiveToLayer with the tool's effective radius, as MakeToolPathFromActiveByTool.
bool OffsetActiveToLayerByTool(uint8_t flags);

// The offset by the radius with sharp inner corners (turning more than 36 degrees) kept:
// the path goes into such a corner as far as the tool reaches (the radius short of the
// corner) and back. Shown in colour 13; question 44: Yes appends it to the current layer
// (true), No erases it (false).
bool OffsetActiveWithConfirm(float radius);

// The active contours oriented by their nesting (outer counter-clockwise, holes
// clockwise; all reversed unless keepDirection), offset by the radius to the right
// (rounding angle 20 degrees with sharpCorners, else 160) and appended to the current
// layer, with keepSource after the active contours themselves. False without
// kActiveObjectsFile, for a radius below 0.001 or after an error.
bool OffsetActiveOrientedToLayer(bool keepDirection, bool sharpCorners, bool keepSource, float radius);

// Replaces the active objects by their offset as 3D points (op 12) whose Z is the point's
// distance from its contour relative to the engine distance; a result whose largest Z
// lies between 0 and 1 is scaled to a largest Z of 1. The former active objects go back
// into the current layer. Nothing without kActiveObjectsFile or below a distance of 0.001.
void OffsetActiveWithDepth(uint8_t side, float maxAngle, float distance);
// Asks the distance (starting at 1) and runs OffsetActiveWithDepth with side 1.
void AskAndOffsetActiveWithDepth(float maxAngle);

}  // namespace zevo
