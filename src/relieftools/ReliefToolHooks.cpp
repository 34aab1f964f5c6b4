#include "relieftools/ReliefToolHooks.h"

#include "relieftools/ContourReliefTool.h"
#include "relieftools/LevelBandTool.h"
#include "relieftools/PathReliefTool.h"
#include "relieftools/ProfileSweepTool.h"

namespace zevo {

void RegisterReliefToolHooks() {
    RegisterContourReliefHooks();
    RegisterPathReliefCommand();
    RegisterProfileSweepHooks();
    RegisterLevelBandHooks();
}

}  // namespace zevo
