#include "toolpath/ToolpathHooks.h"

#include "core/DoublePaths.h"
#include "drawing/ConstructionFrame.h"
#include "drawing/ContourSplitting.h"
#include "drawing/StretchEnds.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/DoublePathsView.h"
#include "toolpath/FreehandLine.h"

namespace zevo {

void RegisterToolpathHooks() {
    FreehandLineHook = FreehandLine;
    ShowDoublePathsResultHook = ShowDoublePathsResult;
    OrientContoursByNestingHook = OrientContoursByNesting;
    ReverseAllContoursHook = ReverseAllContours;
}

}  // namespace zevo
