#include "core/WorkFiles.h"
#include "shell/MainLoop.h"

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "core/VectorChannels.h"
#include "editing/ObjectHandles.h"
#include "shell/Dispatcher.h"
#include "shell/IconPanel.h"
#include "shell/InputLoop.h"
#include "shell/MenuBar.h"
#include "shell/MenuText.h"
#include "shell/Navigators.h"
#include "shell/PointerHints.h"
#include "shell/ScreenFrame.h"
#include "shell/StartScreen.h"
#include "shell/Startup.h"
#include "shell/ToolbarPages.h"
#include "text/GlyphEditorView.h"
#include "text/SignText.h"
#include "text/TextLinePicking.h"
#include "ui/CursorTracking.h"
#include "ui/ErrorReporter.h"
#include "ui/GraphicToolbar.h"
#include "ui/Palettes.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/WorkspaceRepaint.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"

namespace zevo {

TestSeam<void()> ShowStartScreenTestSeam{ShowStartScreen};

int16_t ReliefLayerNumber = 15;
std::string ReliefLayerFile = kParkingFile;
TestSeam<int64_t(int16_t)> MainLoopDiskFreeTestSeam{GetDiskFree};

namespace {

constexpr int64_t kVectorRecordBytes = 13;
constexpr int16_t kMainSideMenu = 2;
constexpr int16_t kReliefMenuBar = 44;
constexpr int16_t kNavigatorMenuBar = 15;
constexpr uint8_t kPlateView = 2;
constexpr uint8_t kArrowShape = 4;

// Before the first pass of the main loop.
void StartMainLoop() {
    ResetScreen();
    UpdateTitleLine(kProgramVersion);
    WorkspaceMode = 0;
    ClearHeader();
    KeyPressed();
    CurrentTextLineNumber = 1;
    LoadCurrentTextLine(CurrentTextLineNumber);
    UpdateLayerRecordCounts();
    HideSoftwareCursor();
    CursorShapeShown = 0;
    ViewMode = 255;
    ShowWorldRect(PlateRect, kPlateView);
    SavedCursorKind = CursorShapeShown;
    ViewEvent = 0;
    CalcErrorCode = 0;
    ReliefLayerFile = LayerFileName(ReliefLayerNumber);
    SelectMenuBlock(kMainSideMenu);
    ShowStartScreenTestSeam();
    ClearCopyClipboard();
    CheckInstallation();
}

}  // namespace

// ---- The loop --------------------------------------------------------------------------------

bool CheckDiskSpace() {
    const int64_t layerBytes = kVectorRecordBytes * int64_t{LayerRecordCount[CurrentLayer]};
    if (MainLoopDiskFreeTestSeam(0) > layerBytes) return false;
    ShowErrorMessage(kMsgNoDiskRoom);
    return true;
}

void RunMainLoop() {
    StartMainLoop();
    do {
        ReportCalcError();
        if (CommandCode != 9999) {
            CheckLayerHoldsPaths();
            CheckDiskSpace();
            HideSoftwareCursor();
            CursorShape = SavedCursorKind;
            CursorShapeWanted = SavedCursorKind;
            UpdateCommandRepeatFlags();
            if (!(StatusLineUsed & 2) && !(CommandRepeatFlags & 2)) RestoreStatusLine();
        }
        WaitForCommand();
        RestoreStatusLine();
        BeginCommandMessages();
        DispatchCommand();
        // A click in the graphic area runs what CommandCode holds: after a command that
        // is not repeatable that is the default command, never the command just run.
        if (CommandCode < 9999 && CommandCode != 0 && !IsRepeatableCommand()) EnterDefaultCommandMode();
    } while (CommandCode < 9999);
}

// ---- Screen routines ---------------------------------------------------------------------------

void ResetScreen() {
    const TScreenRect kept = GraphicArea;
    ComputeScreenLayout();
    ResetClipWindow();
    SetArrowCursor();
    RedrawTransformPanel();
    UpdateTitleLine(kProgramVersion);
    if (ViewEvent == 201) {
        ResetMenus(0);
        ViewEvent = 0;
    }
    ButtonHintShown = -1;
    GraphicArea.Visible = kept.Visible;
    GraphicArea.X1 = kept.X1;
    GraphicArea.Y1 = kept.Y1;
    LayoutToolbarButtons();
    // The toolbar is built anew for its page without choosing a side menu or a command: a
    // page of 0 (after SelectMenuBlock) would put the block of the bar's first entry in the
    // side menu (inside the relief workspace its file block) and leave the page's command
    // pending, so that a repaint changed what the workspace showed and what it did next.
    const uint16_t code = CommandCode;
    const uint8_t ready = CommandReady;
    const uint8_t toolbarMode = GraphicToolbarMode;
    BuildToolbar(ToolbarPageCode, false);
    CommandCode = code;
    CommandReady = ready;
    GraphicToolbarMode = toolbarMode;
    // The bar shown before is loaded again: the relief workspace's (44) or the relief
    // navigator's (15) inside those, not the main bar. The menu bar is drawn over the top
    // strip: the relief palette bar there comes back with it.
    // The entry chosen in the bar, whose block the side menu shows, stays marked.
    const uint8_t hot = MenuBarHot;
    LoadMenuBar(MenuBarBlock);
    if (hot != 0) {
        HighlightMenuBarEntry(hot, true);
        MenuBarHot = hot;
    }
    if (WorkspaceMode == 1 || MenuBarBlock == kReliefMenuBar || MenuBarBlock == kNavigatorMenuBar) DrawPaletteBar();
    if (ViewEvent != 255) {
        LoadMenuBlock(CurrentMenuBlock);
        MenuRepaintPending = 1;
        // A line is drawn highlighted only under the pointer: the line chosen last, drawn
        // normal again once its command ran, stays normal (it stays the line a click takes).
        const int8_t highlight = SideMenuHighlight;
        const int pitchRow = (CursorY - SideMenuArea.Y1) / kSideMenuItemPitch - 1;
        if (!IsPointerInRect(SideMenuArea) || pitchRow != highlight) {
            SideMenuHighlight = -1;
            SideMenuHoverPrev = -1;
        }
        RepaintMenusIfPending();
        SideMenuHighlight = highlight;
    }
}

void RepaintView() {
    ChangeFolder(WorkFolder);
    const float penX = PenWorldX;
    const float penY = PenWorldY;
    const uint16_t colour = GetDrawColour();
    ResetScreen();
    if (ViewEvent == 255) return;
    // The modes that draw no view leave the graphic area as it was, the panels over it included.
    bool viewDrawn = true;
    switch (ViewMode) {
        case 0: case 98: case 99: case 253: case 254: viewDrawn = false; break;
        case 3: RedrawView(kReselectFile, ViewMode); break;
        case 6:
            // The font editor's view has no layer column (the layout just made gives it one).
            LayerColumnArea.Visible = 0;
            ShowGlyphEditorView();
            break;
        case 7:
            ApplyReliefPalette();
            RedrawView("", ViewMode);
            break;
        case 10: case 11: RedrawView(kScratchFile, ViewMode); break;
        case 20:
            LayerColumnArea.Visible = 0;
            RedrawView(kActiveObjectsFile, 20);
            break;
        case 21: case 22:
            LayerColumnArea.Visible = 0;
            RefreshView(ViewMode);
            break;
        case 25: RedrawForCursorMode(); break;
        case 97:
            LayerColumnArea.Visible = 0;
            ClearGraphicArea();
            break;
        default: RefreshView(ViewMode); break;
    }
    ClearHeaderArea();
    DrawCoordinateBox(false);
    // A repaint that comes while a loop waits for a command leaves the command pending: a
    // workspace's loop sets the command a click in the graphic area runs before it waits
    // (the text-line editor's line pick), and that click runs it after the repaint as well.
    if (!CommandWaitOpen) CommandCode = 0;
    ViewEvent = 2;
    DispatchPanelRepaints(viewDrawn);
    RunWorkspaceRepaint();
    HideSoftwareCursor();
    CursorShape = kArrowShape;
    CursorShapeShown = 0;
    DrawSoftwareCursor(CursorX, CursorY);
    SetDrawMode(platform::R2_COPYPEN, colour);
    MoveToWorld(penX, penY);
    OpenTransformPanel();
}

void ResetMainLoop() {
    ReliefLayerNumber = 15;
    ReliefLayerFile = kParkingFile;
}

}  // namespace zevo
