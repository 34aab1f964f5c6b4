#include "toolpath/ToolpathHooks.h"

#include "toolpath/ToolTableDialog.h"
#include "ui/ParamForms.h"

namespace zevo {

void RegisterToolpathHooks() { ChooseToolHook = EditCurrentToolCallback; }

}  // namespace zevo
