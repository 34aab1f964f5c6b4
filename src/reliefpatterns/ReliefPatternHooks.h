// The hooks and relief commands of the pattern and surface tools.
#pragma once

namespace zevo {

void RegisterReliefPatternHooks();

}  // namespace zevo
