#include "reliefpatterns/ReliefPatternHooks.h"

#include "reliefpatterns/BrickWallTool.h"
#include "reliefpatterns/ContourCylinderTool.h"
#include "reliefpatterns/GradientReliefTool.h"
#include "reliefpatterns/LineGradientTool.h"

namespace zevo {

// Each pattern or surface tool registers its run and recompute entries here.
void RegisterReliefPatternHooks() {
    RegisterGradientReliefHooks();
    RegisterContourCylinderHooks();
    RegisterBrickWallHooks();
    RegisterLineGradientHooks();
}

}  // namespace zevo
