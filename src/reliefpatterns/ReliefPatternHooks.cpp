#include "reliefpatterns/ReliefPatternHooks.h"

#include "reliefpatterns/CordTool.h"
#include "reliefpatterns/HammerBlowsTool.h"
#include "reliefpatterns/SpiralTool.h"

namespace zevo {

// Each pattern or surface tool registers its run and recompute entries here.
void RegisterReliefPatternHooks() {
    RegisterSpiralHooks();
    RegisterHammerBlowsHooks();
    RegisterCordHooks();
}

}  // namespace zevo
