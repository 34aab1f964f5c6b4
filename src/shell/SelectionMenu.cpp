#include "shell/SelectionMenu.h"

#include "core/ActiveObjectInfo.h"
#include "core/ActiveObjects.h"
#include "core/MainWindow.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "shell/ShellState.h"
#include "ui/CursorTracking.h"

namespace zevo {

void ReleaseAllActiveObjects() {
    TakeUndoSnapshot(kUndoCurrentLayer | kUndoActiveObjects);
    PutActiveObjectsBack();
}

void PickObjectInLayer() {
    constexpr uint8_t kPickFlags = 7;  // by segment, drawn, removed from the layer
    if (ActiveBufferInUse == 0) CreateEmptyFile(WorkFolder + kActiveObjectsFileName);
    MouseButtons = 0;
    do {
        TrackCursorWithReadoutOrWait();
    } while (MouseButtons == 0);
    PickNearestLayerObject(kPickFlags);
}

void ShowActiveObjectsInfo() {
    if (SelectForEditChecked()) ShowActiveObjectInfo();
}

}  // namespace zevo
