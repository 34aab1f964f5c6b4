/*
 * Waits for the user's next command and leaves it in CommandCode. WaitForCommand prepares the
 * screen, then repeats passes: the cursor step fills in key, buttons and position, HandleKey looks
 * at the key, and PointerZones sorts the pointer by screen area if no command is ready yet.
 * FinishChosenCode then redraws buttons or, in help mode, shows a topic and keeps the wait going.
 * The passes end when CommandReady or ViewEvent is set. The steps share these globals, and
 * TWaitState holds what lasts for one call. CommandRepeatFlags carries a repeatable command from
 * one wait into the next.
 */
#include "shell/InputLoop.h"

#include <iterator>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/EventLog.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/TimeFormat.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "editing/ObjectHandles.h"
#include "editing/TransformPanel.h"
#include "shell/IconPanel.h"
#include "shell/MenuBar.h"
#include "shell/MenuText.h"
#include "shell/PointerHints.h"
#include "shell/ProjectCommands.h"
#include "shell/ScreenFrame.h"
#include "ui/BitmapButtons.h"
#include "ui/CursorTracking.h"
#include "ui/GraphicToolbar.h"
#include "ui/Panels.h"
#include "ui/PointSnapping.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/ViewFurniture.h"
#include "ui/HelpViewer.h"
#include "shell/Navigators.h"

namespace zevo {

// The loop calls these three functions through these objects, so a replacement put into one takes
// effect at the calls in this file. New calls should go the same way.
TestSeam<void(uint16_t&, bool)> ShowHelpForCodeTestSeam{ShowHelpForCode};
TestSeam<void()> HandleMenuBarTestSeam{HandleMenuBar};
TestSeam<int16_t(uint8_t)> MenuBarHotKeyXTestSeam{MenuBarHotKeyX};

// Value 1: the last chosen command is repeatable. Value 2: it goes on in the graphic area without
// a new press, see GraphicAreaZone.
uint8_t CommandRepeatFlags = 0;
// Nonzero asks for one redraw of side menu and icon panel at the start of the next wait.
uint8_t MenuRepaintPending = 0;
// True only while a pass waits or polls for input, whereas CommandWaitOpen covers the whole call
// of WaitForCommand.
bool AwaitingCommand = false;
bool CommandWaitOpen = false;
// The shape the cursor takes in the graphic area; outside it the arrow or the help shape is used.
uint8_t CursorShapeWanted = 4;
// This and IdlePolling are second names of existing variables, not copies: a write through either
// name changes both.
uint8_t& CursorShapeShown = LastCursorShape;
// 0 or 2 lets the wait block for a message; other values poll.
uint8_t& IdlePolling = ViewSetting;

namespace {

// LastKeyCode in a pass without a key.
constexpr uint8_t kNoKey = 255;
constexpr uint8_t kArrowShape = 4;
constexpr uint8_t kHelpShape = 254;
constexpr uint16_t kUndoCommand = 632;  // "UnDo" of the menu and the graphic-window toolbar

// ---- Graphic-window buttons -------------------------------------------------------------
// The Visible byte of a toolbar button marks it as shown pressed.

void DrawIndexedButton(int index, bool pressed) {
    DrawToolbarButton(static_cast<int16_t>(index), (MenuBarFlags & 2) != 0, pressed);
}

// Visible is the mark by which ReleaseGraphicWindowButtons later finds the button to draw it
// normal again.
void PressIndexedButton(int index) {
    DrawIndexedButton(index, true);
    GraphicToolbarButtons[index].Visible = 1;
}

// Ties a button to the rectangle whose Visible byte says whether it has to be released.
struct TNamedButton {
    TGraphicButton button;
    TScreenRect* rect;
};

const TNamedButton kNamedButtons[] = {
    {TGraphicButton::Undo, &UndoButtonRect},           {TGraphicButton::Redo, &RedoButtonRect},
    {TGraphicButton::Save, &SaveButtonRect},           {TGraphicButton::Print, &PrintButtonRect},
    {TGraphicButton::Export, &ExportButtonRect},       {TGraphicButton::Background, &BackgroundButtonRect},
    {TGraphicButton::Select, &SelectButtonRect},       {TGraphicButton::Pan, &PanButtonRect},
    {TGraphicButton::ShowAll, &ExtentsButtonRect},     {TGraphicButton::Redraw, &RedrawButtonRect},
    {TGraphicButton::Help, &HelpButtonRect},           {TGraphicButton::Parameters, &ParameterButtonRect},
};

// ---- One call of WaitForCommand ---------------------------------------------------------

struct TWaitState {
    bool leftDown = false;    // the left button went down in the graphic area in this pass
    bool helpMode = false;    // the next choice shows its help topic instead of running
    bool overLayerColumn = false;  // the pointer was over the layer column in this pass
};

// A highlight outside 0 to SideMenuLastIndex, such as -1, means no item and draws nothing.
void RedrawHighlightedItemNormal() {
    if (SideMenuHighlight >= 0 && SideMenuHighlight <= SideMenuLastIndex) DrawSideMenuItem(SideMenuHighlight, false);
}

void SwitchHelpModeOn(TWaitState& s) {
    s.helpMode = true;
    // The software cursor is hidden before its shape or position is changed; the other changes in
    // this file keep the same order.
    HideSoftwareCursor();
    CursorShape = kHelpShape;
}

// ---- Keys -------------------------------------------------------------------------------

void HandleKey(TWaitState& s) {
    const uint8_t key = LastKeyCode;
    if (key == kNoKey) return;
    // The same number means different keys in the two sets: 83 is Del when extended, but the
    // letter S when not.
    if (LastKeyExtended) {
        switch (key) {
            case 83:  // Del
                if (WorkspaceMode == 261) {
                    CommandCode = 1356;
                    CommandReady = 1;
                } else if ((MenuBarFlags & ~4) != 0 && (ActiveBufferInUse || !(MenuBarFlags & 1))) {
                    // Reached only if MenuBarFlags has a bit other than 4 (4 & ~4 is 0, so 4 alone
                    // does nothing) and, with bit 1 set, only if objects are active. The panel is
                    // reopened after the objects have changed.
                    CloseTransformPanel();
                    ClearActiveObjectsView();
                    OpenTransformPanel();
                }
                return;
            case 59:  // F1
                // Leaves this switch for the one below, where 59 is handled for F1 and semicolon
                // alike.
                break;
            case 67:  // F9
                SwitchHelpModeOn(s);
                return;
            default:
                // Alt keys (128 and more) are the menu bar's hot keys; cursor keys and the
                // like are no hot keys.
                if (key >= 128) HandleHotKey(key);
                // Without this return an extended code would be read as a character below: cursor
                // up, 72, would act as the hot key H.
                return;
        }
    }
    switch (key) {
        case 1:  // Ctrl+A
            if (WorkspaceMode == 0) {
                TakeWholeLayer();
                CloseTransformPanel();
                OpenTransformPanel();
            }
            return;
        case 3: CopyActiveObjectsToCopyClipboard(); return;  // Ctrl+C
        case 9:
        case 32:  // Tab, Space: the transform of the panel once more
            if ((MenuBarFlags & ~4) == 0) return;
            DrawRunIndicator(true);
            CloseTransformPanel();
            // The code is lent to ApplyTransformPanel for this one call. Both values go back to 0
            // afterwards, otherwise the wait would end and hand 643 to the caller.
            CommandCode = 643;
            CommandReady = 1;
            ApplyTransformPanel();
            CommandCode = 0;
            CommandReady = 0;
            OpenTransformPanel();
            EnterDefaultCommandMode();
            DrawRunIndicator(false);
            return;
        case 19:  // Ctrl+S
            // With MenuBarFlags 0 the key is ignored.
            if (MenuBarFlags != 0) SaveProject(false);
            return;
        case 22: PasteCopyClipboard(); return;  // Ctrl+V
        case 24:                                 // Ctrl+X
            CutActiveObjectsToCopyClipboard();
            CloseTransformPanel();
            return;
        case 26:  // Ctrl+Z: in the drawing the undo of the menu and toolbar, in the relief
                  // workspace its undo of the last relief step
            if (WorkspaceMode == 0) {
                CommandCode = kUndoCommand;
                CommandReady = 1;
            } else if (WorkspaceMode == 1) {
                CommandCode = 1702;
                CommandReady = 1;
            }
            return;
        case 27:  // Esc
            if (WorkspaceMode == 0) {
                CloseTransformPanel();
                PutActiveObjectsBack();
            }
            return;
        case 43:
        case 45:  // "+", "-"
            if (WorkspaceMode == 2 || WorkspaceMode == 4) return;
            ZoomAtCursor(key == 43);
            // ViewEvent 1 ends the wait with command 0, so the caller gets its turn after the
            // zoom.
            if (MenuBarFlags == 0) ViewEvent = 1;
            return;
        case 59:  // F1 (and the semicolon): back to the default command
            TrackUntilButtonsReleased();
            EnterDefaultCommandMode();
            SetDrawMode(platform::R2_COPYPEN, kColourBlack);
            // While the icon panel has the focus it may lie in front of the side menu, and drawing
            // an item would paint over it.
            if (!IconPanelActive) RedrawHighlightedItemNormal();
            return;
        default: HandleHotKey(key); return;
    }
}

// ---- Pointer zones ----------------------------------------------------------------------

void GraphicAreaZone(TWaitState& s) {
    // The pointer has left the side panel, so hover, focus order and hint there are undone first.
    ReleaseHoveredIconButton();
    ReturnSideMenuToFront();
    CloseButtonHint();
    s.leftDown = MouseButtons == 2;
    // The help shape 254 masks to 126, which ApplyWantedCursorShape would take for a wrong shape
    // and replace; help mode therefore skips it.
    if (!s.helpMode) ApplyWantedCursorShape();
    const bool taken = HandleTransformPanelClick();
    // A left press confirms the code already pending in CommandCode; no new code is chosen here.
    // If the transform panel took the click, CommandReady stays as that call left it.
    if (!taken) CommandReady = MouseButtons == 2 ? 1 : 0;
    // Code 0 and codes from 9900 up are not carried out by a click in the drawing, so the default
    // command takes their place.
    if (CommandCode == 0 || CommandCode >= 9900) {
        TrackUntilButtonsReleased();
        EnterDefaultCommandMode();
        if (!IconPanelActive) RedrawHighlightedItemNormal();
    }
    if (s.leftDown || (CommandRepeatFlags & 2)) {
        if (IsRepeatableCommand()) {
            // The command starts again without a press of its own. Setting leftDown below makes
            // FinishChosenCode treat the choice as one from the graphic area and leave the side
            // menu alone.
            if (CommandRepeatFlags & 2) MouseButtons = 0;
            CommandRepeatFlags |= 1;
            CommandReady = 1;
            s.leftDown = true;
        } else {
            // A command that cannot repeat drops both bits, so flags 3 become 0.
            CommandRepeatFlags &= static_cast<uint8_t>(~3);
        }
    }
    if ((WorkspaceMode == 0 || WorkspaceMode == 5) && MouseButtons == 1) {
        // This replaces whatever code was pending: 1695 near a guide line, 1698 elsewhere.
        CommandCode = IsCursorNearGuideLine() ? 1695 : 1698;
        CommandReady = 1;
    }
}

void ChooseCode(uint16_t code) {
    CommandCode = code;
    CommandReady = 1;
}

// The pointer position the zones test (see IsPointerInRect).
void PointerPosition(int16_t& x, int16_t& y) {
    x = CursorX;
    y = CursorY;
    if (GridVisible && (CursorShape & 0x7F) != kArrowShape) ReadMouse(x, y);
}

// The graphic-window buttons in their order; true when one was under the pointer.
bool GraphicWindowButtons(TWaitState& s) {
    const bool middle = MouseButtons == 1;
    int16_t x = 0, y = 0;
    PointerPosition(x, y);
    TGraphicButton button = ToolbarButtonAt(x, y);
    if (button == TGraphicButton::None) {
        // The layer switch is not among the toolbar buttons and is tested only when none of them
        // was hit.
        if (!IsPointerOnLayerKindSwitch()) return false;
        ChooseCode(middle ? 946 : 945);
        return true;
    }
    switch (button) {
        case TGraphicButton::Search:
            if (middle) {
                ChooseCode(45);
            } else {
                // CommandReady is not set here: 41 becomes the pending code, and a later left
                // press in the graphic area makes it ready.
                CommandCode = 41;
                PressIndexedButton(kToolbarSearchButton);
                TrackUntilButtonsReleased();
                // Bit 0x10 keeps button 6 pressed over several waits until FinishChosenCode sees a
                // code other than 41.
                DisplayFlags |= 0x10;
                if (!IconPanelActive) RedrawHighlightedItemNormal();
                // The help call takes its code by reference; the copy keeps CommandCode from being
                // changed.
                uint16_t code = 41;
                ShowHelpForCodeTestSeam(code, s.helpMode);
                s.helpMode = false;
            }
            return true;
        case TGraphicButton::Help:
            if (middle)
                ChooseCode(7901);
            else
                SwitchHelpModeOn(s);
            break;
        default: ChooseCode(ToolbarButtonCommand(button, middle)); break;
    }
    switch (button) {
        case TGraphicButton::Background:
        case TGraphicButton::Select:
        case TGraphicButton::Pan:
        case TGraphicButton::ShowAll:
        case TGraphicButton::Redraw:
        case TGraphicButton::Help:
        case TGraphicButton::Parameters:
            DrawNamedToolbarButton(button, true);
            // Lets a repeatable code start as soon as the pointer is in the graphic area, without
            // another press.
            if (button == TGraphicButton::Pan) CommandRepeatFlags |= 2;
            if (button == TGraphicButton::Help) DrawMarkF2(HelpButtonRect.X1);
            if (button == TGraphicButton::Parameters) DrawMarkF2(ParameterButtonRect.X1);
            break;
        default: break;
    }
    return true;
}

// The first matching area takes the pass, so the order of the tests decides where areas overlap.
// The graphic area comes first because it alone uses the wanted cursor shape.
void PointerZones(TWaitState& s) {
    if (IsPointerInRect(GraphicArea)) {
        GraphicAreaZone(s);
        return;
    }
    UseArrowInsideWindow();
    if (!s.helpMode) {
        if ((CursorShape & 0x7F) != kArrowShape) {
            HideSoftwareCursor();
            CursorShape = kArrowShape;
        }
    } else if (CursorShape != kHelpShape) {
        HideSoftwareCursor();
        CursorShape = kHelpShape;
    }
    if (IsPointerInRect(MenuBarArea)) {
        CloseButtonHint();
        // The side-menu zone follows the side menu the bar may have selected: the side
        // area computes it at each pass.
        HandleMenuBarTestSeam();
        return;
    }
    if (IsPointerInRect(LayerColumnArea)) {
        // WaitForCommand closes the layer hint in each pass that does not set this.
        s.overLayerColumn = true;
        if (MouseButtons == 2)
            ChooseCode(7927);
        else
            ShowLayerHint();
        return;
    }
    // The rulers count only on a left press; otherwise the pointer goes on to the tests below.
    if ((WorkspaceMode == 0 || WorkspaceMode == 5) && MouseButtons == 2) {
        if (IsPointerInRect(TopRulerArea)) {
            ChooseCode(1696);
            return;
        }
        if (IsPointerInRect(LeftRulerArea)) {
            ChooseCode(1697);
            return;
        }
    }
    if (HandleSideAreaZones()) {
        ShowButtonHint(s.helpMode);
        return;
    }
    // Only buttons 1 and 2 press a toolbar button: 4 & 3 is 0, so button 4 alone just shows the
    // hint.
    if ((MouseButtons & 3) == 0) {
        ShowButtonHint(s.helpMode);
        return;
    }
    GraphicWindowButtons(s);
}

// ---- The chosen code ----------------------------------------------------------------------

void FinishChosenCode(TWaitState& s) {
    // A choice made in the graphic area did not come from the side menu, so no item needs to be
    // drawn normal.
    if (!s.leftDown && !IconPanelActive) {
        CloseButtonHint();
        SetDrawMode(platform::R2_COPYPEN, kColourBlack);
        RedrawHighlightedItemNormal();
    }
    switch (CommandCode) {
        case 40:
            // Code 40 is a switch. The first choice presses button 5 and turns bit 0x20 on; the
            // second releases it, runs 1102 instead, and the exclusive or below turns the bit off.
            if (DisplayFlags & 0x20) {
                DrawIndexedButton(5, false);
                GraphicToolbarButtons[5].Visible = 0;
                CommandCode = 1102;
                TrackUntilButtonsReleased();
            } else {
                PressIndexedButton(5);
            }
            DisplayFlags ^= 0x20;
            break;
        // These buttons stay pressed while their command runs; Prepare releases them at the next
        // wait.
        case 1105: PressIndexedButton(2); break;
        case 1106: PressIndexedButton(3); break;
        case 1107: PressIndexedButton(4); break;
        case 1306: PressIndexedButton(7); break;
        default: break;
    }
    if (s.helpMode) {
        uint16_t code = CommandCode;
        ShowHelpForCodeTestSeam(code, true);
        ResetPointerHint();
        ReleaseGraphicWindowButtons();
        TrackUntilButtonsReleased();
        // Clearing CommandReady keeps the loop running, so the choice shows its topic without
        // being carried out. Help mode covers one choice only.
        CommandReady = 0;
        s.helpMode = false;
    }
    if ((DisplayFlags & 0x10) && CommandCode != 41) {
        DrawIndexedButton(6, false);
        GraphicToolbarButtons[6].Visible = 0;
        DisplayFlags &= static_cast<uint8_t>(~0x10);
    }
}

void Prepare(TWaitState& s) {
    ButtonHintShown = -1;
    // Must come before the drawing below, since the icon panel needs its buttons allocated.
    EnsureToolbar();
    ReleaseGraphicWindowButtons();
    // Releasing the buttons also released these two, but their modes outlast a command, so they
    // are pressed again from DisplayFlags.
    if (DisplayFlags & 0x10) PressIndexedButton(6);
    if (DisplayFlags & 0x20) PressIndexedButton(5);
    if (CommandCode == 1112) DrawNamedToolbarButton(TGraphicButton::Pan, true);
    ReleaseMouse();
    // Drawn with no active objects the stale value is 1; once objects are active, 1 equals 1 and
    // the states are drawn anew.
    if (ActiveBufferInUse == IconPanelStale) RefreshIconPanelStates();
    // Makes the first pass of the loop open the transform panel.
    HandlesPending = 1;
    DrawRunIndicator(false);
    s.helpMode = false;
    RepaintMenusIfPending();
    // A button 4 still held from the last command is waited out; the first pass could otherwise
    // take it as a new press and choose 45.
    if (GetMouseButtons() == 4) TrackUntilButtonsReleased();
}

// The cursor step makes Esc and N a cancel for the loops of a command. At the command wait
// no command runs to be cancelled: Esc puts the active objects back and N is a hot key like
// any other, so the code pending before the step stays and the command chosen next does not
// start with a cancel of its own.
void TakeBackKeyCancel(int32_t pending) {
    if (LastKeyExtended == 0 && (LastKeyCode == 27 || LastKeyCode == 'N')) CalcErrorCode = pending;
}

// A close request of the desktop becomes the quit command at the wait.
bool TakeCloseRequest() {
    if (!CloseRequested) return false;
    // Cleared at once, so one request gives one quit command.
    CloseRequested = false;
    CommandCode = 9999;
    CommandReady = 1;
    return true;
}

}  // namespace

// ---- WaitForCommand -------------------------------------------------------------------------

void WaitForCommand() {
    // Open until the wait ends, however it ends (a session ended by an exception included).
    struct TWaitOpen {
        // Initialised before the constructor body sets the flag, so it holds the earlier value. A
        // wait nested in another thus leaves the flag true when it ends.
        bool outer = CommandWaitOpen;
        TWaitOpen() { CommandWaitOpen = true; }
        ~TWaitOpen() { CommandWaitOpen = outer; }
        TWaitOpen(const TWaitOpen&) = delete;
        TWaitOpen& operator=(const TWaitOpen&) = delete;
    } open;
    TWaitState s;
    Prepare(s);
    do {
        if (HandlesPending) OpenTransformPanel();
        CommandReady = 0;
        // An event left from before would end the loop after a single pass; ViewMode 254 keeps it.
        if (ViewMode != 254) ViewEvent = 0;
        if (TakeCloseRequest()) break;
        // Idle polling (any other value) still hands scripted steps over and never spins.
        AwaitingCommand = true;
        if (IdlePolling == 0 || IdlePolling == 2)
            WaitForMessage();
        else
            PollWithoutWaiting();
        AwaitingCommand = false;
        // Must be read before the cursor step, which may overwrite it with a cancel.
        const int32_t pending = CalcErrorCode;
        TrackCursorWithReadout();
        TakeBackKeyCancel(pending);
        // Asked again because the request may have arrived while waiting or tracking.
        if (TakeCloseRequest()) break;
        // Event 2 does not end the wait.
        if (ViewEvent == 2) ViewEvent = 0;
        s.overLayerColumn = false;
        // Keys come before the zones: a hot key only moves the cursor and sets a left press, which
        // PointerZones then handles in this same pass.
        HandleKey(s);
        if (MouseButtons == 1 && WorkspaceMode == 0) EnterDefaultCommandMode();
        // Opens 45 only if there is something to select, in the active objects or on the layers.
        // Esc is left out because HandleKey has already dealt with it.
        if (MouseButtons == 4 && WorkspaceMode == 0 && IsCursorInRect(GraphicArea) && LastKeyCode != 27 &&
            (ActiveBufferInUse || TotalLayerRecordCount() > 0)) {
            CommandCode = 45;
            CommandReady = 1;
        }
        if (!CommandReady) PointerZones(s);
        if (!s.overLayerColumn) CloseLayerHint();
        // May set CommandReady back to 0 in help mode, and the loop then goes on.
        if (CommandReady) FinishChosenCode(s);
        CloseHintOutsideMenus();
    } while (CommandReady == 0 && ViewEvent == 0);

    CloseLayerHint();
    CloseButtonHint();
    if (ViewEvent == 1) {
        // Code 0 tells the caller that no command was chosen; the transform panel stays open and
        // nothing is logged.
        CommandCode = 0;
    } else {
        CloseTransformPanel();
        LogChosenCommand();
    }
    DrawRunIndicator(true);
    ApplyWantedCursorShape();
    // Counterpart of ReleaseMouse in Prepare: the mouse is free during the wait and captured after
    // it.
    CaptureMouse();
    // Only bit 1 is settled here; UpdateCommandRepeatFlags reads it to decide on bit 2.
    if (IsRepeatableCommand())
        CommandRepeatFlags |= 1;
    else
        CommandRepeatFlags &= static_cast<uint8_t>(~1);
    UpdatePointerHint(0, 0);
}

// ---- Shared pieces ------------------------------------------------------------------------------

uint16_t MiddleClickVariant(uint16_t code) {
    // Codes without a variant come back unchanged: 38 gives 39, 40 stays 40.
    switch (code) {
        case 38: return 39;
        case 618: return 627;
        case 3187: return 3188;
        case 8992: return 8993;
        case 9927: return 3191;
        default: return code;
    }
}

// Has to run while MouseButtons still holds the press that chose the command.
void MapMiddleClickCommand() {
    if (MouseButtons == 1) CommandCode = MiddleClickVariant(CommandCode);
}

// The one list that decides which commands go on after they end. The ranges include both ends: 101
// repeats, 102 does not.
bool IsRepeatableCode(uint16_t c) {
    return c == 69 || c == 84 || (c >= 93 && c <= 101) || (c >= 105 && c <= 107) || c == 114 ||
           (c >= 116 && c <= 121) || c == 611 || (c >= 613 && c <= 618) || (c >= 633 && c <= 635) ||
           (c >= 651 && c <= 653) || c == 1112 || c == 1115;
}

bool IsRepeatableCommand() { return IsRepeatableCode(CommandCode); }

// Decides whether the command just ended goes on. With flags 1 and the left button still held in
// the graphic area they become 3, and the next wait chooses the same code again.
void UpdateCommandRepeatFlags() {
    // A command ended by Enter, which the cursor step turns into the left button, counts as
    // ended by a held left button: Enter leaves no press behind for the poll to find, and
    // the next point of a construction is typed as the first was.
    constexpr uint8_t kEnter = 13;
    // Taken before the poll below, which may replace MouseButtons.
    const bool endedByEnter = MouseButtons == kMouseLeft && LastKeyCode == kEnter;
    PollMouseButtons();
    if (CommandRepeatFlags & 1) {
        if (endedByEnter || GetMouseButtons() == 2)
            CommandRepeatFlags |= 2;
        else
            CommandRepeatFlags &= static_cast<uint8_t>(~2);
        if (IsPointerInRect(GraphicArea)) return;
    }
    // Reached by commands that do not repeat, or with the pointer outside the graphic area: the
    // press is waited out so that it cannot choose anything else.
    TrackUntilButtonsReleased();
    CommandRepeatFlags &= static_cast<uint8_t>(~2);
}

// Picture, mark and bit 0x20 change together: Prepare would press the button again from the bit,
// and code 40 would switch the wrong way.
void ReleaseStartPointButton() {
    DrawIndexedButton(5, false);
    GraphicToolbarButtons[5].Visible = 0;
    DisplayFlags &= static_cast<uint8_t>(~0x20);
}

// With the grid shown and a shape other than the arrow, the position is read from the mouse
// instead of the tracked cursor. All four edges belong to the rectangle.
bool IsPointerInRect(const TScreenRect& rect) {
    int16_t x = CursorX, y = CursorY;
    if (GridVisible && (CursorShape & 0x7F) != kArrowShape) ReadMouse(x, y);
    return x >= rect.X1 && x <= rect.X2 && y >= rect.Y1 && y <= rect.Y2;
}

void ApplyWantedCursorShape() {
    const uint8_t wanted = CursorShapeWanted & 0x7F;
    const uint8_t shape = CursorShape & 0x7F;
    bool differs = false;
    switch (wanted) {
        case 0: case 1: case 2: case 3: case 4: case 7: differs = shape != wanted; break;
        // These shapes come in pairs, and either one is accepted: wanted 8 with 9 on screen
        // changes nothing. A wanted shape in neither list, such as 6, is ignored.
        case 5: case 8: case 10: case 12: case 14: differs = shape != wanted && shape != wanted + 1; break;
        default: return;
    }
    if (!differs) return;
    HideSoftwareCursor();
    CursorShape = wanted;
}

void ReleaseGraphicWindowButtons() {
    for (int i = 1; i <= 7; ++i) {
        if (!GraphicToolbarButtons[i].Visible) continue;
        // Buttons 5 to 7 are drawn only with bit 2 of MenuBarFlags; the mark is cleared in either
        // case.
        if (i < 5 || (MenuBarFlags & 2)) DrawIndexedButton(i, false);
        GraphicToolbarButtons[i].Visible = 0;
    }
    for (const TNamedButton& b : kNamedButtons) {
        if (!b.rect->Visible) continue;
        DrawNamedToolbarButton(b.button, false);
        // The mark is put on again after the button has been redrawn.
        if (b.button == TGraphicButton::Help ||
            (b.button == TGraphicButton::Parameters && GraphicToolbarMode == 1))
            DrawMarkF2(b.rect->X1);
    }
}

void UseArrowInsideWindow() {
    if (CursorX >= 1 && CursorX <= ScreenWidth - 1 && CursorY >= 1 && CursorY <= ScreenHeight - 1) SetArrowCursor();
}

bool IsPointerOnLayerKindSwitch() {
    // Measured from the right edge: at a ScreenWidth of 1024 it covers x 974 to 999 and y 0 to 25,
    // edges included.
    return CursorX >= ScreenWidth - 50 && CursorX <= ScreenWidth - 25 && CursorY >= 0 && CursorY <= 25;
}

// The fixed texts take precedence; other codes are looked up in the menu text file, where the
// first line with the code wins. The result is empty if the file is closed or the code is not
// found.
std::string CommandLogText(uint16_t code) {
    switch (code) {
        case 40: return "MarkPos";
        case 41: return "markieren";
        case 45: return "markieren-SecMenu";
        case 632: return "UnDo";
        case 636: return "ReDo";
        case 945: return "Layer- (3D-) Werkzeug";
        case 1092:
        case 1093: return "CAD-Parameter";
        case 1101: return "Grafik einstellen";
        case 1102: return "Grafik Neu";
        case 1105: return "Grafik NORM";
        case 1106: return "Grafik ZOOM-";
        case 1107: return "Grafik ZOOM+";
        case 1111: return "Grafik Alles";
        case 1113: return "Grafik Hintergrund";
        case 1115: return "Reliefgrafik-Einstellung [N]";
        case 1306: return "Fr\x84serSpur";
        case 3189: return "direct mill auto";
        case 3190: return "direct mill einricht.";
        case 7927: return "SetAktLayer";
        case 9945: return "Relief Datei:";
        case 9946: return "Relief Edit:";
        case 9947: return "Relief Autokorr:";
        case 9948: return "Relief VTR:";
        default: break;
    }
    // The menu text file from its start, up to the first line whose code columns are not a
    // number (four blanks included).
    if (!MenuTextFile.IsOpen()) return "";
    // Moves the file's shared position, so other readers cannot rely on where they left it.
    SeekFile(MenuTextFile, 0);
    for (;;) {
        char buffer[kMenuLineSize];
        int32_t read = 0;
        BlockReadLong(MenuTextFile, buffer, kMenuLineSize, read);
        // A last line without its full line end still counts as long as its text part is complete.
        if (read < kMenuLineText) return "";
        const std::string line(buffer, kMenuLineText);
        int errorPos = 0;
        // Columns 36 to 39 hold the code, columns 0 to 18 the caption.
        const int32_t value = ParseInteger(line.substr(36, 4), errorPos);
        if (errorPos != 0 || line.substr(36, 4) == "    ") return "";
        if (value == code) {
            std::string caption = line.substr(0, 19);
            TrimTrailingBlanks(caption);
            return caption;
        }
    }
}

void WriteCommandLogLine(uint16_t code, const std::string& text) {
    WriteEventLog(code, FormatDateToday() + FormatTimeNow() + " " + text);
}

void LogChosenCommand() {
    // Codes 0 and 7926 leave no log line; a code without a known text is logged with an empty one.
    if (CommandCode == 0 || CommandCode == 7926) return;
    WriteCommandLogLine(CommandCode, CommandLogText(CommandCode));
}

void RepaintMenusIfPending() {
    if (!MenuRepaintPending) return;
    DrawSideMenuAndIconPanel(true);
    // Cleared after the redraw, so several requests before a wait cost one redraw.
    MenuRepaintPending = 0;
}

// Runs no command itself: it places the cursor on the entry and reports a left press. Keys from
// 128 up belong to the menu bar, which gets the key less 128, so 159 asks for 31.
void HandleHotKey(uint8_t key) {
    if (key >= 128) {
        const int16_t x = MenuBarHotKeyXTestSeam(static_cast<uint8_t>(key - 128));
        // A negative position means that the bar has no such hot key.
        if (x < 0) return;
        HideSoftwareCursor();
        CursorX = static_cast<int16_t>(x + 8);
        CursorY = 14;
        MouseButtons = 2;
        return;
    }
    for (int item = 0; item <= SideMenuLastIndex; ++item) {
        // If two items share a key, the first one is taken.
        if (SideMenuHotKeys[item] != key) continue;
        HideSoftwareCursor();
        CursorX = static_cast<int16_t>(MenuPanelX + 2);
        // Item 0 lies one pitch below the top of the area; the 2 puts the cursor just inside the
        // line.
        CursorY = static_cast<int16_t>(SideMenuArea.Y1 + kSideMenuItemPitch * (item + 1) + 2);
        MouseButtons = 2;
        return;
    }
}

// CursorShapeShown and IdlePolling are left alone, because resetting them would change the
// variables they stand for.
void ResetInputLoop() {
    CommandRepeatFlags = 0;
    MenuRepaintPending = 0;
    AwaitingCommand = false;
    CommandWaitOpen = false;
    CursorShapeWanted = 4;
}

}  // namespace zevo
