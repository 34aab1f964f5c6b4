#include "relief/ReliefHooks.h"

#include "relief/NewRelief.h"
#include "relief/Relief3DViews.h"
#include "relief/ReliefRenderDialog.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefDisplaySettings.h"
#include "relief/ReliefLoadSave.h"
#include "relief/ReliefShading.h"
#include "ui/RedrawModes.h"

namespace zevo {

void RegisterReliefHooks() {
    RegisterReliefCommand(kNewReliefCommand, &RunNewReliefCommand);
    RegisterReliefCommand(kLoadReliefCommand, &ChooseAndLoadRelief);
    RegisterReliefCommand(kSaveReliefCommand, [] { ChooseAndSaveRelief(); });
    RegisterReliefCommand(kReliefDisplaySettingsCommand, &EditReliefDisplaySettings);
    RegisterReliefCommand(kIsoLinesCommand, &DrawReliefIsoLines);
    RegisterReliefCommand(kReliefViewAnglesCommand, &AdjustReliefViewAngles);
    RegisterReliefCommand(kRenderDialogCommand, &RunReliefProjectionView);
    DrawCurrentReliefHook = DrawCurrentRelief;
    DrawReliefFileShadedHook = DrawReliefFileShaded;
    DrawReliefSlopeShadedHook = DrawReliefSlopeShaded;
}

}  // namespace zevo
