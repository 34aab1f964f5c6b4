#include "relieftools/ReliefToolHooks.h"

#include "relieftools/ContourReliefTool.h"
#include "relieftools/PathReliefTool.h"

namespace zevo {

void RegisterReliefToolHooks() {
    RegisterContourReliefHooks();
    RegisterPathReliefCommand();
}

}  // namespace zevo
