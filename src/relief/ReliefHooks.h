// The hooks and relief command entries that the relief core fills.
#pragma once

namespace zevo {

void RegisterReliefHooks();

}  // namespace zevo
