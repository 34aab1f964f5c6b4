#include "reliefmill/ReliefMillHooks.h"

#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefReduction.h"
#include "relief/ReliefResample.h"
#include "reliefmill/ReliefLayerPicture.h"
#include "reliefmill/ReliefLayoutMenu.h"
#include "reliefmill/ReliefLinePatterns.h"
#include "reliefmill/ReliefMilling.h"
#include "reliefmill/ReliefOutlines.h"
#include "reliefmill/ReliefPasses.h"
#include "reliefmill/ReliefPathOutput.h"
#include "reliefmill/ReliefSingleLayer.h"
#include "reliefmill/RestMaterialInspector.h"

namespace zevo {

void RegisterReliefMillHooks() {
    // The relief commands of relief machining.
    RegisterReliefCommand(kReliefMillingCommand, &RunReliefMilling);
    RegisterReliefCommand(kReliefMillingFirstPassCommand, &RunReliefMillingFirstPass);
    RegisterReliefCommand(kReliefMillingLastPassCommand, &RunReliefMillingLastPass);
    RegisterReliefCommand(kOutputReliefPathsCommand, [] { OutputReliefPaths(); });
    RegisterReliefCommand(kReliefLayoutCommand, &RunReliefLayoutMenu);
    RefineReliefFileHook = RefineReliefFile;
    RegisterReliefCommand(kReliefOutlineCommand, &RunReliefOutlineMenu);
    ReduceReliefFileHook = ReduceReliefFile;
    RegisterReliefCommand(kReliefLayerPictureCommand, &RunReliefLayerPicture);
    RegisterReliefCommand(kReliefSingleLayerCommand, &RunReliefSingleLayer);
    RegisterReliefCommand(kReliefLinePatternsCommand, &RunReliefLinePatterns);
    RegisterReliefCommand(kRestMaterialCommand, &RunRestMaterialInspector);
}

}  // namespace zevo
