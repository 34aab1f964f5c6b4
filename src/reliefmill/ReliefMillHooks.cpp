#include "reliefmill/ReliefMillHooks.h"

#include "core/VectorFileOps.h"
#include "machining/RadiusCorrectedPath.h"
#include "relief/ReliefCommandEntry.h"
#include "reliefmill/JobList.h"
#include "reliefmill/ReliefMilling.h"
#include "reliefmill/ReliefPathOutput.h"

namespace zevo {

void RegisterReliefMillHooks() {
    // While the job list runs, a milling job keeps a copy of the objects it was made from.
    CopyJobFileHook = [](const std::string& source, const std::string& target) {
        if (JobListActive != 0) CopyVectorFile(source, target, kCopyReplace, 0);
    };
    // The relief commands of relief machining.
    RegisterReliefCommand(kReliefMillingCommand, &RunReliefMilling);
    RegisterReliefCommand(kReliefMillingFirstPassCommand, &RunReliefMillingFirstPass);
    RegisterReliefCommand(kReliefMillingLastPassCommand, &RunReliefMillingLastPass);
    RegisterReliefCommand(kOutputReliefPathsCommand, [] { OutputReliefPaths(); });
}

}  // namespace zevo
