// The hooks that the machining operations fill: the edit dispatcher's radius-corrected
// milling (drawing/PendingCommands.h) and the toolpath routines the milling worker calls
// through its cells (machining/RadiusCorrectedPath.h) where they are built.
#pragma once

namespace zevo {

void RegisterMachiningHooks();

}  // namespace zevo
