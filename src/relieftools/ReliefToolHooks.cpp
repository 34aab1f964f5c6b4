#include "relieftools/ReliefToolHooks.h"

#include "relieftools/ContourReliefTool.h"
#include "relieftools/MirrorSurfaceTool.h"
#include "relieftools/PathReliefTool.h"
#include "relieftools/SculptingTool.h"

namespace zevo {

void RegisterReliefToolHooks() {
    RegisterContourReliefHooks();
    RegisterPathReliefCommand();
    RegisterSculptingTool();
    RegisterMirrorSurfaceTool();
}

}  // namespace zevo
