/*
 * Collects the path layer files in use into one active-object file and passes that file to the
 * export chosen by the output mode. Both conditions are tested before the screen is touched, so a
 * refusal returns with nothing to restore. After that there is no early return: whichever export
 * branch is taken, control reaches the block that puts the screen state back.
 */
#include "reliefmill/ReliefPathOutput.h"

#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "exchange/ImportExportDispatcher.h"
#include "text/WorkspaceMenus.h"
#include "toolpath/LayerWorkFiles.h"
#include "ui/RedrawModes.h"

namespace zevo {

namespace {

constexpr int kPathLayerKind = 2;
constexpr uint8_t kOutputModeHandOver = 2;
constexpr uint16_t kHandOverCode = 3113;
constexpr uint8_t kReliefRedraw = 7;
constexpr uint8_t kMenuBarAfterOutput = 5;

}  // namespace

bool OutputReliefPaths() {
    if (!AnyLayerFileUsed(kPathLayerKind)) {
        ShowErrorMessage(kMsgNoPathLayers);
        return false;
    }
    if (!IsProjectionType(kPLayersByReliefMachining)) {
        ShowErrorMessage(kMsgPathLayersFromProjection);
        return false;
    }
    // The export may lay the screen out anew: what it may change is put back afterwards.
    const TScreenRect graphicArea = GraphicArea;
    const TScreenRect layerColumn = LayerColumnRect;
    ResetGraphicAreaLayoutHook();
    SetSideMenuFlagHook(0);
    const int16_t menuBlock = CurrentMenuBlockHook();

    const std::string target = WorkFilePath(kActiveObjectsFile);
    CollectLayerWorkFiles(target, kCollectPathFiles);
    // Stays false for an output mode above 2: the files are still collected and the screen
    // restored, but no export runs.
    bool started = false;
    const uint8_t mode = GetOutputMode();
    if (mode < kOutputModeHandOver) {
        ShowQuickExportMenu(target);
        started = true;
    } else if (mode == kOutputModeHandOver) {
        // CommandCode is shared program state, set before the call and not restored here.
        CommandCode = kHandOverCode;
        RunImportExportCommand(target, false);
        started = true;
    }

    GraphicArea = graphicArea;
    LayerColumnRect = layerColumn;
    SetSideMenuFlagHook(1);
    SetMenuBarFlagsHook(kMenuBarAfterOutput);
    RedrawView("", kReliefRedraw);
    SelectMenuBlockHook(menuBlock);
    return started;
}

}  // namespace zevo
