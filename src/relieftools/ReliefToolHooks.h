// The hooks and relief commands of the shape tools.
#pragma once

namespace zevo {

void RegisterReliefToolHooks();

}  // namespace zevo
