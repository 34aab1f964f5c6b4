// The selection menu of the right mouse button (code 45) and the commands it shares with
// the dispatcher: 410 puts all active objects back, 412 takes a picked object, 413 shows
// the information panel of the active objects.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

// 45: the menu at the cursor and its choice. True only after the item for selecting from
// the current layer (3, "MarkPos"); every other choice and a cancel give false. The
// default command mode is restored after any choice.
bool RunSelectionMenu();
// 410: an undo snapshot of the current layer and the active objects, then the active
// objects go back into the current layer.
void ReleaseAllActiveObjects();
// 412: a click takes the nearest contour of any layer into the active objects.
void PickObjectInLayer();
// 413: the information panel of the active objects, after the selection for editing
// succeeded.
void ShowActiveObjectsInfo();
// 2 when the file holds no records (or cannot be read); 1 when some record is an op-10
// point with Z at or below -10000 (a pen-up point: the objects are grouped); otherwise 0.
// Read in blocks of 5000 records; the search stops at the first pen-up point.
uint8_t GetGroupState(const std::string& file);

// The menu run of RunSelectionMenu; tests put their choice in.
extern TestSeam<void(TChoiceMenu& menu)> RunSelectionMenuTestSeam;

}  // namespace zevo
