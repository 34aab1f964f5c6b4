#include "reliefmodel/ReliefModelHooks.h"

#include "reliefmodel/PropertyStore.h"
#include "ui/CurrentLayer.h"

namespace zevo {

void RegisterReliefModelHooks() { ResetPropertyFileHook = ResetPropertyFile; }

}  // namespace zevo
