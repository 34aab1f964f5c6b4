// The relief model's routines in the hooks of the ui (called by RegisterAllHooks).
#pragma once

namespace zevo {

void RegisterReliefModelHooks();

}  // namespace zevo
