#include "toolpath/ToolpathHooks.h"

#include "drawing/ConstructionFrame.h"
#include "toolpath/FreehandLine.h"
#include "toolpath/ToolTableDialog.h"
#include "ui/ParamForms.h"

namespace zevo {

void RegisterToolpathHooks() {
    ChooseToolHook = EditCurrentToolCallback;
    FreehandLineHook = FreehandLine;
}

}  // namespace zevo
