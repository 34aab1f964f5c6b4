#include "shell/ContourClearingWorkspace.h"

#include <string>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/WorkFiles.h"
#include "exchange/ImportExportDispatcher.h"
#include "machining/ClearingPatterns.h"
#include "editing/DrawingArrays.h"
#include "machining/ContourClearingWorkspace.h"
#include "machining/OffsetContourClearing.h"
#include "machining/ProfileDepthPath.h"
#include "machining/SpecialCutting.h"
#include "projection/LayerView3D.h"
#include "reliefformats/PictureCommands.h"
#include "shell/InputLoop.h"
#include "shell/MenuBar.h"
#include "shell/MenuText.h"
#include "shell/SettingsMenu.h"
#include "toolpath/CutDepth.h"
#include "toolpath/LayerWorkFiles.h"
#include "toolpath/WorkLayerList.h"
#include "tooltable/AutoCorrectionForm.h"
#include "tooltable/ToolLibrary.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/ChoiceMenus.h"
#include "ui/CurrentLayer.h"
#include "ui/ErrorReporter.h"
#include "ui/HeightLevels.h"
#include "ui/PositionReadout.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

constexpr uint8_t kWorkspaceViewMode = 3;
constexpr uint16_t kLeaveCode = 9900;

std::string Contours() { return WorkFilePath(kReselectFile); }

// Code 9926: the work layers collected into "VekAR1.TMP" and handed to the output.
void OutputWorkLayers(int16_t menuBlock) {
    if (AnyLayerFileUsed(1)) {
        const std::string target = WorkFilePath(kActiveObjectsFile);
        CollectLayerWorkFiles(target, static_cast<uint16_t>(1 + GetLayer10LastFlag()));
        switch (GetOutputMode()) {
            case 0:
            case 1:
                ShowQuickExportMenu(target);
                SelectMenuBlock(menuBlock);
                break;
            case 2:
                CommandCode = 3113;
                RunImportExportCommand(target, false);
                SelectMenuBlock(menuBlock);
                break;
            default: break;
        }
    } else {
        ShowErrorMessage(kMsgNoObjects);
    }
    CommandCode = 0;
}

bool RunFirstGroup(uint16_t code, TWorldRect& rect, int16_t menuBlock) {
    const std::string contours = Contours();
    switch (code) {
        case 945: EditToolTable(0, 0); return true;
        case 1002: RunWorkFrameMenu(); return true;
        case 1092: RunSettingsMenu(); return true;
        case 1102: RedrawView(contours, kWorkspaceViewMode); return true;
        case 1105: RedrawInRect(contours, PlateRect, kWorkspaceViewMode); return true;
        case 1106: ZoomOutView(contours, kWorkspaceViewMode); return true;
        case 1107: ZoomByRectangle(contours, kWorkspaceViewMode); return true;
        case 1108: RunWorkspaceViewMenu(); return true;
        case 1111: ZoomToExtents(contours, kWorkspaceViewMode); return true;
        case 1114: ChooseZoomFactor(contours, kWorkspaceViewMode, 255); return true;
        case 2010: RunMultiPassFromWorkspace(0, rect); return true;
        case 3123:
            if (AnyLayerFileUsed(1)) TransferLayerWorkFiles(1);
            return true;
        case 7926: SwitchWorkspaceLayer(rect); return true;
        case 9926: OutputWorkLayers(menuBlock); return true;
        default: return false;
    }
}

void RunSecondGroup(uint16_t code, TWorldRect& rect) {
    switch (code) {
        case 944: EditToolTable(0, 0); return;
        case 1201: Show3DLayerView(0); return;
        case 1202: Show3DLayerView(1); return;
        case 2004: EditAutoCorrectionParams(0, 1); return;
        case 2005: ShowLayerList(); return;
        case 2006: ApplyCutDepthsToLayers(true); return;
        case 2011: RunContourClearingFromWorkspace(); return;
        case 2012: DeleteWorkspaceResults(); return;
        case 2013: RunProfileDepthPath(); return;
        case 2020: MakeDrawingArray(0, 1); return;
        case 2021: MakeDrawingArray(1, 1); return;
        case 2022: ShowDrawingArrayMenu(1); return;
        case 2023: RunSpecialCutting(rect); return;
        case 3095: SaveToolLibrary(); return;
        case 3096: LoadToolLibrary(); return;
        default: return;
    }
}

}  // namespace

TestSeam<void()> ContourWorkspaceWaitSeam(WaitForCommand);

void RunWorkspaceViewMenu() {
    if (!AnyLayerHasData(1)) {
        ShowErrorMessage(kMsgNoObjects);
        return;
    }
    WorkspaceMode = 99;
    static constexpr int16_t kTexts[] = {1666, 1667, 1668, 1669, 1670, 1671, 1672};
    static constexpr const char* kPictures[] = {"Auswahl",     "FrSpur",       "MarkAussp", "MarkLevel",
                                                "ZeigePos3DZ", "ProjNormZoom", "ProjNZoom"};
    for (;;) {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = ScreenWidth;
        menu.Y = static_cast<int16_t>(CursorY - 80);
        menu.Title = GetMessageText(1665, 39);
        for (int i = 0; i < 7; ++i) {
            menu.Items[i] = GetMessageText(kTexts[i], 39);
            menu.ItemPictures[i] = kPictures[i];
        }
        RunChoiceMenu(menu);
        if (menu.Choice <= 0) break;
        switch (menu.Choice) {
            case 1: ShowLayerList(); break;
            case 2: PanView(Contours(), 36); break;
            case 3: HeightLevelsCommand(0); break;
            case 4: HeightLevelsCommand(1); break;
            case 5: PositionReadoutCommand(0); break;
            case 6: Show3DLayerView(0); break;
            case 7: Show3DLayerView(1); break;
            default: break;
        }
    }
    WorkspaceMode = 3;
    MouseWheelDelta = 0;
}

void SwitchWorkspaceLayer(TWorldRect& rect) {
    const uint8_t before = CurrentLayer;
    SelectActiveLayer(false);
    if (CurrentLayer != before) {
        CheckLayerHoldsPaths();
        PrepareWorkspaceContours(rect);
        ClearStatusLine();
    }
}

void RunContourClearingWorkspace(int16_t menuBlock, bool fromNavigator) {
    TWorldRect rect;
    WorkspaceMode = 3;
    ClearHeader();
    const uint8_t savedViewMode = ViewMode;
    ViewMode = kWorkspaceViewMode;
    SelectMenuBlock(menuBlock);
    PrepareWorkspaceContours(rect);
    ShowWorkspaceContourSummary();
    do {
        ContourWorkspaceWaitSeam();
        RunFirstGroup(CommandCode, rect, menuBlock);
        if (fromNavigator) RunSecondGroup(CommandCode, rect);
        ReportCalcError();
        CalcErrorCode = 0;
        WaitMouseButtonsUp();
        ClearKeyQueue();
        DrawWorkLayerSwitch();
        ViewEvent = 0;
    } while (CommandCode != kLeaveCode);
    DeleteFileIfExists(Contours());
    CreateEmptyFile(WorkFilePath(kActiveObjectsFile));
    ViewMode = savedViewMode;
    WorkLayersPresent = AnyLayerHasData(1) ? 1 : 0;
    WorkspaceMode = 0;
}

}  // namespace zevo
