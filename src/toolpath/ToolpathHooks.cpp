#include "toolpath/ToolpathHooks.h"

#include "core/DoublePaths.h"
#include "drawing/ConstructionFrame.h"
#include "toolpath/DoublePathsView.h"
#include "toolpath/FreehandLine.h"

namespace zevo {

void RegisterToolpathHooks() {
    FreehandLineHook = FreehandLine;
    ShowDoublePathsResultHook = ShowDoublePathsResult;
}

}  // namespace zevo
