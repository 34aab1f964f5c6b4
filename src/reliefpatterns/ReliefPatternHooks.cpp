#include "reliefpatterns/ReliefPatternHooks.h"

#include "reliefpatterns/EllipseReliefTool.h"
#include "reliefpatterns/PatternFillTool.h"
#include "reliefpatterns/SandTextureTool.h"
#include "reliefpatterns/BrickWallTool.h"
#include "reliefpatterns/ContourCylinderTool.h"
#include "reliefpatterns/GradientReliefTool.h"
#include "reliefpatterns/LineGradientTool.h"

namespace zevo {

// Each pattern or surface tool registers its run and recompute entries here.
void RegisterReliefPatternHooks() {
    RegisterEllipseReliefHooks();
    RegisterPatternFillHooks();
    RegisterSandTextureHooks();
    RegisterGradientReliefHooks();
    RegisterContourCylinderHooks();
    RegisterBrickWallHooks();
    RegisterLineGradientHooks();
}

}  // namespace zevo
