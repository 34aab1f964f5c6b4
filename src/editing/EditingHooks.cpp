#include "editing/EditingHooks.h"

#include "editing/ClearingServices.h"
#include "editing/ContourMerge.h"
#include "machining/MillingPaths.h"
#include "machining/SpecialCutting.h"

namespace zevo {

void RegisterEditingHooks() {
    MergeContourFilesHook = MergeContourFiles;
    SortLayerPathsForClearingHook = SortLayerPathsForClearing;
    OffsetActiveContoursTwiceHook = OffsetActiveContoursTwice;
    CollectMillingPathStartsHook = CollectMillingPathStarts;
}

}  // namespace zevo
