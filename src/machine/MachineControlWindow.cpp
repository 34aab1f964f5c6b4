/*
 * Runs the machine control window as a command loop of its own. RunMachineControlWindow copies the
 * machine section into a private record, surveys the path file and, when the survey status is 0 or
 * more, waits for command codes until one reaches the end code. Each code is looked up in a table
 * whose routines take no arguments, so they find their window through g_window, which is set only
 * around the call. The menus and pages work on the record copy and the run context held by that
 * window. A second pointer, g_shownWindow, lets a repaint restore the side menu and the summary
 * while the loop is up.
 */
#include "machine/MachineControlWindow.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "core/CommandTable.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/RoutineTrace.h"
#include "core/ScopedValue.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "exchange/ExportAids.h"
#include "machine/MachineDispatcher.h"
#include "machine/GuidedMachineSetup.h"
#include "machine/MachineErrors.h"
#include "machine/MachineParameterPages.h"
#include "machine/MachineRecordFile.h"
#include "machine/MachineRunOptionPages.h"
#include "machine/MachineTypeChooser.h"
#include "machine/MachineSummary.h"
#include "machine/PathRunContext.h"
#include "machine/RunPathCommand.h"
#include "machine/TeachInRecording.h"
#include "machine/ToolStationPages.h"
#include "text/WorkspaceMenus.h"
#include "ui/CursorTracking.h"
#include "ui/HelpViewer.h"
#include "ui/NotAvailable.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/TabBox.h"
#include "ui/Waits.h"
#include "ui/WorkspaceRepaint.h"
#include "ui/ZoomCommands.h"

namespace zevo {

Hook<void()> RunMcgRectangleProbeHook{[] { ShowCommandNotAvailable("RunMcgRectangleProbe"); }};
Hook<void(TMachineRecord&, TPathRunContext&)> RunProbeAndMillMenuHook{
    [](TMachineRecord&, TPathRunContext&) { ShowCommandNotAvailable("RunProbeAndMillMenu"); }};
Hook<void(TMachineRecord&, TPathRunContext&)> RunZeroPointDialogHook{
    [](TMachineRecord&, TPathRunContext&) { ShowCommandNotAvailable("RunZeroPointDialog"); }};

namespace {

// Messages.
constexpr int16_t kMsgParameterMenuTitle = 1256;
// The order matters: entry i becomes button i + 1, the case number in MachineParameterMenu. Moving
// a number here without moving its case puts a caption on the wrong page.
constexpr int16_t kMsgParameterButtons[6] = {959, 960, 961, 962, 963, 692};
constexpr int16_t kMsgSetupMenuTitle = 1257;
constexpr int16_t kMsgSetupButtons[3] = {964, 965, 966};
constexpr int16_t kMsgClampMenuTitle = 1258;
// Entry 0 also gives the caption for the zero point dialog in MachineClampMenu, so it must stay
// the text of button 1.
constexpr int16_t kMsgClampButtons[4] = {968, 969, 970, 971};
constexpr int16_t kMsgTeachInButton = 2147;
constexpr int16_t kMsgTypeUnsupported = 2443;
constexpr int16_t kMsgCheckMachineType = 1605;
constexpr int16_t kMsgSetupFirst[3] = {1995, 1996, 1997};
constexpr int16_t kMsgRunFileWithoutHeader = 840;
constexpr int16_t kMsgRunFileUnusable = 42;
constexpr int16_t kMsgRunToolListCaption = 1509;
constexpr uint16_t kHelpRunToolChanged = 7801;

constexpr uint8_t kViewModeWindow = 20;  // the window's redraws
constexpr uint8_t kViewModeRun = 97;     // while a run or preview draws
constexpr uint8_t kArrowShape = 4;
// A negative status keeps RunMachineControlWindow from entering its loop; EditRunToolTable tells
// this one from other unusable files to pick its message.
constexpr int16_t kSurveyNoHeader = -1;

// Side-menu items (0-based) the machine type switches.
constexpr int kTypeNameItem = 0;
constexpr int kSetupItems[3] = {2, 4, 10};
constexpr int kMcgOnlyItem = 14;

// The bytes of a tool record compared after the tool list: the eleven 4-byte values from
// the depth on and the byte after them.
constexpr size_t kComparedFrom = offsetof(TToolRecord, FEt);
// 45 bytes in one raw comparison, so it depends on the field order of TToolRecord: a field
// inserted after FEt shifts what counts as a change. The name is compared separately.
constexpr size_t kComparedBytes = 11 * 4 + 1;

// The window's state from entry to exit.
struct TMachineWindow {
    // A copy private to this window: pages change it in place, and it is dropped on exit.
    std::unique_ptr<TMachineRecord> Machine;
    // The type the menus and guards go by, held beside the record's own MachineType;
    // ChooseMachineType is handed both.
    uint8_t WindowType = 0;
    // 0 or more means the caller fixed the type, and command 3208 then does nothing; below 0 the
    // stored type applies and may be changed.
    int16_t GivenType = -1;
    TPathRunContext Context;
    std::string PathFile;
};

// The second half is a range test, so it relies on the numbering: any type constant placed between
// Gravograph and Roland 2D is also treated as having no setup.
bool IsTypeWithoutSetup(uint8_t type) {
    return type == kMachineVhf || (type >= kMachineGravograph && type <= kMachineRoland2D);
}

// The types whose port page and station pages are served: all but 1 (none) and 3 (program).
bool HasMachineLink(uint8_t type) { return type != kMachineNone && type != kMachineDinIso; }

TJobSummary SummaryOf(const TPathRunContext& context) {
    TJobSummary job;
    job.ToolCount = context.ToolCount;
    job.SpecialToolCount = context.HighNumberTools;
    if (!context.Tools || !context.ToolStats) return job;
    for (int16_t t = 0; t < context.ToolCount && t < kRunToolCount; ++t) {
        job.PathLength += context.Tools[t].PathUsed;
        job.MaxDepth = std::max(job.MaxDepth, context.ToolStats[t].MaxDepth);
    }
    return job;
}

// ---- The button boxes -------------------------------------------------------------------------

// Opens the box with the title and buttons and runs `act` (button counted from 1) for
// every click on a button until the box is closed. Nothing runs before the first click.
template <typename Act>
void RunButtonBox(int16_t title, const std::vector<int16_t>& buttons, Act act) {
    TTabBox box;
    box.Title = GetMessageText(title, -40);
    // Buttons beyond the tabs a box can hold are left out, so the index never runs past
    // TabCaptions.
    for (size_t i = 0; i < buttons.size() && i < static_cast<size_t>(kTabBoxTabs); ++i)
        box.TabCaptions[i] = GetMessageText(buttons[i], -39);
    OpenTabBox(box);
    for (;;) {
        RunTabBox(box);
        // A negative selection is the box being closed. Otherwise Selected counts from 0 and the
        // callers' cases from 1, so the first button arrives as 1.
        if (box.Selected < 0) break;
        act(box.Selected + 1);
    }
    CloseTabBox();
}

// ---- The loop's commands ---------------------------------------------------------------------

void RedrawPathFile(const TMachineWindow& w) { RedrawInRect(w.PathFile, PlateRect, kViewModeWindow); }

// Brackets a run or preview with its own view mode. Afterwards the mode is set to the window's
// fixed value, not to whatever it was before, so this suits calls from the window loop only.
void RunPathCommandFromWindow(TMachineWindow& w, int16_t mode) {
    ViewMode = kViewModeRun;
    RunPathCommand(*w.Machine, w.Context, mode);
    ViewMode = kViewModeWindow;
}

// The type is tested before the setup flag, so an unsupported type gets its own warning and not
// the advice to do the setup first. MachineSetupMenu uses the same two tests in the same order.
void StartGuidedMachineSetup(TMachineWindow& w) {
    if (RefuseUnsupportedType(w.WindowType)) return;
    if (w.Machine->MachineSetupDone == 0) {
        ShowSetupFirstWarning();
        return;
    }
    RunGuidedMachineSetup(*w.Machine);
}

// The window the routine of a row works on, set by RunWindowCommand for its call.
TMachineWindow* g_window = nullptr;
// Valid only while RunWindowCommand is running a row; at other times g_window may be null and this
// would dereference it.
TMachineWindow& Window() { return *g_window; }

void RedrawWindowPathFile() { RedrawPathFile(Window()); }
void ZoomOutWindowView() { ZoomOutView(Window().PathFile, kViewModeWindow); }
void ZoomWindowByRectangle() { ZoomByRectangle(Window().PathFile, kViewModeWindow); }
// After a change of type the menu block is selected first and then the type name and item states
// are set, the same order as on entry. WindowType must already hold the new type by then, which is
// why it is passed to the chooser.
void ChooseWindowMachineType() {
    TMachineWindow& w = Window();
    if (w.GivenType < 0 && ChooseMachineType(*w.Machine, w.WindowType)) {
        SelectMenuBlockHook(kMachineMenuBlock);
        SetMenuItemSuffixHook(kTypeNameItem, MachineTypeName(w.WindowType));
        SetMachineMenuStates(w.WindowType);
    }
}
void MachineParameterMenuCommand() { MachineParameterMenu(*Window().Machine, Window().Context, Window().WindowType); }
void MachineSetupMenuCommand() { MachineSetupMenu(*Window().Machine, Window().Context, Window().WindowType); }
void MachineClampMenuCommand() { MachineClampMenu(*Window().Machine, Window().Context, Window().WindowType); }
void StartGuidedMachineSetupCommand() { StartGuidedMachineSetup(Window()); }
void EditRunToolTableCommand() { EditRunToolTable(Window().Context); }
// Calls RunPathCommand directly, so the view mode stays the window's and no redraw of the path
// file follows.
void RunToolChangeFromWindow() { RunPathCommand(*Window().Machine, Window().Context, kToolChangeRun); }
// The path file is redrawn only after the view mode is back to the window's, since RedrawPathFile
// is meant for that mode. The two previews below do no such redraw.
void RunPathFromStart() {
    RunPathCommandFromWindow(Window(), kRunFromStart);
    RedrawPathFile(Window());
}
void RunPathFromChosenStart() {
    RunPathCommandFromWindow(Window(), kRunFromChosenStart);
    RedrawPathFile(Window());
}
void PreviewWholePath() { RunPathCommandFromWindow(Window(), kPreviewWhole); }
void PreviewPathFromChosenStart() { RunPathCommandFromWindow(Window(), kPreviewFromChosenStart); }
void RunProbeAndMillMenuFromWindow() { RunProbeAndMillMenuHook(*Window().Machine, Window().Context); }
void RunMcgRectangleProbeFromWindow() { RunMcgRectangleProbeHook(); }

// The machine window's commands. One row a line: {code, last code, routine, "routine",
// flags} (tools/check_menu_codes.py reads the rows in this layout). A code in no row does
// nothing.
constexpr CommandRow kMachineWindowCommands[] = {
    {1101, 1101, RedrawWindowPathFile, "RedrawWindowPathFile", kRowPlain},
    {1105, 1105, RedrawWindowPathFile, "RedrawWindowPathFile", kRowPlain},
    {1106, 1106, ZoomOutWindowView, "ZoomOutWindowView", kRowPlain},
    {1107, 1107, ZoomWindowByRectangle, "ZoomWindowByRectangle", kRowPlain},
    {3208, 3208, ChooseWindowMachineType, "ChooseWindowMachineType", kRowPlain},
    {3209, 3209, MachineParameterMenuCommand, "MachineParameterMenuCommand", kRowPlain},
    {3210, 3210, MachineSetupMenuCommand, "MachineSetupMenuCommand", kRowPlain},
    {3211, 3211, MachineClampMenuCommand, "MachineClampMenuCommand", kRowPlain},
    {3214, 3214, StartGuidedMachineSetupCommand, "StartGuidedMachineSetupCommand", kRowPlain},
    {3218, 3218, EditRunToolTableCommand, "EditRunToolTableCommand", kRowPlain},
    {3223, 3223, RunToolChangeFromWindow, "RunToolChangeFromWindow", kRowPlain},
    {3224, 3224, RunPathFromStart, "RunPathFromStart", kRowPlain},
    {3225, 3225, RunPathFromChosenStart, "RunPathFromChosenStart", kRowPlain},
    {3226, 3226, PreviewWholePath, "PreviewWholePath", kRowPlain},
    {3227, 3227, PreviewPathFromChosenStart, "PreviewPathFromChosenStart", kRowPlain},
    {3228, 3228, RunProbeAndMillMenuFromWindow, "RunProbeAndMillMenuFromWindow", kRowPlain},
    {3229, 3229, RunMcgRectangleProbeFromWindow, "RunMcgRectangleProbeFromWindow", kRowPlain},
};

// A code without a row returns before g_window is touched. The previous pointer is kept and put
// back, so a command that opens another machine window gets its own window inside and the outer
// one again afterwards.
void RunWindowCommand(TMachineWindow& w, uint16_t code) {
    const CommandRow* row = FindCommandRow(kMachineWindowCommands, code);
    if (!row) return;
    TMachineWindow* const outer = g_window;
    g_window = &w;
    RunTracedRow(*row, TCommandLoop::MachineControl, code);
    g_window = outer;
}

// The view's own commands (redraw, zoom) stay pending after they ran; a run, a probing or a
// menu of the window does not: a click meant for the picture would send the program to the
// machine once more.
constexpr uint16_t kViewCodes[] = {1101, 1102, 1103, 1104, 1105, 1106, 1107};
// The loop condition reads CommandCode after this call, so the value left here also decides
// whether the window closes. Codes 1102 to 1104 are in the list although the table has no row for
// them: they run nothing here but count as view commands.
void KeepOnlyViewCommandPending() { CommandCode = KeptAfterCommand(CommandCode, kViewCodes); }

}  // namespace

// The span points at a table with static storage, so it stays valid for the whole program.
std::span<const CommandRow> MachineWindowCommandTable() { return kMachineWindowCommands; }

// Type 1 has no case and gives "undef", as does any number outside the list.
std::string MachineTypeName(int type) {
    switch (type) {
        case 0: return "MIMAKI";
        case 2: return "LANG MCG";
        case 3: return "DIN/ISO";
        case 4: return "vhf cnc750";
        case 5: return "Kuhlmann";
        case 6: return "PC - NC";
        case 7: return "isel CPM";
        case 8: return "Gravograph";
        case 9: return "Roland 3D";
        case 10: return "Roland 2D";
        default: return "undef";
    }
}

// The three setup items go on or off together, and item 14 is on for the LANG MCG only. Call it
// again whenever the window type changes or the menu block is selected anew.
void SetMachineMenuStates(uint8_t type) {
    const bool withSetup = !IsTypeWithoutSetup(type);
    for (int item : kSetupItems) SetMenuItemStateHook(item, withSetup);
    SetMenuItemStateHook(kMcgOnlyItem, type == kMachineLangMcg);
}

// True means refused with the warning already shown, so the caller only has to return.
bool RefuseUnsupportedType(uint8_t type) {
    if (!IsTypeWithoutSetup(type)) return false;
    ShowWarning(GetMessageText(kMsgTypeUnsupported, -39) + "\r\n" + GetMessageText(kMsgCheckMachineType, -39));
    return true;
}

void ShowSetupFirstWarning() {
    ShowWarning(GetMessageText(kMsgSetupFirst[0], -39) + "\r\n" + GetMessageText(kMsgSetupFirst[1], -39) + "\r\n" +
                GetMessageText(kMsgSetupFirst[2], -39));
}

// Lets the user edit the run's tool list in place, then compares it with a snapshot taken before.
// Edits are already in context.Tools when the comparison runs; its result decides only whether the
// help topic is shown.
void EditRunToolTable(TPathRunContext& context) {
    if (context.SurveyStatus == kSurveyNoHeader) {
        ShowErrorMessage(kMsgRunFileWithoutHeader);
        return;
    }
    // Also catches a usable status with missing arrays or no tools, which the snapshot and the
    // last index below could not handle.
    if (context.SurveyStatus != kSurveyUsable || !context.Tools || !context.ToolStats || context.ToolCount <= 0) {
        ShowErrorMessage(kMsgRunFileUnusable);
        return;
    }
    const int16_t count = std::min(context.ToolCount, kRunToolCount);
    // Copies kRunToolCount records whatever the count, so context.Tools must always be allocated
    // at that full size.
    const std::vector<TToolRecord> before(context.Tools.get(), context.Tools.get() + kRunToolCount);
    int16_t index = 0;
    // The fourth argument is the last index, not the count: 5 tools give 4.
    ChooseRunToolTestSeam(kMsgRunToolListCaption, context.Tools.get(), index, static_cast<int16_t>(count - 1), 0);
    bool changed = false;
    for (int16_t t = 0; t < count; ++t) {
        const TToolRecord& now = context.Tools[t];
        // The depth is only ever raised: with a MaxDepth of 2, an edited depth of 3 makes it 3,
        // while an edited depth of 1 leaves it at 2. SummaryOf reads this value.
        if (now.FEt > context.ToolStats[t].MaxDepth) context.ToolStats[t].MaxDepth = now.FEt;
        const auto* a = reinterpret_cast<const uint8_t*>(&now);
        const auto* b = reinterpret_cast<const uint8_t*>(&before[static_cast<size_t>(t)]);
        if (now.Name.str() != before[static_cast<size_t>(t)].Name.str() ||
            std::memcmp(a + kComparedFrom, b + kComparedFrom, kComparedBytes) != 0)
            changed = true;
    }
    if (changed) {
        SignalError();
        ShowHelpTopic(kHelpRunToolChanged);
    }
}

void MachineParameterMenu(TMachineRecord& machine, TPathRunContext& context, uint8_t windowType) {
    RunButtonBox(kMsgParameterMenuTitle, {std::begin(kMsgParameterButtons), std::end(kMsgParameterButtons)},
                 [&](int button) {
                     switch (button) {
                         case 1: EditMachineParameters(machine); break;
                         case 2: EditTravelAndSteps(machine); break;
                         case 3: EditEndPosition(machine, &context); break;
                         case 4: EditAxisLetters(machine); break;
                         case 5:
                             // Without a machine link the click does nothing and the box stays
                             // open for the next one.
                             if (HasMachineLink(windowType)) EditSerialSettings(machine);
                             break;
                         case 6: EditMachineRecordFile(machine); break;
                         default: break;
                     }
                 });
}

// Both guards run before the box opens, so none of its pages can be reached for an unsupported
// type or before the machine setup is done.
void MachineSetupMenu(TMachineRecord& machine, TPathRunContext& context, uint8_t windowType) {
    if (RefuseUnsupportedType(windowType)) return;
    if (machine.MachineSetupDone == 0) {
        ShowSetupFirstWarning();
        return;
    }
    RunButtonBox(kMsgSetupMenuTitle, {std::begin(kMsgSetupButtons), std::end(kMsgSetupButtons)}, [&](int button) {
        switch (button) {
            case 1:
                EditToolLengthSettings(machine, &context);
                // Cases 1 and 3 close the status panel themselves, because the box may stay open
                // for many clicks and the loop closes the panel only after the whole command.
                CloseMachineStatusPanel(machine);
                break;
            case 2:
                if (HasMachineLink(windowType)) EditToolLengthTable(machine);
                break;
            case 3:
                if (!HasMachineLink(windowType)) break;
                EditToolChangerPage(machine, &context);
                CloseMachineStatusPanel(machine);
                break;
            default: break;
        }
    });
}

void MachineClampMenu(TMachineRecord& machine, TPathRunContext& context, uint8_t windowType) {
    std::vector<int16_t> buttons(std::begin(kMsgClampButtons), std::end(kMsgClampButtons));
    // Appended last, so it becomes button 5 and the numbers of the other four stay the same for
    // every type.
    if (windowType == kMachineLangMcg) buttons.push_back(kMsgTeachInButton);
    RunButtonBox(kMsgClampMenuTitle, buttons, [&](int button) {
        switch (button) {
            case 1: {
                // The braces of this case keep the caption scope alive through the dialog and the
                // closing of the panel, and end it before the next click.
                const CommandCaptionScope scope(CommandCode, GetMessageText(kMsgClampButtons[0], -10));
                RunZeroPointDialogHook(machine, context);
                CloseMachineStatusPanel(machine);
                break;
            }
            case 2: EditCopyGrid(machine); break;
            case 3: EditRunPreview(machine); break;
            case 4: EditStartEndOptions(machine); break;
            case 5:
                if (windowType == kMachineLangMcg) RecordTeachInPoints(machine, &context);
                break;
            default: break;
        }
    });
}

namespace {

// The window of the loop running: a repaint of the window puts the machine type back into
// its side menu's line and the lines' states, and the summary over the view while it stays
// up (from the entry until the first command).
const TMachineWindow* g_shownWindow = nullptr;
bool g_summaryShown = false;

// Reads the window afresh at each call, so a type chosen since the entry shows up correctly. Does
// nothing when no loop is running.
void RepaintMachineWindow() {
    if (!g_shownWindow) return;
    SetMenuItemSuffixHook(kTypeNameItem, MachineTypeName(g_shownWindow->WindowType));
    SetMachineMenuStates(g_shownWindow->WindowType);
    if (g_summaryShown) ShowMachineSummary(*g_shownWindow->Machine, SummaryOf(g_shownWindow->Context));
}

}  // namespace

// Runs the window from entry to exit; a machineType below 0 means the stored type is used. The
// entry steps depend on each other: the record is read first, then the type is settled, then the
// survey runs with a clearance taken from that record.
void RunMachineControlWindow(const std::string& pathFile, int16_t machineType) {
    // Entry.
    ClearHeaderArea();
    WheelZoomEnabled = 0;
    SelectMenuBlockHook(kMachineMenuBlock);
    TMachineWindow w;
    w.Machine = std::make_unique<TMachineRecord>();
    ReadParamSection(kMachineSection, w.Machine.get(), sizeof(TMachineRecord));
    w.GivenType = machineType;
    // Overrides the type in the copy only, and must come before WindowType is taken from it.
    if (machineType >= 0) w.Machine->MachineType = static_cast<uint8_t>(machineType);
    w.WindowType = w.Machine->MachineType;
    SetMenuItemSuffixHook(kTypeNameItem, MachineTypeName(w.WindowType));
    w.PathFile = pathFile;
    w.Context.PathFile = pathFile;
    w.Context.OpenedPathFile = pathFile;
    SurveyRunPathFile(w.Context, false, SurveyClearance(*w.Machine));
    ResetDinIsoMeasureValues(*w.Machine, w.WindowType);

    // A file with a negative survey status skips the summary and the loop and goes straight to the
    // exit steps.
    if (w.Context.SurveyStatus >= 0) {
        ShowMachineSummary(*w.Machine, SummaryOf(w.Context));
        SetMachineMenuStates(w.WindowType);
        // Both scoped values are declared before the repaint object, so they are destroyed after
        // it: the repaint never outlives the pointer it reads.
        const TScopedValue<const TMachineWindow*> shown{g_shownWindow, &w};
        const TScopedValue<bool> summaryShown{g_summaryShown, true};
        const TWorkspaceRepaint repaint{RepaintMachineWindow};
        // The loop.
        do {
            WaitForCommandHook();
            // Cleared before the command runs, so a repaint during that command no longer puts the
            // summary over the view.
            g_summaryShown = false;
            HideSoftwareCursor();
            const uint8_t shape = CursorShape;
            CursorShape = kArrowShape;
            LastCursorShape = kArrowShape;
            RunWindowCommand(w, CommandCode);
            // Must follow the command and come before the loop condition, which tests the same
            // CommandCode.
            KeepOnlyViewCommandPending();
            CloseMachineStatusPanel(*w.Machine);
            LastCursorShape = shape;
            ShowMachineError();
            WaitMouseButtonsUp();
        } while (CommandCode < kMachineWindowEndCode);
    }

    // Exit: the copy goes with its unsaved changes.
    w.Machine.reset();
    // Reached with or without the loop having run, so the survey's data is released for an
    // unusable file too.
    FreePathRunContext(w.Context);
    ClearMenuPanelHook();
}

// The window lives on the stack of RunMachineControlWindow, so a pointer left over from an
// abandoned loop would dangle; this clears both pointers and the summary flag.
void ResetMachineWindowCommand() {
    g_window = nullptr;
    g_shownWindow = nullptr;
    g_summaryShown = false;
}

}  // namespace zevo
