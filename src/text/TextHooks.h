// The text folder's routines in the hooks of core and ui (called by RegisterAllHooks).
#pragma once

namespace zevo {

void RegisterTextHooks();

}  // namespace zevo
