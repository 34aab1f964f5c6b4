// The hooks of lower folders that the tools and toolpath engine fills.
#pragma once

namespace zevo {

// The tool field of the parameter forms opens the tool table dialog.
void RegisterToolpathHooks();

}  // namespace zevo
