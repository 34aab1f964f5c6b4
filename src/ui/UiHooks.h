// The ui's routines in the hooks of core (called by RegisterAllHooks).
#pragma once

namespace zevo {

void RegisterUiHooks();

}  // namespace zevo
