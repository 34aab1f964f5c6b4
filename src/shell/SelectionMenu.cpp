#include "shell/SelectionMenu.h"

#include "ui/ActiveObjectInfo.h"
#include "core/ActiveObjects.h"
#include "core/MainWindow.h"
#include "core/UndoStore.h"
#include "ui/ObjectSelection.h"

namespace zevo {

void ReleaseAllActiveObjects() {
    TakeUndoSnapshot(kUndoCurrentLayer | kUndoActiveObjects);
    PutActiveObjectsBack();
}

void PickObjectInLayer() {
    MouseButtons = 0;  // the click that chose the command is not the pick
    PickInAnyLayerAtNextClick();
}

void ShowActiveObjectsInfo() {
    if (SelectForEditChecked()) ShowActiveObjectInfo();
}

}  // namespace zevo
