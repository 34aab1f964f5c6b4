#include "reliefpatterns/ReliefPatternHooks.h"

#include "reliefpatterns/EllipseReliefTool.h"
#include "reliefpatterns/PatternFillTool.h"
#include "reliefpatterns/PatternLineTool.h"
#include "reliefpatterns/SandTextureTool.h"
#include "reliefpatterns/ShapesAtPointsTool.h"

namespace zevo {

// Each pattern or surface tool registers its run and recompute entries here.
void RegisterReliefPatternHooks() {
    RegisterEllipseReliefHooks();
    RegisterPatternFillHooks();
    RegisterSandTextureHooks();
    RegisterShapesAtPointsHooks();
    RegisterPatternLineHooks();
}

}  // namespace zevo
