#include "relieftools/ReliefToolHooks.h"

#include "relieftools/ContourReliefTool.h"
#include "relieftools/PathReliefTool.h"
#include "relieftools/ReliefInsertTool.h"

namespace zevo {

void RegisterReliefToolHooks() {
    RegisterContourReliefHooks();
    RegisterPathReliefCommand();
    RegisterReliefInsertHooks();
}

}  // namespace zevo
