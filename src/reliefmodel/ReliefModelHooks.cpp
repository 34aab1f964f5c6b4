#include "reliefmodel/ReliefModelHooks.h"

#include "relief/ReliefView.h"
#include "reliefmodel/ProfileStamping.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolServices.h"
#include "ui/CurrentLayer.h"

namespace zevo {

void RegisterReliefModelHooks() {
    ResetPropertyFileHook = ResetPropertyFile;
    RegisterReliefFunctionListHooks();
    RegisterReliefToolServiceHooks();
    DrawReliefCellSpan = DrawReliefCellSpanLine;
}

}  // namespace zevo
