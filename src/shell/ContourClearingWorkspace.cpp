/*
 * Runs a workspace as a modal loop: wait for a command code, find its row in the table, run the
 * routine, then clear errors and leftover input before the next wait. The routines take no
 * arguments, so the loop passes them its rectangle and menu block through g_workspace. CommandCode
 * carries the code in and is also what ends the loop, so a routine that changes it affects the
 * steps that follow. The view commands share one contour file, which is deleted when the workspace
 * is left.
 */
#include "shell/ContourClearingWorkspace.h"

#include <string>

#include "core/CheckedFiles.h"
#include "core/CommandTable.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RoutineTrace.h"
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
#include "ui/WorkspaceRepaint.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

constexpr uint8_t kWorkspaceViewMode = 3;
// Has no row in the table, so it runs no routine and only ends the loop.
constexpr uint16_t kLeaveCode = 9900;

std::string Contours() { return WorkFilePath(kReselectFile); }

// Code 9926: the work layers collected into "VekAR1.TMP" and handed to the output.
void OutputWorkLayers(int16_t menuBlock) {
    // With no layer file in use, nothing is collected and the user gets a message. An output mode
    // other than 0, 1 or 2 collects the layers but outputs nothing.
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
                // Set before the call because RunImportExportCommand receives only the file and a
                // flag as arguments.
                CommandCode = 3113;
                RunImportExportCommand(target, false);
                SelectMenuBlock(menuBlock);
                break;
            default: break;
        }
    } else {
        ShowErrorMessage(kMsgNoObjects);
    }
    // Reached on every path, so neither 9926 nor the 3113 set above gets to the navigator lookup
    // or the loop's end test.
    CommandCode = 0;
}

// What the routine of a row works on: the workspace's rectangle and side-menu block, set
// by the loop for its call.
struct TContourWorkspace {
    // Borrowed from the local variable of RunContourClearingWorkspace, not owned; null while no
    // row is running.
    TWorldRect* rect = nullptr;
    int16_t menuBlock = 0;
};
TContourWorkspace g_workspace;

// May be called only from a routine the loop has started; otherwise it dereferences a null
// pointer.
TWorldRect& Rect() { return *g_workspace.rect; }

// Table rows hold routines without parameters; these wrappers supply the fixed arguments and the
// workspace's own data.
void EditToolTableOfLayer0() { EditToolTable(0, 0); }
void RedrawWorkspaceView() { RedrawView(Contours(), kWorkspaceViewMode); }
void ShowWorkspacePlate() { RedrawInRect(Contours(), PlateRect, kWorkspaceViewMode); }
void ZoomOutWorkspaceView() { ZoomOutView(Contours(), kWorkspaceViewMode); }
void ZoomWorkspaceByRectangle() { ZoomByRectangle(Contours(), kWorkspaceViewMode); }
void ZoomWorkspaceToExtents() { ZoomToExtents(Contours(), kWorkspaceViewMode); }
void ChooseWorkspaceZoomFactor() { ChooseZoomFactor(Contours(), kWorkspaceViewMode, 255); }
void RunMultiPassCommand() { RunMultiPassFromWorkspace(0, Rect()); }
void TransferWorkLayers() {
    // Does nothing, and shows no message, when no layer file is in use.
    if (AnyLayerFileUsed(1)) TransferLayerWorkFiles(1);
}
void SwitchWorkspaceLayerCommand() { SwitchWorkspaceLayer(Rect()); }
void OutputWorkLayersCommand() { OutputWorkLayers(g_workspace.menuBlock); }
void Show3DWorkLayers() { Show3DLayerView(0); }
void Show3DWorkLayersOnRelief() { Show3DLayerView(1); }
void EditAutoCorrectionCommand() { EditAutoCorrectionParams(0, 1); }
void ApplyCutDepthsCommand() { ApplyCutDepthsToLayers(true); }
void MakeDrawingRows() { MakeDrawingArray(0, 1); }
void MakeDrawingTiles() { MakeDrawingArray(1, 1); }
void ShowDrawingArrayMenuCommand() { ShowDrawingArrayMenu(1); }
void RunSpecialCuttingCommand() { RunSpecialCutting(Rect()); }

constexpr uint8_t kNavigatorOnly = kRowFromNavigatorOnly;

// The workspace's commands. One row a line: {code, last code, routine, "routine", flags}
// (tools/check_menu_codes.py reads the rows in this layout). The rows marked
// kRowFromNavigatorOnly run only when the navigator's step entered the workspace, after
// the others, on the code the others left. A code in no row does nothing.
constexpr CommandRow kContourClearingCommands[] = {
    {945, 945, EditToolTableOfLayer0, "EditToolTableOfLayer0", kRowPlain},
    {1002, 1002, RunWorkFrameMenu, "RunWorkFrameMenu", kRowPlain},
    {1092, 1092, RunSettingsMenu, "RunSettingsMenu", kRowPlain},
    {1102, 1102, RedrawWorkspaceView, "RedrawWorkspaceView", kRowPlain},
    {1105, 1105, ShowWorkspacePlate, "ShowWorkspacePlate", kRowPlain},
    {1106, 1106, ZoomOutWorkspaceView, "ZoomOutWorkspaceView", kRowPlain},
    {1107, 1107, ZoomWorkspaceByRectangle, "ZoomWorkspaceByRectangle", kRowPlain},
    {1108, 1108, RunWorkspaceViewMenu, "RunWorkspaceViewMenu", kRowPlain},
    {1111, 1111, ZoomWorkspaceToExtents, "ZoomWorkspaceToExtents", kRowPlain},
    {1114, 1114, ChooseWorkspaceZoomFactor, "ChooseWorkspaceZoomFactor", kRowPlain},
    {2010, 2010, RunMultiPassCommand, "RunMultiPassCommand", kRowPlain},
    {3123, 3123, TransferWorkLayers, "TransferWorkLayers", kRowPlain},
    {7926, 7926, SwitchWorkspaceLayerCommand, "SwitchWorkspaceLayerCommand", kRowPlain},
    {9926, 9926, OutputWorkLayersCommand, "OutputWorkLayersCommand", kRowPlain},
    {944, 944, EditToolTableOfLayer0, "EditToolTableOfLayer0", kNavigatorOnly},
    {1201, 1201, Show3DWorkLayers, "Show3DWorkLayers", kNavigatorOnly},
    {1202, 1202, Show3DWorkLayersOnRelief, "Show3DWorkLayersOnRelief", kNavigatorOnly},
    {2004, 2004, EditAutoCorrectionCommand, "EditAutoCorrectionCommand", kNavigatorOnly},
    {2005, 2005, ShowLayerList, "ShowLayerList", kNavigatorOnly},
    {2006, 2006, ApplyCutDepthsCommand, "ApplyCutDepthsCommand", kNavigatorOnly},
    {2011, 2011, RunContourClearingFromWorkspace, "RunContourClearingFromWorkspace", kNavigatorOnly},
    {2012, 2012, DeleteWorkspaceResults, "DeleteWorkspaceResults", kNavigatorOnly},
    {2013, 2013, RunProfileDepthPath, "RunProfileDepthPath", kNavigatorOnly},
    {2020, 2020, MakeDrawingRows, "MakeDrawingRows", kNavigatorOnly},
    {2021, 2021, MakeDrawingTiles, "MakeDrawingTiles", kNavigatorOnly},
    {2022, 2022, ShowDrawingArrayMenuCommand, "ShowDrawingArrayMenuCommand", kNavigatorOnly},
    {2023, 2023, RunSpecialCuttingCommand, "RunSpecialCuttingCommand", kNavigatorOnly},
    {3095, 3095, SaveToolLibrary, "SaveToolLibrary", kNavigatorOnly},
    {3096, 3096, LoadToolLibrary, "LoadToolLibrary", kNavigatorOnly},
};

// The routine of the code's row when its flag is `navigatorOnly`.
void RunRowOf(uint16_t code, bool navigatorOnly) {
    // Each code has one row, so at most one of the loop's two lookups runs it. Code 1102 runs in
    // the first; code 2011 is refused there and runs only in the second, which needs the
    // navigator.
    const CommandRow* row = FindCommandRow(kContourClearingCommands, code);
    if (!row || ((row->flags & kRowFromNavigatorOnly) != 0) != navigatorOnly) return;
    RunTracedRow(*row, TCommandLoop::ContourClearing, code);
}

}  // namespace

// The codes a click into the workspace's view may take up again: redraw and zoom.
constexpr uint16_t kWorkspaceViewCodes[] = {1102, 1105, 1106, 1107, 1111};

// The loop gets its commands through this object, which starts with WaitForCommand. Whatever is
// called here must leave the next code in CommandCode, or the loop works on the old one.
TestSeam<void()> ContourWorkspaceWaitSeam(WaitForCommand);

namespace {

// The statistics panel stays over the view from the entry until the first command; a
// repaint of the window meanwhile draws it again over the view.
bool g_summaryShown = false;

// Handed to the repaint object for the whole loop; the flag makes it do nothing once the first
// command has arrived.
void RepaintContourSummary() {
    if (g_summaryShown) ShowWorkspaceContourSummary();
}

}  // namespace

std::span<const CommandRow> ContourClearingCommandTable() { return kContourClearingCommands; }

void RunWorkspaceViewMenu() {
    // Tested before WorkspaceMode is changed, so the early return has nothing to restore.
    if (!AnyLayerHasData(1)) {
        ShowErrorMessage(kMsgNoObjects);
        return;
    }
    WorkspaceMode = 99;
    // Texts, pictures and the cases below go by position, the cases counting from 1: text 1666
    // with "Auswahl" is choice 1 and opens the layer list. A new entry must be added to all three
    // and to the loop limit of 7.
    static constexpr int16_t kTexts[] = {1666, 1667, 1668, 1669, 1670, 1671, 1672};
    static constexpr const char* kPictures[] = {"Auswahl",     "FrSpur",       "MarkAussp", "MarkLevel",
                                                "ZeigePos3DZ", "ProjNormZoom", "ProjNZoom"};
    for (;;) {
        // Built anew each round, so the menu reopens near the present cursor height after a choice
        // has run. It closes only on a choice of 0 or below.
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
    // Set to the workspace's fixed mode rather than a saved one, so this menu is meant to run from
    // within the workspace loop.
    WorkspaceMode = 3;
    // Wheel movement left over from the menu must not act on the view afterwards.
    MouseWheelDelta = 0;
}

void SwitchWorkspaceLayer(TWorldRect& rect) {
    const uint8_t before = CurrentLayer;
    SelectActiveLayer(false);
    // Choosing the same layer again leaves the contours and the rectangle as they are; only a real
    // change prepares them anew.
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
    // Only ViewMode is saved for the exit; WorkspaceMode is simply set to 0 there.
    const uint8_t savedViewMode = ViewMode;
    ViewMode = kWorkspaceViewMode;
    SelectMenuBlock(menuBlock);
    // Comes before the first wait because commands may use rect as soon as the loop starts.
    PrepareWorkspaceContours(rect);
    ShowWorkspaceContourSummary();
    g_summaryShown = true;
    // A named local, so it lives until the function returns; an unnamed temporary would be gone
    // after this statement.
    const TWorkspaceRepaint repaint{RepaintContourSummary};
    do {
        ContourWorkspaceWaitSeam();
        // Cleared before the command runs, so a repaint the command causes does not bring the
        // panel back.
        g_summaryShown = false;
        // A command may enter a workspace again. The inner loop then puts this value back, and the
        // outer routine does not go on with a pointer to a rectangle that no longer exists.
        const TContourWorkspace outer = g_workspace;
        g_workspace = {&rect, menuBlock};
        RunRowOf(CommandCode, false);
        // Reads CommandCode afresh: after 9926 it is 0, which has no row, so nothing more runs.
        if (fromNavigator) RunRowOf(CommandCode, true);
        g_workspace = outer;
        // Must follow both lookups, since its result is the code the loop condition tests.
        CommandCode = KeptAfterCommand(CommandCode, kWorkspaceViewCodes);
        ReportCalcError();
        // Cleared only after the report; left set, it would be reported again after the next
        // command.
        CalcErrorCode = 0;
        // A button still held, queued keys or a pending view event from this command would
        // otherwise be taken as input by the next wait.
        WaitMouseButtonsUp();
        ClearKeyQueue();
        DrawWorkLayerSwitch();
        ViewEvent = 0;
    } while (CommandCode != kLeaveCode);
    DeleteFileIfExists(Contours());
    // Code 9926 collects the work layers into this same file; an empty one takes its place on
    // leaving.
    CreateEmptyFile(WorkFilePath(kActiveObjectsFile));
    ViewMode = savedViewMode;
    // Determined anew because commands such as DeleteWorkspaceResults can change which layers hold
    // data.
    WorkLayersPresent = AnyLayerHasData(1) ? 1 : 0;
    WorkspaceMode = 0;
}

// Not for use while a row is running: it clears the rectangle pointer that Rect() dereferences.
void ResetContourClearingCommand() {
    g_workspace = {};
    g_summaryShown = false;
}

}  // namespace zevo
