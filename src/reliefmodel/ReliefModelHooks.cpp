/*
 * Connects the relief model's routines to the hooks through which the ui reaches them; some are
 * assigned here directly, the others by the registration function of the module that owns them.
 */
#include "reliefmodel/ReliefModelHooks.h"

#include "relief/ReliefLimits.h"
#include "relief/ReliefPicking.h"
#include "relief/ReliefView.h"
#include "reliefmodel/ProfileBoundary.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ProfileStamping.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefListEditor.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "reliefmodel/StandardProfiles.h"
#include "ui/CurrentLayer.h"

namespace zevo {

void RegisterReliefModelHooks() {
    RunPolylineEditorHook = RunPolylineEditor;
    ResetPropertyFileHook = ResetPropertyFile;
    RegisterReliefFunctionListHooks();
    RegisterReliefListEditorCommands();
    RegisterReliefToolServiceHooks();
    DrawReliefCellSpan = DrawReliefCellSpanLine;
    EnterValueOrPickZHook = EnterValueOrPickZ;
    RegisterStandardProfileHooks();
    // The hook gets the tool pick, which takes no arguments, and not PickReliefObjects, which
    // needs a kind.
    PickReliefObjectsHook = PickReliefToolObjects;
}

}  // namespace zevo
