/*
 * Assigns six routines to hook variables, so that code which must not depend on the editing folder
 * can call them through the hooks; registration has to run before a hook's first use.
 */
#include "editing/EditingHooks.h"

#include "editing/ClearingServices.h"
#include "editing/ContourMerge.h"
#include "editing/ContourOrder.h"
#include "editing/ObjectHandles.h"
#include "machining/MillingPaths.h"
#include "machining/SpecialCutting.h"
#include "reliefmodel/ReliefListEditor.h"
#include "reliefmodel/ReliefListOrderDialog.h"

namespace zevo {

void RegisterEditingHooks() {
    MergeContourFilesHook = MergeContourFiles;
    SortLayerPathsForClearingHook = SortLayerPathsForClearing;
    OffsetActiveContoursTwiceHook = OffsetActiveContoursTwice;
    CollectMillingPathStartsHook = CollectMillingPathStarts;
    ShowContourOrderHook = ShowContourOrder;
    ReliefTransformPanelLoopHook = RunTransformPanelLoop;
}

}  // namespace zevo
