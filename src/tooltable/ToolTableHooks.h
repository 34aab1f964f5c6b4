// The hooks of lower folders that the tool table fills.
#pragma once

namespace zevo {

// The tool field of the parameter forms opens the tool table dialog; the forms draw a
// tool's profile.
void RegisterToolTableHooks();

}  // namespace zevo
