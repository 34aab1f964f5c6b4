#include "reliefpatterns/ReliefPatternHooks.h"

#include "reliefpatterns/ChainTool.h"
#include "reliefpatterns/CrestCurveSurfaceTool.h"
#include "reliefpatterns/DirectionalSurfaceTool.h"
#include "reliefpatterns/SplineSurfaceTool.h"
#include "reliefpatterns/WeaveTool.h"

namespace zevo {

// Each pattern or surface tool registers its run and recompute entries here.
void RegisterReliefPatternHooks() {
    RegisterWeaveHooks();
    RegisterChainHooks();
    RegisterCrestCurveSurfaceHooks();
    RegisterSplineSurfaceHooks();
    RegisterDirectionalSurfaceHooks();
}

}  // namespace zevo
