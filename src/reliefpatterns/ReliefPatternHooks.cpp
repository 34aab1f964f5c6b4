#include "reliefpatterns/ReliefPatternHooks.h"

#include "reliefpatterns/Effect3DTool.h"
#include "reliefpatterns/GridPatternTool.h"

namespace zevo {

// Each pattern or surface tool registers its run and recompute entries here.
void RegisterReliefPatternHooks() {
    RegisterGridPatternHooks();
    RegisterEffect3DHooks();
}

}  // namespace zevo
