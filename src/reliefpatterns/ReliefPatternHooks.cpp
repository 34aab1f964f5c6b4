#include "reliefpatterns/ReliefPatternHooks.h"

namespace zevo {

// Each pattern or surface tool registers its run and recompute entries here.
void RegisterReliefPatternHooks() {}

}  // namespace zevo
