#include "relieftools/ReliefToolHooks.h"

#include "relieftools/ContourReliefTool.h"
#include "relieftools/GuideCurveSurfaceTool.h"
#include "relieftools/LevelBandTool.h"
#include "relieftools/MirrorSurfaceTool.h"
#include "relieftools/ObliquePlaneTool.h"
#include "relieftools/PathReliefTool.h"
#include "relieftools/ProfileSweepTool.h"
#include "relieftools/ReliefInsertTool.h"
#include "relieftools/SculptingTool.h"

namespace zevo {

void RegisterReliefToolHooks() {
    RegisterContourReliefHooks();
    RegisterPathReliefCommand();
    RegisterSculptingTool();
    RegisterMirrorSurfaceTool();
    RegisterProfileSweepHooks();
    RegisterLevelBandHooks();
    RegisterReliefInsertHooks();
    RegisterObliquePlaneHooks();
    RegisterGuideCurveSurfaceHooks();
}

}  // namespace zevo
