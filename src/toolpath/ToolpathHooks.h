// The hooks of lower folders that the toolpath engine fills.
#pragma once

namespace zevo {

// Freehand lines of the construction frame; the report of doubled paths.
void RegisterToolpathHooks();

}  // namespace zevo
