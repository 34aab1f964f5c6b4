#include "reliefmill/ReliefMillHooks.h"

#include "projection/ProjectionSupport.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefLimits.h"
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
#include "reliefmodel/ReliefToolServices.h"

namespace zevo {

namespace {

constexpr int16_t kReliefZAbsoluteCommand = 1758;
constexpr int16_t kTwoPointDistanceCommand = 1776;
constexpr int16_t kReliefBorderPictureCommand = 1786;

}  // namespace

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
    // Commands of the relief workspace whose routines serve other workspaces too.
    RegisterReliefCommand(kReliefZAbsoluteCommand, &ChooseReliefZAbsolute);
    RegisterReliefCommand(kTwoPointDistanceCommand, [] { PickTwoPointDistance(); });
    RegisterReliefCommand(kReliefBorderPictureCommand, [] { RunReliefBorderPicture(); });
}

}  // namespace zevo
