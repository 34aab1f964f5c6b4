/*
 * Connects the relief commands' hooks to the routines of relief machining, so that the code that
 * calls a hook does not name the routine behind it. RegisterReliefMillHooks has to run before a
 * command goes through one of these hooks.
 */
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

void RegisterReliefMillHooks() {
    // The relief commands of relief machining.
    RunReliefMillingHook = &RunReliefMilling;
    RunReliefMillingFirstPassHook = &RunReliefMillingFirstPass;
    RunReliefMillingLastPassHook = &RunReliefMillingLastPass;
    RunReliefLayoutMenuHook = &RunReliefLayoutMenu;
    RefineReliefFileHook = RefineReliefFile;
    RunReliefOutlineMenuHook = &RunReliefOutlineMenu;
    ReduceReliefFileHook = ReduceReliefFile;
    // Commands of the relief workspace whose routines serve other workspaces too.
    ChooseReliefZAbsoluteHook = &ChooseReliefZAbsolute;
    // The lambda gives the hook a call without arguments and drops whatever the routine returns;
    // the same holds for the border picture below.
    PickTwoPointDistanceHook = [] { PickTwoPointDistance(); };
    RunReliefBorderPictureHook = [] { RunReliefBorderPicture(); };
}

}  // namespace zevo
