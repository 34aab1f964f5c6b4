// Reversing the direction of every contour of the active objects (edit code 55 and the
// selection menu's "BAHNDREH" item).
#pragma once

namespace zevo {

// Asks about tool records, 3D points and contour marks of kActiveObjectsFile first; declined:
// nothing changes and no undo snapshot is taken. Otherwise an undo snapshot of the
// current layer and the active objects, every contour of the buffer reversed in place and
// drawn in colour 12, and the view refreshed when bit 0x20 of DisplayFlags is set.
void ReverseActiveContours();

}  // namespace zevo
