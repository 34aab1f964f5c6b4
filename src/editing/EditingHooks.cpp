#include "editing/EditingHooks.h"

#include "editing/ClearingServices.h"
#include "editing/ContourMerge.h"
#include "editing/ContourOrder.h"
#include "machining/MillingPaths.h"
#include "machining/SpecialCutting.h"
#include "reliefmodel/ReliefListOrderDialog.h"

namespace zevo {

void RegisterEditingHooks() {
    MergeContourFilesHook = MergeContourFiles;
    SortLayerPathsForClearingHook = SortLayerPathsForClearing;
    OffsetActiveContoursTwiceHook = OffsetActiveContoursTwice;
    CollectMillingPathStartsHook = CollectMillingPathStarts;
    ShowContourOrderHook = ShowContourOrder;
}

}  // namespace zevo
