#include "reliefpatterns/ReliefPatternHooks.h"

#include "reliefpatterns/BallSurfaceTool.h"
#include "reliefpatterns/CordTool.h"
#include "reliefpatterns/HammerBlowsTool.h"
#include "reliefpatterns/SpiralTool.h"
#include "reliefpatterns/WeaveStrandTool.h"

namespace zevo {

// Each pattern or surface tool registers its run and recompute entries here.
void RegisterReliefPatternHooks() {
    RegisterSpiralHooks();
    RegisterHammerBlowsHooks();
    RegisterCordHooks();
    RegisterWeaveStrandHooks();
    RegisterBallSurfaceHooks();
}

}  // namespace zevo
