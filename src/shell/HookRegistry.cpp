#include "shell/HookRegistry.h"

#include "core/JobDatabase.h"
#include "core/ProgramState.h"
#include "drawing/Arcs.h"
#include "editing/EditingHooks.h"
#include "exchange/ControllerHandOver.h"
#include "exchange/ExportAids.h"
#include "exchange/ImportExportDispatcher.h"
#include "exchange/ReliefFileMenus.h"
#include "formats/FormatsHooks.h"
#include "formats/KuhlmannFontExport.h"
#include "formats/SorProgram.h"
#include "formats/VhfProgram.h"
#include "image/ImageHooks.h"
#include "image/PhotoWorkspace.h"
#include "machine/HpglOutput.h"
#include "machine/LaserJob.h"
#include "machine/MachineJobIndex.h"
#include "machine/MachineControlWindow.h"
#include "machine/RolandPrinterExport.h"
#include "machining/LatheContourPath.h"
#include "machining/MachiningHooks.h"
#include "nc/NcGenerator.h"
#include "nc/PathPreprocessing.h"
#include "probing/ProbingHooks.h"
#include "projection/CircularSegmentDialog.h"
#include "projection/LayerView3D.h"
#include "projection/MultiPlaneProjection.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionWorkspace.h"
#include "relief/ReliefHooks.h"
#include "reliefformats/ReliefFormatsHooks.h"
#include "reliefmill/ReliefMillHooks.h"
#include "reliefmill/ReliefWorkspace.h"
#include "reliefmodel/ReliefModelHooks.h"
#include "reliefpatterns/ReliefPatternHooks.h"
#include "relieftools/ReliefToolHooks.h"
#include "shell/IconPanel.h"
#include "shell/InputLoop.h"
#include "shell/JobListHooks.h"
#include "shell/MenuBar.h"
#include "shell/MenuText.h"
#include "shell/ProgramMenu.h"
#include "shell/ProjectArchives.h"
#include "shell/ProjectCommands.h"
#include "shell/SaveQuestions.h"
#include "shell/ScreenFrame.h"
#include "shell/Navigators.h"
#include "shell/ProgramMenu.h"
#include "shell/SettingsMenu.h"
#include "shell/ToolbarPages.h"
#include "shell/VectorFileLoad.h"
#include "signs/LayoutLimitsDialog.h"
#include "text/FontEditorCommands.h"
#include "text/FontList.h"
#include "text/TextHooks.h"
#include "text/WorkspaceMenus.h"
#include "toolpath/ArcFitting.h"
#include "toolpath/GridSnap.h"
#include "toolpath/ToolpathHooks.h"
#include "tooltable/ToolTableHooks.h"
#include "ui/CurrentLayer.h"
#include "ui/FilePreviews.h"
#include "ui/NotAvailable.h"
#include "ui/UiHooks.h"

namespace zevo {

void RegisterShellHooks() {
    // The caption the command log gives a code, else the menus'.
    MenuCaptionHook = [](uint16_t code) {
        std::string caption = CommandLogText(code);
        return caption.empty() ? FindMenuCaption(code) : caption;
    };
    // Resetting the layer files empties the job list with them.
    ClearJobDatabaseHook = ClearJobDatabase;
    // NC output snaps its copy of the path with the path library's grid snap.
    SnapAndCleanPathFileHook = [](const std::string& pathFile, int mode, float step) {
        SnapAndCleanPathFile(pathFile, static_cast<uint8_t>(mode), step);
    };
    // The lathe contour path hands its path to NC output in the lathe dialect.
    LatheNcOutputHook = OutputNcWithDialect;
    // NC output fits arcs to the path before it writes the blocks.
    FitArcsToPolylinesHook = FitArcsToPolylines;
    // The side menu, menu bar and graphic area as the text workspace and the outputs use them.
    SelectMenuBlockHook = SelectMenuBlock;
    CurrentMenuBlockHook = [] { return CurrentMenuBlock; };
    SetMenuBarFlagsHook = SetMenuBarFlags;
    SetSideMenuFlagHook = [](uint8_t value) { SideMenuFlag = value; };
    HoldIconPanelOffHook = HoldIconPanelOff;
    ReleaseIconPanelHoldHook = ReleaseIconPanelHold;
    ResetGraphicAreaLayoutHook = ResetGraphicAreaLayout;
    ApplyGraphicAreaLayoutHook = ApplyGraphicAreaLayout;
    FindMenuCaptionHook = FindMenuCaption;
    WaitForCommandHook = WaitForCommand;
    MenuItemCaptionHook = [](int index) {
        return index >= 0 && index < kMenuBlockLines ? SideMenuCaptions[index] : std::string();
    };
    ShowMenuItemValueHook = ShowMenuItemValue;
    ShowMenuItemPictureHook = ShowMenuItemPicture;
    MenuItemTopHook = SideMenuItemTop;
    SetMenuItemStateHook = SetMenuItemState;
    SetMenuItemSuffixHook = SetMenuItemSuffix;
    RunSettingsMenuHook = RunSettingsMenu;
    EditGeneralOptionsHook = EditGeneralOptions;
    RunProgramMenuCommandHook = RunProgramMenuCommand;
    NavigatorStepCellHook = [] { return &NavigatorStep; };
    MarkNavigatorPageHook = [] {
        if (!NavigatorActiveFlag()) SetNavigatorActiveFlag(true);
        NavigatorKind = kNavigatorNone;
    };
    ChooseFontHook = [](const std::string& currentName) { return ChooseFont(currentName); };
    SaveBeforeQueryHook = SaveBeforeQuery;
    ConfirmResetSignTextHook = ConfirmResetSignText;
    ConfirmBlankTextLinesHook = ConfirmBlankTextLines;
    // The import/export dispatcher's shell commands.
    ImportVectorFileHook = ImportVectorFile;
    SavePathFileAsHook = SavePathFileAs;
    // Export 3109 after a calculation: the machine HP-GL output.
    ExportMachineHpglHook = ExportMachineHpgl;
    ShowHpglDialectMenuHook = ShowHpglDialectMenu;
    // Export 3200: the machine-control window, with its own side menu in every menu style
    // (its callers select their menu again when it closes).
    RunMachineControlWindowHook = [](const std::string& pathFile, int16_t machineType) {
        const uint8_t iconPanel = HoldIconPanelOff();
        RunMachineControlWindow(pathFile, machineType);
        ReleaseIconPanelHold(iconPanel);
    };
    // Exports 3115 and 3119, import 3030 and the two export aids of the machine job.
    ExportLaserJobHook = ExportLaserJob;
    ShowLaserMenuHook = ShowLaserMenu;
    ExportRolandPrinterHook = ExportRolandPrinter;
    ImportVhfProgramHook = ImportVhfProgram;
    ShowMachineHpglJobListHook = ShowMachineHpglJobList;
    StartFileAtToolObjectHook = StartFileAtToolObject;
    // The hand-over to WinPC-NC with HP-GL writes the machine HP-GL.
    WriteMachineHpglHook = WriteMachineHpgl;
    // The export aids' 3D views and the side panel after their vector listing.
    Show3DLayerViewHook = Show3DLayerView;
    ClearMenuPanelHook = ClearMenuPanel;
    // The file previews draw a SOR program from what the SOR reader writes.
    ReadSorProgramHook = [](const std::string& program, const std::string& output, std::string& title,
                            int16_t& status, uint8_t titleLength) {
        uint16_t read = 0;
        if (!ReadSorProgram(program, output, title, read, titleLength)) read = 1;
        status = static_cast<int16_t>(read);
    };
    // The relief workspace's toolbar, menu bar, program menu, return block and projects.
    ReliefBuildToolbarHook = BuildToolbar;
    ReliefProgramMenuHook = RunProgramMenu;
    ReliefLoadMenuBarHook = LoadMenuBar;
    SetReliefWorkspaceActiveHook = [](uint8_t active) { InReliefWorkspace = active; };
    ReturnMenuBlockHook = [] { return RestoreMenuBlock; };
    SetReturnMenuBlockHook = [](int16_t block) { RestoreMenuBlock = block; };
    AskProjectSaveOrDeleteHook = AskProjectSaveOrDelete;
    OpenProjectArchiveHook = OpenProjectArchive;
    SaveProjectArchiveHook = SaveProjectArchive;
    // The command loops of the projection's surface kinds wait and run the shell's menus.
    ProjectionWaitForCommandHook = WaitForCommand;
    ProjectionSettingsMenuHook = RunSettingsMenu;
    ProjectionMenuSuffixHook = SetMenuItemSuffix;
    ProjectionPathLayerSwitchHook = DrawPathLayerSwitch;
    // The projection workspace: the help page, the navigator step after an output, and
    // the path layer switch on leaving.
    ProjectionHelpPageHook = OpenMultiAxisHelpPage;
    ProjectionRestoreNavigatorHook = [](int16_t block) {
        SetMenuBarFlags(0);
        SideMenuFlag = 0;
        SelectMenuBlock(block);
        MenuBarFlags = 4;
    };
    SetPathLayersPresentHook = [](uint8_t present) { PathLayersPresent = present; };
    // The multi-plane kind loads a folder of drawings, one per layer, and fits the limits.
    MultiPlaneLoadDrawingHook = [](const std::string& fileName) { LoadVectorFileIntoLayers(fileName, kLoadQuiet); };
    MultiPlaneLimitsToDrawingHook = [] { SetLayoutLimitsToDrawing(true); };
    // The arc menu's segment form is the projection's circular-segment form.
    EditCircularSegmentHook = EditCircularSegment;
    // The font editor's Kuhlmann exports.
    ExportFontKuhlmannSorHook = ExportFontKuhlmannSor;
    ExportFontKuhlmannZcomHook = ExportFontKuhlmannZcom;
}

void RegisterAllHooks() {
    RegisterUiHooks();
    RegisterTextHooks();
    RegisterToolTableHooks();
    RegisterToolpathHooks();
    RegisterReliefHooks();
    RegisterReliefFormatsHooks();
    RegisterReliefModelHooks();
    RegisterReliefToolHooks();
    RegisterReliefPatternHooks();
    RegisterMachiningHooks();
    RegisterEditingHooks();
    RegisterFormatsHooks();
    RegisterReliefFileMenus();
    RegisterProbingHooks();
    RegisterReliefMillHooks();
    RegisterImageHooks();
    RegisterJobListHooks();
    RegisterShellHooks();
}

}  // namespace zevo
