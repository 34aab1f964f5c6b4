/*
 * Runs a relief tool from its TReliefToolSteps record, either with a dialog (RunReliefTool) or
 * silently (RecomputeReliefTool). The steps share the active objects file: it holds the tool's
 * contours from the pick until EndReliefToolRun copies them to the relief object file or back to
 * the waiting objects and clears it. The mode byte behind tool.Mode is shared too: the dialog
 * changes it in place, and its inactive mark decides whether Compute runs. Tools with their own
 * dialog loop bracket it with StartReliefToolRun and EndReliefToolRun.
 */
#include "reliefmodel/ReliefToolProtocol.h"

#include <algorithm>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/EventLog.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/UndoStore.h"
#include "core/VectorFileOps.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "relief/ReliefWork.h"
#include "ui/ChoiceMenus.h"
#include "ui/ContourPick.h"
#include "ui/ObjectSelection.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"

namespace zevo {

// Measured from the right edge: a screen 1024 wide gives X2 = 840 and X1 = 666.
TScreenRect ReliefToolPreviewBox() {
    TScreenRect box;
    box.Visible = 1;
    box.X2 = static_cast<int16_t>(ScreenWidth - 184);
    box.X1 = static_cast<int16_t>(box.X2 - 174);
    box.Y1 = static_cast<int16_t>(GraphicArea.Y1 + kReliefToolDialogOffsetY);
    box.Y2 = static_cast<int16_t>(box.Y1 + 130);
    return box;
}

// ---- The combination items ----------------------------------------------------------------

namespace {

// The modes of the items in the order FillCombineModeMenu writes them.
constexpr uint8_t kBaseModes[] = {kCombineAdd, kCombineSub, kCombineCopy, kCombineAnd, kCombineOr, kCombineMinusOr};

// Must agree with the layout of FillCombineModeMenu: six base modes, then one item per set bit, so
// flags 5 | 64 | 256 give 8 items.
int ModeItemCount(int16_t flags) {
    int count = 6;
    if (flags & 0x40) ++count;
    if (flags & 0x80) ++count;
    if (flags & 0x100) ++count;
    return count;
}

// Optional items close up when a bit is clear, so the offset is counted over the set bits: with
// flags 5 | 64 | 256, offset 6 is kCombineInvert and offset 7 is kCombineAndClear. The caller
// passes offsets below ModeItemCount, so the last return is a mere fallback.
uint8_t ModeOfItem(int16_t flags, int offset) {
    if (offset < 6) return kBaseModes[offset];
    int k = 6;
    for (const auto& [bit, mode] : {std::pair{0x40, kCombineInvert}, std::pair{0x80, kCombineScale},
                                    std::pair{0x100, kCombineAndClear}}) {
        if (!(flags & bit)) continue;
        if (k == offset) return mode;
        ++k;
    }
    return kCombineAdd;
}

}  // namespace

int16_t FirstCombineItem(int16_t flags) { return static_cast<int16_t>(std::max(flags & 0x3F, 1)); }

// With flags 5 | 64 and an activity item the modes are items 5 to 11, activity is 12 and accept is
// 5 + 7 + 1 = 13.
int16_t CombineAcceptItem(int16_t flags, bool activityItem) {
    return static_cast<int16_t>(FirstCombineItem(flags) + ModeItemCount(flags) + (activityItem ? 1 : 0));
}

CombineChoice ApplyCombineModeChoice(int16_t choice, int16_t flags, bool activityItem, uint8_t& mode) {
    if (choice <= 0) return CombineChoice::Cancel;
    const int16_t first = FirstCombineItem(flags);
    if (choice < first) return CombineChoice::ToolItem;
    const int offset = choice - first;
    if (offset < ModeItemCount(flags)) {
        mode = ModeOfItem(flags, offset);
        return CombineChoice::Mode;
    }
    if (activityItem && offset == ModeItemCount(flags)) {
        // Subtracting modulo 256 works as a toggle: mode 3 becomes 131, and the next choice brings
        // back 3.
        mode = static_cast<uint8_t>(mode - kCombineInactive);
        return CombineChoice::Activity;
    }
    return CombineChoice::Accept;
}

// ---- Objects ------------------------------------------------------------------------------

std::string ReliefObjectPath() {
    const std::string name = ReliefObjectFileName.str();
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return name;
    return WorkFilePath(name);
}

void PickReliefToolObjects() {
    ClearActiveObjects();
    WriteStatusLine(1, GetMessageText(kMsgPickObjects, 39), kColourWhite, kColourBlack);
    SignalBeep();
    WaitMouseButtonsUp();
    SelectObjectsInteractively(WorkFilePath(kParkingFile), kSelectNoUndo);
    ClearStatusLine();
}

void ZeroFirstActiveZ() {
    platform::FileHandle handle = platform::kNoHandle;
    if (platform::OpenFile(WorkFilePath(kActiveObjectsFile), platform::Access::ReadWrite, handle) != 0) return;
    TVectorRecord first{};
    size_t done = 0;
    if (platform::ReadFile(handle, &first, sizeof first, done) == 0 && done == sizeof first) {
        first.Z = 0.0f;
        // The read moved the file position past the record, so it returns to 0 to overwrite the
        // record in place. A file shorter than one record is left unchanged.
        platform::SeekFile(handle, 0);
        platform::WriteFile(handle, &first, sizeof first, done);
    }
    platform::CloseFile(handle);
}

// ---- The driver ----------------------------------------------------------------------------

namespace {

std::string ActivePath() { return WorkFilePath(kActiveObjectsFile); }

// The work snapshot "ROSICH.TMR" left by an earlier run is deleted before a computation:
// a computation that stops (Esc, an engine error) writes none, and storing the property
// would otherwise keep the earlier run's result as this application's.
void DropRunSnapshot() { DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile)); }

// The objects of a cancelled or refused application go back to the waiting objects.
void PutBackToWaiting() {
    CopyVectorFile(ActivePath(), WorkFilePath(kParkingFile), kCopyDraw, kColourWaitingObjects);
}

// The relief check and the pick of the tool's objects; false when either fails.
bool PickReliefToolRun() {
    if (!CheckReliefPresent()) return false;
    PickReliefToolObjects();
    return ActiveBufferInUse != 0;
}

// n returns the property number, which the re-edit uses. The kinds are compared for equality, so a
// mixture is refused unless the tool accepts exactly that mixture or objects of any kind.
bool KindsAccepted(const TReliefToolSteps& tool, int32_t& n) {
    const int kinds = FindObjectProperty(ActivePath(), tool.KindsMode, n);
    if (tool.AcceptedKinds == kAnyReliefToolKinds ? kinds != 0 : kinds == tool.AcceptedKinds) return true;
    const std::string text = GetMessageText(kMsgWrongObjectKinds, -39);
    if (tool.WarningOnWrongKinds)
        ShowWarning(text);
    else
        ShowError(text);
    return false;
}

}  // namespace

bool RunReliefToolDialog(const TReliefToolSteps& tool, bool newApplication) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = ScreenWidth;
    menu.Y = static_cast<int16_t>(GraphicArea.Y1 + tool.DialogOffsetY);
    if (tool.OpenDialog) tool.OpenDialog();
    bool accepted = false;
    for (;;) {
        // The position is carried over the initialisation, so the dialog reopens in the same place
        // on each round.
        const int16_t x = menu.X;
        const int16_t y = menu.Y;
        InitChoiceMenu(menu);
        menu.X = x;
        menu.Y = y;
        if (tool.FillItems) tool.FillItems(menu);
        FillCombineModeMenu(menu, tool.CombineFlags, *tool.Mode, tool.AcceptPicture, tool.ActivityItem,
                            newApplication);
        menu.Choice = 1;
        RunChoiceMenuWide(menu);
        const int16_t choice = menu.Choice;
        // A mode or activity choice has changed *tool.Mode by the time this returns and matches
        // none of the tests below, so the loop goes round and refills the menu with the new mode.
        const CombineChoice kind = ApplyCombineModeChoice(choice, tool.CombineFlags, tool.ActivityItem, *tool.Mode);
        if (kind == CombineChoice::Cancel) break;
        if (kind == CombineChoice::ToolItem) {
            if (tool.ActOnItem) tool.ActOnItem(choice);
            continue;
        }
        if (kind == CombineChoice::Accept) {
            if (tool.CheckAccept && !tool.CheckAccept()) continue;
            accepted = true;
            break;
        }
    }
    // Reached after a cancel as well, so what OpenDialog set up is closed on both ways out.
    if (tool.CloseDialog) tool.CloseDialog();
    return accepted;
}

void RunReliefTool(const TReliefToolSteps& tool, uint16_t runFlag) {
    const bool newApplication = (runFlag & 0xFF) != 0;
    if (!newApplication) {
        // Re-edit: the function list has put a copy of the object into the buffer.
        int32_t n = 0;
        if (KindsAccepted(tool, n)) {
            // Without a property number there is nothing to read, and the dialog starts from the
            // defaults.
            if (n > 0 && tool.ReadProperty) {
                tool.ReadProperty(n);
                if (tool.Resolve) tool.Resolve();
            } else if (tool.SetDefaults) {
                tool.SetDefaults();
            }
            if (RunReliefToolDialog(tool, false) && tool.WriteProperty) {
                DropRunSnapshot();  // nothing was computed: no result is stored with the new values
                tool.WriteProperty();
            }
        }
        DrawVectorFile(ActivePath(), platform::R2_COPYPEN, kColourReliefObjects, 0);
        ClearActiveObjects();
        return;
    }

    // The undo copy follows the acceptance: a cancelled dialog leaves the copy of the last
    // change that was made, so Ctrl+Z still takes that change back.
    if (!PickReliefToolRun()) return;

    int32_t n = 0;
    bool accepted = false;
    if (KindsAccepted(tool, n)) {
        if (tool.SetDefaults) tool.SetDefaults();
        ZeroFirstActiveZ();
        accepted = RunReliefToolDialog(tool, true);
        if (accepted) {
            DropRunSnapshot();
            if (tool.Prepare) tool.Prepare();
            // Read after the dialog, which may have switched the mark. An inactive application
            // leaves the relief alone and needs no undo copy, but its property and objects are
            // still stored.
            const bool inactive = (*tool.Mode & kCombineInactive) != 0;
            if (!inactive && tool.Compute) TakeReliefUndoCopy();
            if (tool.JoinBeforeCompute) ConvertPenUpMoves(ActivePath(), 1);
            if (!inactive && tool.Compute) tool.Compute(true);
            if (!tool.JoinBeforeCompute) ConvertPenUpMoves(ActivePath(), 1);
            RedrawView("", 7);
            // Must come before EndReliefToolRun, which copies the objects out: the copy in the
            // relief object file has to carry the tag set here.
            if (tool.WriteProperty) tool.WriteProperty();
        }
    }
    // Refused kinds arrive with accepted still false, so they go back to the waiting objects like
    // those of a cancelled dialog.
    EndReliefToolRun(true, accepted);
}

void TakeReliefUndoCopy() {
    const std::string relief = GetCurrentReliefName();
    // A missing or empty relief leaves the existing backup as it is.
    if (GetFileSizeQuiet(relief) <= 0) return;
    CopyWholeFile(relief, GetCurrentReliefBakName());
}

bool StartReliefToolRun() {
    if (!PickReliefToolRun()) return false;
    TakeReliefUndoCopy();
    return true;
}

void EndReliefToolRun(bool newApplication, bool accepted) {
    if (!newApplication)
        DrawVectorFile(ActivePath(), platform::R2_COPYPEN, kColourReliefObjects, 0);
    else if (accepted)
        CopyVectorFile(ActivePath(), ReliefObjectPath(), kCopyDraw, kColourReliefObjects);
    else
        PutBackToWaiting();
    if (newApplication) WarnReliefRangeLimit();
    // Comes last because the drawing and both copies above read the active objects file.
    ClearActiveObjects();
}

void RecomputeReliefTool(const TReliefToolSteps& tool, int32_t n) {
    if (tool.ReadProperty) tool.ReadProperty(n);
    // ReadProperty has just set the mode byte, so this test cannot come before it.
    if (*tool.Mode & kCombineInactive) return;
    if (tool.Resolve) tool.Resolve();
    // When the stored snapshot can be merged again, the compute is skipped and its inputs are not
    // asked for, which is why InputsReady follows.
    if (ReapplyReliefSnapshot(n, *tool.Mode)) return;
    if (tool.InputsReady && !tool.InputsReady()) return;
    DropRunSnapshot();
    if (tool.SeparateContoursForRecompute) ConvertPenUpMoves(ActivePath(), 0);
    if (tool.Compute) tool.Compute(false);
    SaveReliefSnapshot(n);
}

}  // namespace zevo
