// Handles of the active objects: small XOR squares at the corners and edge midpoints of
// the 2D bounds (the frame) of "VekAR1.TMP", shown while the command wait runs. Dragging a
// corner or edge handle stretches the objects about the opposite corner or edge; dragging
// the centre or anything else inside the frame moves them. The same handles with Tab or
// Space for the transform panel (editing/TransformPanel.h) form RunTransformPanelLoop.
//
// ObjectHandles: elements 0 ... 8 are the handles in the numbering of the reference points
// (element n - 1 is handle n: 1 top-left ... 5 centre ... 9 bottom-right), element 9 the
// frame on the screen. The handles count as shown while element 9 is visible. The centre
// handle is never drawn but is hit; handles of points outside the view lie off screen.
// With ShowObjectHandles (core/GeneralSettings.h) 0 nothing is drawn or dragged, but a
// click inside the frame is still reported as taken.
//
// The command wait: HandlesPending := 1 at its start; OpenTransformPanel while it is set;
// CloseTransformPanel before a key command and OpenTransformPanel after it; a left click
// in the graphics area first goes to HandleTransformPanelClick; the screen reset calls
// RedrawTransformPanel.
//
// Effects of a drag: "VekAR1.TMP" (every record through editing/RecordTransforms.h, so
// arcs, circles and rectangles change with their points and pen and tool records stay),
// the undo store (part 2), the view.
#pragma once

#include <cstdint>

#include "core/ScreenLayout.h"

namespace zevo {

inline constexpr int kObjectHandleCount = 10;
inline constexpr int kHandleFrame = 9;
using TObjectHandles = TScreenRect[kObjectHandleCount];

extern TObjectHandles ObjectHandles;
// The frame the command wait's handles were drawn with.
extern TWorldRect HandlesFrame;

// The frame on the screen: edges inside the view converted as WorldToScreen does, edges
// outside clamped just outside (Xmin, Ymin, Ymax above/below: one pixel beyond) or onto
// (Xmax, Ymax) the graphics area.
TScreenRect FrameToScreenRect(const TWorldRect& frame);
// Lays out the nine handles and the frame (all visible) and, when ShowObjectHandles is
// set, fills the eight outer handles in XOR with XorColour.
void ComputeObjectHandles(TObjectHandles& handles, const TWorldRect& frame);

// With active objects: frame := their 2D bounds, the handles drawn, HandlesPending := 0.
// Otherwise every element hidden and nothing drawn.
void OpenTransformPanel(TObjectHandles& handles, TWorldRect& frame);
// When the handles are shown: drawn once more from frame (which must be the frame they
// were drawn with) so that they disappear, and every element hidden.
void CloseTransformPanel(TObjectHandles& handles, const TWorldRect& frame);
// The command wait's versions, on ObjectHandles and HandlesFrame.
void OpenTransformPanel();
void CloseTransformPanel();
// Screen reset: the visible outer handles filled once more in the drawing mode in force
// and every element hidden (the caller redraws the screen).
void RedrawTransformPanel();
// True when the left button is down, Shift is up, the handles are shown and the cursor
// lies in one of elements 0 ... 9 (in that order, edges included); with ShowObjectHandles
// set the drag of that element then runs and frame and handles describe the new place.
// A frame narrower or lower than 0.0001 mm is only moved.
bool HandleTransformPanelClick(TObjectHandles& handles, TWorldRect& frame, bool takeUndo);
// The command wait's version, with an undo snapshot.
bool HandleTransformPanelClick();
// The positioning loop: handles of their own around the active objects, Tab or Space opens
// the transform panel (no duplication), clicks drag; ends on the right button.
void RunTransformPanelLoop();

void ResetObjectHandles();

}  // namespace zevo
