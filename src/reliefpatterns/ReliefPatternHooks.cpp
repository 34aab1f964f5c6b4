#include "reliefpatterns/ReliefPatternHooks.h"

#include "reliefpatterns/EllipseReliefTool.h"
#include "reliefpatterns/PatternFillTool.h"
#include "reliefpatterns/SandTextureTool.h"

namespace zevo {

// Each pattern or surface tool registers its run and recompute entries here.
void RegisterReliefPatternHooks() {
    RegisterEllipseReliefHooks();
    RegisterPatternFillHooks();
    RegisterSandTextureHooks();
}

}  // namespace zevo
