#include "drawing/PendingRoutines.h"

#include "core/ProgramState.h"
#include "core/VectorFileOps.h"

namespace zevo {

void FreePointMarkers() {}

bool IsProjectionType(uint8_t) { return false; }

void RedrawTransformPanel() {}

void OpenTransformPanel() {
    TransformPanelPending = 0;
}

void CloseTransformPanel() {}

bool HandleTransformPanelClick() {
    return false;
}

void ApplyTransformPanel() {}

void SnapAndConvertVectorFile(const std::string& source, const std::string& target, uint8_t, float, float, float) {
    CopyVectorFile(source, target, 0, 0);
}

}  // namespace zevo
