// Commands of the selection menu that also have codes of their own.
#pragma once

namespace zevo {

// 410: an undo snapshot of the current layer and the active objects, then the active
// objects go back into the current layer.
void ReleaseAllActiveObjects();
// 412: a click takes the nearest contour of any layer into the active objects.
void PickObjectInLayer();
// 413: the information panel of the active objects, after the selection for editing
// succeeded.
void ShowActiveObjectsInfo();

}  // namespace zevo
