/*
 * Connects the hook variables to the relief functions that carry them out, so that code holding
 * only a hook can start a relief command or drawing. The work is one run of plain assignments,
 * with no condition and no dependence between them.
 */
#include "relief/ReliefHooks.h"

#include "core/ReliefWorkFiles.h"
#include "relief/NewRelief.h"
#include "relief/ReliefCellEdit.h"
#include "relief/Relief3DViews.h"
#include "relief/ReliefRenderDialog.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefCommands.h"
#include "relief/ReliefDifference.h"
#include "relief/ReliefFilterMenu.h"
#include "relief/ReliefLimits.h"
#include "relief/ReliefDisplaySettings.h"
#include "relief/ReliefEditCommands.h"
#include "relief/ReliefVolume.h"
#include "relief/ReliefZLimits.h"
#include "relief/ReliefLevelling.h"
#include "relief/ReliefMargins.h"
#include "relief/ReliefLoadSave.h"
#include "relief/ReliefSection.h"
#include "relief/ReliefShading.h"
#include "relief/ReliefSmoothing.h"
#include "relief/ReliefTransforms.h"
#include "relief/ReliefView.h"
#include "ui/RedrawModes.h"

namespace zevo {

// Has to run before a hook is expected to reach its relief function. Running it again just assigns
// the same targets.
void RegisterReliefHooks() {
    RedrawEditOverlaysHook = &RedrawEditOverlays;
    // The lambda gives the hook a form without arguments or result, whatever SaveBackgroundRelief
    // itself hands back.
    SaveBackgroundReliefHook = [] { SaveBackgroundRelief(); };
    RunNewReliefCommandHook = &RunNewReliefCommand;
    ChooseAndLoadReliefHook = &ChooseAndLoadRelief;
    ChooseAndSaveReliefHook = [] { ChooseAndSaveRelief(); };
    EditReliefDisplaySettingsHook = &EditReliefDisplaySettings;
    DrawHeightSectionHook = &DrawHeightSection;
    RunReliefCellEditMenuHook = &RunReliefCellEditMenu;
    RunTwoPointReliefEditHook = &RunTwoPointReliefEdit;
    RunReliefSmoothingHook = &RunReliefSmoothing;
    // This menu, in ReliefLevelling.cpp, levels, tilts and staggers the relief; the gap fills of
    // ReliefGapFill.cpp are not among its choices.
    RunReliefFillMenuHook = &RunReliefFillMenu;
    DrawReliefIsoLinesHook = &DrawReliefIsoLines;
    AdjustReliefViewAnglesHook = &AdjustReliefViewAngles;
    RunReliefProjectionViewHook = &RunReliefProjectionView;
    RunReliefLevelMenuHook = &RunReliefLevelMenu;
    RunReliefMirrorRotateMenuHook = &RunReliefMirrorRotateMenu;
    RunReliefDifferenceHook = &RunReliefDifference;
    RunReliefFilterDialogHook = &RunReliefFilterDialog;
    // The hook has no place for the argument, so the lambda fixes it at false.
    RunReliefLimitsHook = [] { RunReliefLimits(false); };
    RunReliefRangeDialogHook = &RunReliefRangeDialog;
    RunReliefExtractionHook = &RunReliefExtraction;
    CutReliefToActiveObjectsHook = &CutReliefToActiveObjects;
    BridgeReliefBoxHook = &BridgeReliefBox;
    EditReliefLimitsHook = &EditReliefLimits;
    ShowReliefVolumeHook = &ShowReliefVolume;
    RoundReliefBoxWithToolHook = &RoundReliefBoxWithTool;
    DrawCurrentReliefHook = DrawCurrentRelief;
    // The names differ here: the corner marks are drawn by DrawReliefShadow.
    DrawReliefCornerMarksHook = DrawReliefShadow;
    DrawReliefFileShadedHook = DrawReliefFileShaded;
    DrawReliefSlopeShadedHook = DrawReliefSlopeShaded;
}

}  // namespace zevo
