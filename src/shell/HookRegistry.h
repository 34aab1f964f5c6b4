// The wiring of the hooks (core/Hook.h): each folder that owns routines which a lower
// folder calls fills those hooks in its Register...Hooks routine. RegisterAllHooks calls
// them all, in the layer order; the program's start and the test fixture call it once,
// after ResetAllModules.
#pragma once

namespace zevo {

void RegisterAllHooks();

// The shell's routines in the hooks of the lower folders.
void RegisterShellHooks();

}  // namespace zevo
