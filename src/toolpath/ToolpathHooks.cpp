#include "toolpath/ToolpathHooks.h"

#include "core/DoublePaths.h"
#include "drawing/ConstructionFrame.h"
#include "drawing/WideLines.h"
#include "toolpath/ContourJoining.h"
#include "toolpath/DoublePathsView.h"
#include "toolpath/FreehandLine.h"
#include "toolpath/PolylineOffset.h"
#include "toolpath/VectorOptimisation.h"

namespace zevo {

void RegisterToolpathHooks() {
    FreehandLineHook = FreehandLine;
    ShowDoublePathsResultHook = ShowDoublePathsResult;
    OffsetPolylinesOneSideHook = OffsetPolylinesOneSide;
    OptimiseTravelOrderPreviewHook = OptimiseTravelOrderPreview;
    JoinOpenContoursHook = JoinOpenContours;
}

}  // namespace zevo
