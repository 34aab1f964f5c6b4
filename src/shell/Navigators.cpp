/*
 * Leads the user through a job as a series of choice menus: a start page picks the job kind, then
 * one shared loop runs the step table of that kind. Control passes from ShowNavigatorStart through
 * RunStartPage and RunNavigatorPage to RunStepAction, which starts the ordinary command or
 * workspace of the current step. NavigatorKind and NavigatorStep outlive the loop, so a page left
 * by Esc or a side-menu step can be resumed by the next call. EnterNavigatorStep and
 * LeaveNavigatorStep must be called as a pair, because the toolbar page, grid steps and menu block
 * travel between them in globals.
 */
#include "shell/Navigators.h"

#include <cstddef>
#include <span>

#include "core/ActiveObjects.h"
#include "core/GeneralSettings.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "drawing/GuideLines.h"
#include "drawing/PointMarkers.h"
#include "exchange/CalculateAndOutput.h"
#include "image/ImageWorkspace.h"
#include "machining/MachiningProperties.h"
#include "platform/Dc.h"
#include "projection/ProjectionWorkspace.h"
#include "shell/ContourClearingWorkspace.h"
#include "shell/IconPanel.h"
#include "shell/MenuBar.h"
#include "shell/MenuText.h"
#include "shell/NavigatorPicture.h"
#include "shell/ProjectCommands.h"
#include "shell/SaveQuestions.h"
#include "shell/ScreenFrame.h"
#include "signs/LayoutLimitsDialog.h"
#include "signs/TextWorkspace.h"
#include "text/HzeFont.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/CurrentLayer.h"
#include "ui/GraphicToolbar.h"
#include "ui/HelpViewer.h"
#include "ui/Palettes.h"
#include "ui/PanelFaces.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/ViewFurniture.h"
#include "ui/Waits.h"

namespace zevo {

uint8_t NavigatorKind = 0;
uint8_t NavigatorStep = 0;
// -1 means nothing was saved; LeaveNavigatorStep then keeps the current toolbar page.
int16_t NavigatorSavedToolbarPage = -1;
float NavigatorSavedGridStepX = 0;
float NavigatorSavedGridStepY = 0;

TestSeam<void(TChoiceMenu& menu)> RunNavigatorMenuTestSeam{RunChoiceMenu};
TestSeam<bool(int16_t& tool, int16_t lastIndex, uint8_t mode)> NavigatorToolDialogTestSeam{ChooseTool};

namespace {


// The information panel.
constexpr int16_t kInfoX1 = 20;
constexpr int16_t kInfoX2 = 676;
constexpr int16_t kInfoRows = 25;
constexpr int16_t kInfoAboveHeader = 34;
constexpr int16_t kInfoLineStep = 14;
constexpr int16_t kInfoFirstLine = 3;
// Six text lines of 14 pixels give 84, enough to clear a bitmap 80 pixels high.
constexpr int16_t kInfoPictureLines = 6;
constexpr uint16_t kHighlightTextColour = 12;
constexpr uint16_t kBarTextColour = 274;
constexpr uint16_t kPlainTextColour = 1;
constexpr int16_t kRampScheme = 1006;

// Messages.
constexpr int16_t kMsgStartTitle = 1252;
constexpr int16_t kMsgStartLine1 = 2190;
constexpr int16_t kMsgStartLine2 = 2191;
constexpr int16_t kMsgEnd = 1687;
constexpr int16_t kMsgNext = 1566;
constexpr int16_t kMsgBack = 1567;
constexpr int16_t kMsgSaveNow = 40;
constexpr int16_t kMsgSaveNowLine2 = 605;
constexpr int16_t kMsgSaving = 597;
constexpr int16_t kStartHelpTopic = 6001;

// Item states of a page.
constexpr uint8_t kItemCurrent = 1;
constexpr uint8_t kItemMove = 2;
constexpr uint8_t kItemGrey = 3;

// Each value has its own case in RunStepAction; a new one needs a case there as well.
enum class StepAction : uint8_t {
    Limits,
    Open,
    Tool,
    GuideLines,
    Text,
    SideMenu,
    MachiningProperty,
    Scanner,
    Stamp,
    Projection,
    Save,
    Output,
};

// One step item of a page: its caption (a message with its length, or a fixed text), its
// picture, help topic and action (with the side menu block of StepAction::SideMenu).
struct TNavigatorStepItem {
    int16_t message;
    int16_t length;
    // When this is not null it wins over message and length, which are then 0 in the tables.
    const char* fixedCaption;
    const char* picture;
    int16_t helpTopic;
    StepAction action;
    // Read for StepAction::SideMenu alone; the other rows carry 0.
    int16_t block;
    uint16_t code = 0;  // the command code of the step's routine (its caption while it is not built)
};

struct TNavigatorPage {
    int16_t titleMessage;
    const char* pictureFile;
    // Width comes before height here, while ShowNavigatorInfo takes the height first.
    int16_t pictureWidth;
    int16_t pictureHeight;
    std::span<const TNavigatorStepItem> steps;  // the limit of AdvanceNavigatorStep is their count - 1
};

// Row order is menu order: row 0 answers choice 1. With 8 rows, choices 9, 10 and 11 are next,
// back and end.
constexpr TNavigatorStepItem kSignSteps[] = {
    {1682, -29, nullptr, "Grenzen", 6011, StepAction::Limits, 0, 20},
    {1681, -29, nullptr, "oeffnen", 6012, StepAction::Open, 0},
    {1683, -29, nullptr, "Werkzeug", 6013, StepAction::Tool, 0, 944},
    {1138, 29, nullptr, "HIFangen", 6014, StepAction::GuideLines, 0, 1698},
    {1684, -29, nullptr, "Text", 6015, StepAction::Text, 0},
    {0, 0, "CAD", "zeichnen", 6016, StepAction::SideMenu, 4},
    {739, 12, nullptr, "Speiche", 6017, StepAction::Save, 0},
    {0, 0, "direct mill", "ExportFr", 6018, StepAction::Output, 0},
};

// The side-menu row is the fifth of nine. Choosing it ends the page but still moves the step on,
// so reopening the page lands on the MachiningProperty row.
constexpr TNavigatorStepItem kFrontPanelSteps[] = {
    {1682, -29, nullptr, "Grenzen", 6011, StepAction::Limits, 0, 20},
    {1681, -29, nullptr, "oeffnen", 6012, StepAction::Open, 0},
    {1683, -29, nullptr, "Werkzeug", 6013, StepAction::Tool, 0, 944},
    {1138, 29, nullptr, "HIFangen", 6014, StepAction::GuideLines, 0, 1698},
    {0, 0, "CAD", "zeichnen", 6016, StepAction::SideMenu, 4},
    {1431, -29, nullptr, "Bohrung", 6019, StepAction::MachiningProperty, 0, 861},
    {1684, -29, nullptr, "Text", 6015, StepAction::Text, 0},
    {739, 12, nullptr, "Speiche", 6017, StepAction::Save, 0},
    {0, 0, "direct mill", "ExportFr", 6018, StepAction::Output, 0},
};

// Four of the eleven rows are side-menu steps (blocks 3, 4, 6 and 7), so a complete walk leaves
// and reopens the page four times.
constexpr TNavigatorStepItem kStampSteps[] = {
    {1682, -29, nullptr, "Grenzen", 6011, StepAction::Limits, 0, 20},
    {1681, -29, nullptr, "oeffnen", 6012, StepAction::Open, 0},
    {1693, -29, nullptr, "Scanner", 6022, StepAction::Scanner, 0, 9917},
    {0, 0, "Layout", "Grenzen", 6023, StepAction::SideMenu, 3},
    {4192, -29, nullptr, "zeichnen", 6016, StepAction::SideMenu, 4},
    {1690, -29, nullptr, "EckeImRa", 6020, StepAction::SideMenu, 6},
    {1684, -29, nullptr, "Text", 6015, StepAction::Text, 0},
    {1694, -29, nullptr, "BahnChec", 6024, StepAction::SideMenu, 7},
    {1695, -29, nullptr, "Stempel", 6025, StepAction::Stamp, 0, 9929},
    {1696, -29, nullptr, "Projektionen", 6026, StepAction::Projection, 0},
    {1697, -29, nullptr, "Speiche", 6017, StepAction::Save, 0},
};

constexpr TNavigatorPage kSignPage{1680, kSignNavigatorPicture, 150, 113, kSignSteps};
constexpr TNavigatorPage kFrontPanelPage{1688, kFrontPanelNavigatorPicture, 380, 88, kFrontPanelSteps};
constexpr TNavigatorPage kStampPage{1692, kStampNavigatorPicture, 226, 150, kStampSteps};

// ---- Section 0 and the guide lines ------------------------------------------------------

bool DrawingHasData() {
    // Either kind of content is enough: the Open step then offers to save, and the Save and Output
    // steps go ahead instead of reporting that there are no objects.
    bool layers = false, texts = false;
    DrawingHasContent(layers, texts);
    return layers || texts;
}

// ---- Step actions -------------------------------------------------------------------------

// Runs a workspace step between EnterNavigatorStep and LeaveNavigatorStep (0).
template <class F>
void RunWorkspaceStep(F run) {
    // LeaveNavigatorStep has to follow on every path out of run, since the grid steps stay 0 and
    // the side menu flag stays off until it is called.
    EnterNavigatorStep();
    run();
    LeaveNavigatorStep(0);
}

// The state of one run of a page.
struct TPageRun {
    // Belongs to one call of RunNavigatorPage, so a page that is left and reopened switches the
    // guide lines on again.
    bool guideLinesShown = false;  // the guide lines were switched on in this run
};

// Does a step's action; false when the page ends (a side-menu step).
bool RunStepAction(const TNavigatorStepItem& step, TPageRun& run) {
    switch (step.action) {
        case StepAction::Limits: {
            const int16_t answer = SaveBeforeQuery(0, 1);
            // Answers 0 and 3 skip the limits menu, yet the step still counts as done: true keeps
            // the page running and the caller moves on.
            if (answer != 0 && answer != 3) ShowLayoutLimitsMenu();
            return true;
        }
        case StepAction::Open:
            // The question is asked only when there is something to lose. Answering no skips the
            // save alone; the import below runs either way.
            if (DrawingHasData()) {
                const bool yes =
                    AskYesNoTwoLines(GetMessageText(kMsgSaveNow, -39), GetMessageText(kMsgSaveNowLine2, -39));
                WaitMouseButtonsUp();
                if (yes) {
                    ShowStatusText(GetMessageText(kMsgSaving, -39));
                    SaveProject(true);
                }
            }
            ImportVectorFile(0);
            return true;
        case StepAction::Tool: {
            // The dialog receives a copy of CurrentLayer by reference, so a tool it writes back
            // there does not change CurrentLayer through this variable.
            int16_t tool = CurrentLayer;
            NavigatorToolDialogTestSeam(tool, MaxLayer, 2);
            return true;
        }
        case StepAction::GuideLines:
            // Switching on happens once in a page run, so a user who turns the guide lines off and
            // comes back to this step with the back item does not have them forced on again.
            if (!run.guideLinesShown) {
                run.guideLinesShown = true;
                TGuideLines guides{};
                // The whole section is read first because it is written back whole; writing a
                // fresh structure would wipe the other guide-line settings.
                ReadParamSection(kGuideLineSection, &guides, sizeof guides);
                const bool wasOff = guides.Byte440 == 0;
                guides.Byte440 = 1;
                guides.Byte441 = 1;
                WriteParamSection(kGuideLineSection, &guides, sizeof guides);
                // The view is redrawn only if byte 440 was 0 before, as otherwise it already
                // counted as on.
                if (wasOff) RefreshView(2);
            }
            RunGuideLineCommand(0);
            return true;
        case StepAction::Text:
            // The text command runs with the side menu flag off and under code 9920. Afterwards
            // the flag is set to 1 whatever it was before, and CommandCode is not put back here.
            SideMenuFlag = 0;
            CommandCode = 9920;
            RunTextCommand();
            SideMenuFlag = 1;
            return true;
        // False ends the page loop, because the selected block has to be worked from the main menu
        // while the navigator is closed.
        case StepAction::SideMenu: SelectMenuBlock(step.block); return false;
        case StepAction::MachiningProperty: RunMachiningPropertyCommand(0); return true;
        case StepAction::Scanner:
            RunWorkspaceStep([] {
                // The font and the point markers are given up before the image workspace starts;
                // the order matters if either is needed inside it.
                ReleaseFont();
                FreePointMarkers();
                RunImageWorkspace(17);
            });
            return true;
        case StepAction::Stamp:
            RunWorkspaceStep([] {
                FreePointMarkers();
                RunContourClearingWorkspace(29, true);
            });
            return true;
        case StepAction::Projection: RunWorkspaceStep([] { RunProjectionWorkspace(31); }); return true;
        case StepAction::Save:
            if (DrawingHasData())
                SaveProject(true);
            else
                ShowErrorMessage(kMsgNoObjects);
            return true;
        case StepAction::Output:
            if (DrawingHasData())
                CalculateAndOutput(7);
            else
                ShowErrorMessage(kMsgNoObjects);
            return true;
    }
    // Reached by no listed action, since each case returns; it gives the function a result on
    // every path.
    return true;
}

std::string StepCaption(const TNavigatorStepItem& step) {
    return step.fixedCaption ? std::string(step.fixedCaption) : GetMessageText(step.message, step.length);
}

// A page: its menu repeats until it gives 0.
void RunNavigatorPage(const TNavigatorPage& page) {
    // The three moving items follow the steps, so their numbers depend on the table. The stamp
    // page has 11 steps: next is 12, back 13 and end 14, and the menu needs room for 14 items.
    const auto count = static_cast<int16_t>(page.steps.size());
    const int16_t next = static_cast<int16_t>(count + 1);
    const int16_t back = static_cast<int16_t>(count + 2);
    const int16_t end = static_cast<int16_t>(count + 3);
    const std::string title = GetMessageText(page.titleMessage, -29);
    const std::string picture = ProgramFolder + page.pictureFile;
    TPageRun run;
    for (;;) {
        // NavigatorStep is a global that may hold a value from elsewhere. It indexes both
        // page.steps and the item states below, so it is held to the last row; the tables must
        // therefore not be empty.
        if (NavigatorStep >= count) NavigatorStep = static_cast<uint8_t>(count - 1);
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = 30;
        menu.Y = HeaderHeight;
        for (int16_t i = 0; i < count; ++i) {
            menu.Items[i] = StepCaption(page.steps[i]);
            menu.ItemPictures[i] = page.steps[i].picture;
            // All steps start grey; the current one is overwritten after the loop, so exactly one
            // step item is active in each round.
            menu.ItemStates[i] = kItemGrey;
        }
        menu.Items[next - 1] = GetMessageText(kMsgNext, 10);
        menu.ItemPictures[next - 1] = "weiterv";
        menu.Items[back - 1] = GetMessageText(kMsgBack, 10);
        menu.ItemPictures[back - 1] = "zurueckv";
        menu.Items[end - 1] = GetMessageText(kMsgEnd, -29);
        menu.ItemPictures[end - 1] = "EndNavig";
        menu.ItemStates[NavigatorStep] = kItemCurrent;
        menu.ItemStates[next - 1] = menu.ItemStates[back - 1] = menu.ItemStates[end - 1] = kItemMove;

        // The panel is opened and closed in each round because its help topic follows the current
        // step. It is closed before the step's action runs, so the action does not draw under it.
        TPopupPanel info;
        ShowNavigatorInfo(title, 27, page.steps[NavigatorStep].helpTopic, page.pictureHeight, page.pictureWidth,
                          picture, info);
        RunNavigatorMenuTestSeam(menu);
        ClosePanel(info);

        const int16_t choice = menu.Choice;
        // 0 is Esc and leaves the loop with kind and step kept. Any other positive choice reopens
        // the menu unless a branch below decides otherwise.
        bool goOn = choice > 0;
        if (choice >= 1 && choice <= count) {
            // Choices count from 1 and steps from 0, so with NavigatorStep 2 only choice 3 runs.
            // Another step item falls through and the menu simply comes back.
            if (choice == NavigatorStep + 1) {
                const TNavigatorStepItem& step = page.steps[choice - 1];
                const uint16_t outer = DispatchedCommand;
                // The step's command runs under its own code, for example 20 for the limits step,
                // and the code of the caller is put back afterwards. Rows with code 0 run under
                // the caller's code.
                if (step.code != 0) DispatchedCommand = step.code;
                goOn = RunStepAction(step, run);
                DispatchedCommand = outer;
            }
        } else if (choice == next) {
            // At the last step the signal sounds and the step stays; the pages do not wrap round.
            if (NavigatorStep + 1 < count)
                ++NavigatorStep;
            else
                SignalError();
        } else if (choice == back) {
            if (NavigatorStep > 0)
                --NavigatorStep;
            else
                SignalError();
        } else if (choice == end) {
            goOn = false;
            // Clearing the kind makes the next call show the start page again. The
            // navigator-active flag is left set; only the end item of the start page clears it.
            NavigatorKind = kNavigatorNone;
            NavigatorStep = 0;
        }
        // Called after the action and before the return, so a side-menu step moves on although the
        // page closes. The choices next, back and end lie above the limit and change nothing here.
        AdvanceNavigatorStep(choice, static_cast<int16_t>(count - 1));
        if (!goOn) return;
    }
}

// bit selects the item in the kinds mask and kind is the value stored in NavigatorKind. They
// differ for the stamp: bit 8, kind 4.
struct TStartItem {
    uint8_t bit;
    uint8_t kind;
    int16_t message;
    const char* picture;
};

constexpr TStartItem kStartItems[] = {
    {1, kNavigatorSign, 1700, "Schild"},
    {2, kNavigatorFrontPanel, 1701, "Frontplatte"},
    {8, kNavigatorStamp, 1703, "Stempel"},
};
// Must differ from every job kind and from 0, which stands for Esc.
constexpr uint8_t kEndKind = 99;

// Kept outside RunStartPage because the menu holds only a pointer to it.
TChoiceMenuInfoLines StartInfoLines;

// The start page; the chosen kind, kEndKind for the end item, 0 for Esc.
uint8_t RunStartPage(uint8_t kinds) {
    TPopupPanel info;
    ShowNavigatorInfo(GetMessageText(kMsgStartTitle, 29), 38, kStartHelpTopic, 0, 0, std::string(), info);
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = 30;
    menu.Y = HeaderHeight;
    menu.PictureFile = "BUCHREGAL";
    menu.PictureWidth = 60;
    menu.PictureHeight = 60;
    // The array keeps its text between runs and only two lines are set below, so the rest is
    // emptied first.
    for (auto& line : StartInfoLines) line = "";
    StartInfoLines[0] = GetMessageText(kMsgStartLine1, 39);
    StartInfoLines[1] = GetMessageText(kMsgStartLine2, 39);
    menu.InfoLines = &StartInfoLines;
    // Maps the position in the menu to the kind, since items left out by the mask close the gaps.
    // With kinds 10 the menu shows front panel, stamp and end, and choice 2 gives itemKinds[1],
    // the stamp kind 4.
    uint8_t itemKinds[kChoiceMenuItems] = {};
    int n = 0;
    for (const TStartItem& item : kStartItems) {
        if ((kinds & item.bit) == 0) continue;
        menu.Items[n] = GetMessageText(item.message, -29);
        menu.ItemPictures[n] = item.picture;
        itemKinds[n++] = item.kind;
    }
    menu.Items[n] = GetMessageText(kMsgEnd, -29);
    menu.ItemPictures[n] = "EndNavig";
    menu.ItemStates[n] = kItemMove;
    itemKinds[n++] = kEndKind;
    RunNavigatorMenuTestSeam(menu);
    ClosePanel(info);
    // Anything outside the n filled items counts as Esc, which also keeps the index below within
    // the filled part.
    if (menu.Choice < 1 || menu.Choice > n) return 0;
    return itemKinds[menu.Choice - 1];
}

}  // namespace

void ResetNavigators() {
    NavigatorKind = kNavigatorNone;
    NavigatorStep = 0;
    NavigatorSavedToolbarPage = -1;
    NavigatorSavedGridStepX = 0;
    NavigatorSavedGridStepY = 0;
    for (auto& line : StartInfoLines) line = "";
}

// Ties the named field to the documented byte position; a change to the layout of TGeneralSettings
// that moves it stops the build.
static_assert(offsetof(TGeneralSettings, Options106) == kNavigatorFlagByte);

bool NavigatorActiveFlag() {
    TGeneralSettings g{};
    ReadParamSection(kGeneralSection, &g, sizeof g);
    return (g.Options106 & kNavigatorActiveBit) != 0;
}

void SetNavigatorActiveFlag(bool on) {
    TGeneralSettings g{};
    // The section is read whole, one bit is changed and the whole is written back, so the other
    // settings keep their values. An old byte of 3 becomes 7 when switched on, and 7 becomes 3
    // when switched off.
    ReadParamSection(kGeneralSection, &g, sizeof g);
    const uint8_t old = g.Options106;
    const uint8_t now = on ? static_cast<uint8_t>(old | kNavigatorActiveBit)
                           : static_cast<uint8_t>(old & ~kNavigatorActiveBit);
    if (now == old) return;
    g.Options106 = now;
    WriteParamSection(kGeneralSection, &g, sizeof g);
}

// There is one set of saved values, so calls must not nest: a second call before
// LeaveNavigatorStep would save the grid steps already set to 0 and lose the real ones.
void EnterNavigatorStep() {
    NavigatorSavedToolbarPage = ToolbarPageCode;
    GraphicToolbarMode = 2;
    NavigatorSavedGridStepX = GridStepX;
    NavigatorSavedGridStepY = GridStepY;
    GridStepX = 0;
    GridStepY = 0;
    GridVisible = 0;
    PutActiveObjectsBack();
    SetMenuBarFlags(0);
    RestoreMenuBlock = CurrentMenuBlock;
    SideMenuFlag = 0;
    ResetGraphicAreaLayout();
}

void LeaveNavigatorStep(uint8_t redraw) {
    const uint16_t code = CommandCode;  // the code the workspace ended with survives the menus
    GraphicToolbarMode = 1;
    GridStepX = NavigatorSavedGridStepX;
    GridStepY = NavigatorSavedGridStepY;
    SideMenuFlag = 1;
    // Needs the RestoreMenuBlock that EnterNavigatorStep stored, and runs after the side menu flag
    // is on again.
    SelectMenuBlock(RestoreMenuBlock);
    SetMenuBarFlags(7);
    WorkspaceMode = 0;
    ViewMode = 2;
    ApplyGraphicAreaLayout();
    if (redraw & 1)
        RefreshView(2);
    else
        ShowWorldRect(PlateRect, 2);
    if (NavigatorSavedToolbarPage >= 0) ToolbarPageCode = NavigatorSavedToolbarPage;
    CommandCode = code;
}

void AdvanceNavigatorStep(int16_t choice, int16_t limit) {
    // The limit is the number of steps less 1. With 8 steps it is 7: choosing item 6 at step 5
    // moves to step 6, but item 7 stays where it is, and the last step is reached through the next
    // item.
    if (choice < limit && choice == NavigatorStep + 1) ++NavigatorStep;
}

void ShowNavigatorInfo(const std::string& title, int16_t column, int16_t helpTopic, int16_t pictureHeight,
                       int16_t pictureWidth, const std::string& pictureFile, TPopupPanel& panel) {
    HideSoftwareCursor();
    panel.X1 = kInfoX1;
    panel.X2 = kInfoX2;
    panel.Y1 = static_cast<int16_t>(HeaderHeight - kInfoAboveHeader);
    panel.Rows = kInfoRows;
    // 25 rows of 16 pixels make the panel 400 high, with Y2 being its last pixel row, Y1 + 399.
    panel.Y2 = static_cast<int16_t>(panel.Y1 + kInfoRows * 16 - 1);
    OpenPanel(panel);
    DrawPanelFrame(panel, title);
    const int16_t ix1 = static_cast<int16_t>(panel.X1 + 8), iy1 = static_cast<int16_t>(panel.Y1 + 32);
    const int16_t ix2 = static_cast<int16_t>(panel.X2 - 8), iy2 = static_cast<int16_t>(panel.Y2 - 8);
    DrawPaletteRamp(iy1, ix1, iy1, ix2, iy2);
    SetReliefPaletteKind(kRampScheme);
    DrawSunkenEdge(ix1, iy1, ix2, iy2);
    DrawPanelEdge(ix1 - 4, iy1 - 4, ix2 + 4, iy2 + 4);

    // Columns are 8 pixels wide: column 27 of the job pages starts the text at 20 + 16 + 216 =
    // 252, column 38 of the start page at 340.
    const int x = panel.X1 + 16 + column * 8;
    const int y = panel.Y1 + 8;
    // An empty name means no picture, as on the start page. For the sign page, 150 wide, the left
    // edge is 676 - 8 - 150 = 518.
    if (!pictureFile.empty())
        DrawNavigatorPicture(pictureFile, static_cast<int16_t>(panel.X2 - 8 - pictureWidth),
                             static_cast<int16_t>(panel.Y2 - 8 - pictureHeight), pictureHeight, pictureWidth);
    THelpTopic help;
    // Without the topic the panel stays open with its frame and picture, and the caller still has
    // to close it.
    if (!ReadHelpTopic(helpTopic, help)) return;
    ExpandHelpIncludes(help);
    SetCopyMode();
    int line = kInfoFirstLine;
    for (int16_t i = 0; i < help.Count; ++i) {
        const std::string text = help.Lines[i].str();
        const int ly = y + line * kInfoLineStep;
        // An empty line has no first character to test; the blank makes it a plain line that still
        // takes up its 14 pixels.
        const char marker = text.empty() ? ' ' : text[0];
        if (marker == '&') {
            // The rest of the line, up to 32 characters after the marker, names the bitmap.
            DrawBitmapResource(x, ly, 256, 80, text.substr(1, 32), platform::SRCCOPY);
            line += kInfoPictureLines;
            continue;
        }
        if (marker == '!') {
            SetDrawColour(kHighlightTextColour);
            DrawLabelText(x, ly, text.substr(1));
        } else if (marker == '|') {
            SetDrawColour(kBarTextColour);
            DrawLabelText(x, ly, text.substr(1));
        } else {
            SetDrawColour(kPlainTextColour);
            DrawLabelText(x, ly, text);
        }
        ++line;
    }
}

void RunSignNavigatorPage() { RunNavigatorPage(kSignPage); }
void RunFrontPanelNavigatorPage() { RunNavigatorPage(kFrontPanelPage); }
void RunStampNavigatorPage() { RunNavigatorPage(kStampPage); }

void ShowNavigatorStart(bool open, uint8_t kinds) {
    // With open false the call acts only if the navigator is already active; with open true it
    // becomes active first.
    if (!NavigatorActiveFlag()) {
        if (!open) return;
        SetNavigatorActiveFlag(true);
    }
    // A kind left from an earlier page skips the start page, and NavigatorStep still holds the
    // place reached.
    if (NavigatorKind == kNavigatorNone) {
        const uint8_t kind = RunStartPage(kinds);
        if (kind == kEndKind) {
            NavigatorKind = kNavigatorNone;
            NavigatorStep = 0;
            SetNavigatorActiveFlag(false);
            return;
        }
        // Esc gives kind 0, for which the switch below runs no page; the active flag stays set, so
        // the next call shows the start page again.
        NavigatorKind = kind;
    }
    switch (NavigatorKind) {
        case kNavigatorSign: RunSignNavigatorPage(); break;
        case kNavigatorFrontPanel: RunFrontPanelNavigatorPage(); break;
        case kNavigatorStamp: RunStampNavigatorPage(); break;
        default: break;
    }
}

}  // namespace zevo
