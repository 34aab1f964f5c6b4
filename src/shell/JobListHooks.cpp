#include "shell/JobListHooks.h"

#include "core/VectorFileOps.h"
#include "machining/RadiusCorrectedPath.h"
#include "shell/JobList.h"

namespace zevo {

void RegisterJobListHooks() {
    // While the job list runs, a milling job keeps a copy of the objects it was made from.
    CopyJobFileHook = [](const std::string& source, const std::string& target) {
        if (JobListActive != 0) CopyVectorFile(source, target, kCopyReplace, 0);
    };
}

}  // namespace zevo
