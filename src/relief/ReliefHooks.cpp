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

namespace {

constexpr int16_t kRedrawEditOverlaysCommand = 1716;
constexpr int16_t kSaveBackgroundReliefCommand = 1771;

}  // namespace

void RegisterReliefHooks() {
    RegisterReliefCommand(kRedrawEditOverlaysCommand, &RedrawEditOverlays);
    RegisterReliefCommand(kSaveBackgroundReliefCommand, [] { SaveBackgroundRelief(); });
    RegisterReliefCommand(kNewReliefCommand, &RunNewReliefCommand);
    RegisterReliefCommand(kLoadReliefCommand, &ChooseAndLoadRelief);
    RegisterReliefCommand(kSaveReliefCommand, [] { ChooseAndSaveRelief(); });
    RegisterReliefCommand(kReliefDisplaySettingsCommand, &EditReliefDisplaySettings);
    RegisterReliefCommand(kHeightSectionCommand, &DrawHeightSection);
    RegisterReliefCommand(kReliefCellEditCommand, &RunReliefCellEditMenu);
    RegisterReliefCommand(kReliefRampCommand, &RunTwoPointReliefEdit);
    RegisterReliefCommand(kReliefSmoothingCommand, &RunReliefSmoothing);
    RegisterReliefCommand(kReliefFillCommand, &RunReliefFillMenu);
    RegisterReliefCommand(kIsoLinesCommand, &DrawReliefIsoLines);
    RegisterReliefCommand(kReliefViewAnglesCommand, &AdjustReliefViewAngles);
    RegisterReliefCommand(kRenderDialogCommand, &RunReliefProjectionView);
    RegisterReliefCommand(kReliefLevelCommand, &RunReliefLevelMenu);
    RegisterReliefCommand(kReliefMirrorRotateCommand, &RunReliefMirrorRotateMenu);
    RegisterReliefCommand(kReliefDifferenceCommand, &RunReliefDifference);
    RegisterReliefCommand(kReliefFilterCommand, &RunReliefFilterDialog);
    RegisterReliefCommand(kReliefLimitsCommand, [] { RunReliefLimits(false); });
    RegisterReliefCommand(kReliefRangeCommand, &RunReliefRangeDialog);
    RegisterReliefCommand(kReliefExtractionCommand, &RunReliefExtraction);
    RegisterReliefCommand(kCutReliefToObjectsCommand, &CutReliefToActiveObjects);
    RegisterReliefCommand(kReliefDisplayMenuCommand, [] {
        if (EditReliefDisplay()) RedrawView("", kReliefRedrawMode);
    });
    RegisterReliefCommand(kBridgeReliefBoxCommand, &BridgeReliefBox);
    RegisterReliefCommand(kReliefZLimitsCommand, &EditReliefLimits);
    RegisterReliefCommand(kReliefVolumeCommand, &ShowReliefVolume);
    RegisterReliefCommand(kRoundReliefBoxCommand, &RoundReliefBoxWithTool);
    DrawCurrentReliefHook = DrawCurrentRelief;
    DrawReliefCornerMarksHook = DrawReliefShadow;
    DrawReliefFileShadedHook = DrawReliefFileShaded;
    DrawReliefSlopeShadedHook = DrawReliefSlopeShaded;
}

}  // namespace zevo
