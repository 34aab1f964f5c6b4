#include "drawing/PendingRoutines.h"

#include "core/ProgramState.h"

namespace zevo {

void RedrawTransformPanel() {}

void OpenTransformPanel() {
    TransformPanelPending = 0;
}

void CloseTransformPanel() {}

bool HandleTransformPanelClick() {
    return false;
}

void ApplyTransformPanel() {}

}  // namespace zevo
