#include "editing/EditingHooks.h"

#include "editing/ContourMerge.h"
#include "machining/SpecialCutting.h"

namespace zevo {

void RegisterEditingHooks() {
    MergeContourFilesHook = MergeContourFiles;
}

}  // namespace zevo
