// Aligning the active objects with another object: the centre of the x/y extents of the
// active objects is moved onto the centre of a picked reference contour, in x and y, in
// x only or in y only. The reference contour stays in its layer.
#pragma once

namespace zevo {

// Command 703. A point is picked (anything but the left button ends the command); the
// reference is the contour of the current layer nearest the point by segment, with
// Control held the nearest contour of any layer (the current layer stays current). A menu
// chooses the axes; cancelled, nothing moves. Undo snapshot of the active objects first;
// afterwards the active objects are drawn in colour 12 and ActiveBufferInUse is 1.
void AlignActiveObjectsToObject();

}  // namespace zevo
