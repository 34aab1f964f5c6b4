// The probing folder's routines in the hooks of the machine-control window (called by
// RegisterAllHooks).
#pragma once

namespace zevo {

void RegisterProbingHooks();

}  // namespace zevo
