#include "reliefpatterns/ReliefPatternHooks.h"

#include "reliefpatterns/SandTextureTool.h"

namespace zevo {

// Each pattern or surface tool registers its run and recompute entries here.
void RegisterReliefPatternHooks() {
    RegisterSandTextureHooks();
}

}  // namespace zevo
