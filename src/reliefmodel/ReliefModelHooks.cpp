#include "reliefmodel/ReliefModelHooks.h"

#include "reliefmodel/ContourReliefTool.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/TextObjectsToPaths.h"
#include "ui/CurrentLayer.h"

namespace zevo {

void RegisterReliefModelHooks() {
    ResetPropertyFileHook = ResetPropertyFile;
    RegisterTextObjectsToPathsHooks();
    RegisterReliefFunctionListHooks();
    RegisterContourReliefHooks();
}

}  // namespace zevo
