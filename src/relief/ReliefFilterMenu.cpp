/*
 * Runs one menu choice on the current relief, with files as the only link between the steps. Most
 * filters share one path: ask for a value, move the relief to its backup, let a filter read the
 * backup and write the relief name anew, then check that a relief is there. FloatReliefMode picks
 * the float or the 16-bit variant of a filter. The 16-bit cutter correction goes its own way,
 * through a chain of work files with one common cleanup. Values that depend on the current relief
 * must be read before the move, because afterwards nothing lies under its name.
 */
#include "relief/ReliefFilterMenu.h"

#include <string>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefBackup.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "relief/ReliefCommands.h"
#include "relief/ReliefCrop.h"
#include "relief/ReliefFilters.h"
#include "relief/ReliefMargins.h"
#include "relief/ReliefResample.h"
#include "relief/ReliefTransforms.h"
#include "relief/ReliefLimits.h"
#include "relief/ReliefView.h"
#include "relief/ToolShapeOffset.h"
#include "ui/ChoiceMenus.h"
#include "ui/HelpViewer.h"
#include "ui/ParamForms.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/StepValues.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

inline constexpr int16_t kMsgFilterTitle = 1347;
inline constexpr int16_t kMsgSpikes = 1348;
inline constexpr int16_t kMsgOutliers = 1349;
inline constexpr int16_t kMsgSmooth = 1350;
inline constexpr int16_t kMsgSmoothMore = 1047;
inline constexpr int16_t kMsgRefine = 2435;
inline constexpr int16_t kMsgCurvature = 1971;
inline constexpr int16_t kMsgCutterCorrection = 1976;
inline constexpr int16_t kMsgHelp = 1154;
inline constexpr int16_t kMsgFilterExtra = 2460;  // 2460 .. 2462
inline constexpr int16_t kMsgSpikeCaption = 470;
inline constexpr int16_t kMsgSpikeThreshold = 472;
inline constexpr int16_t kMsgCellsCorrected = 476;
inline constexpr int16_t kMsgFilterSize = 2456;
inline constexpr int16_t kMsgToolShape = 2457;
inline constexpr int16_t kMsgFlatEnd = 2458;
inline constexpr int16_t kMsgBallEnd = 2459;
inline constexpr int16_t kMsgCorrectionMode = 2340;
inline constexpr int16_t kMsgExactShape = 1741;
inline constexpr int16_t kMsgToolTip = 5195;
inline constexpr uint16_t kWorkspaceBusy = 0xFFFF;  // -1 while a chain runs
inline constexpr uint16_t kWorkspaceRelief = 1;
inline constexpr int32_t kCalcFailed = 10;

std::string Msg(int16_t n, int16_t length) { return GetMessageText(n, length); }

// The current relief's backup name: "RELAR0.BAK", or "SRELAR0.BAK" beside the float
// working file.
std::string BackupName() {
    const std::string& current = ReliefFileName;
    return ChangeExtension(current, ".BAK");
}

// Moves the current relief to its backup (replacing an older one).
bool MoveCurrentToBackup() {
    // The older backup goes first, so after this call it is no longer there to fall back on.
    // Callers stop on false, before a filter would read a backup that was not made.
    DeleteFileQuiet(BackupName());
    return platform::MoveFile(ReliefFileName, BackupName(), true) == 0;
}

// After a filter: a working relief that was not written (or was written without cells) is
// the backup again.
bool KeepOrPutBack() {
    if (ReliefFilePresent(ReliefFileName)) return true;
    DeleteFileQuiet(ReliefFileName);
    // Copied rather than moved, so the backup still exists after the put-back.
    CopyWholeFile(BackupName(), ReliefFileName);
    return false;
}

void ShowCount(int32_t count) {
    WriteTextAt(1, 2, FormatNumber(0, 3, static_cast<float>(count)) + " " + Msg(kMsgCellsCorrected, -39), 0, 15,
                false);
    // Holds the count on the screen for half a second before the menu goes on to redraw the view.
    SleepMs(500);
}

// A percentage 1 .. 100 (caption "1%..100%"); false when cancelled.
bool AskPercent(float& p) {
    uint8_t exitCode = 0;
    InputValueStepped("1%..100%", 6, p, 1.0f, 100.0f, 2.0f, exitCode);
    return exitCode != 3;
}

// The cell width that turns a percentage into a radius. The status is cleared afterwards, so that
// a failed header read is not taken for an error of the filter that follows.
float CurrentCellX() {
    TReliefHeader h{};
    ReadReliefHeaderQuiet(ReliefFileName, h);
    ReliefStatus = 0;
    return h.CellSizeX;
}

// A cell counts as a spike only when it differs by more than the threshold from the mean of its
// two neighbours in all four directions; it then becomes the mean of its eight neighbours. For
// 16-bit cells the threshold is turned into height steps: 0.1 with a ZStep of 0.01 gives 10 steps.
void SpikeFilter() {
    float threshold = 0.1f, unused = 0.0f;
    uint8_t exitCode = 0;
    EditValuesForm(Msg(kMsgSpikeCaption, -39), Msg(kMsgSpikeThreshold, -39), threshold, "", unused, "", unused, "",
                   unused, 1, exitCode);
    // A threshold outside 0.01 .. 10 ends like a cancel, while the relief is still in its place.
    if (exitCode == 3 || threshold < 0.01f || threshold > 10.0f) return;
    if (!MoveCurrentToBackup()) return;
    ReliefStatus = 0;
    int32_t count = 0;
    if (FloatReliefMode != 0)
        RemoveFloatReliefSpikes(BackupName(), ReliefFileName, threshold, count);
    else
        RemoveReliefSpikes(BackupName(), ReliefFileName, count, threshold);
    // A relief of four rows or fewer is not written by the spike remover, so the backup returns
    // here and no count is shown.
    if (KeepOrPutBack()) {
        if (FloatReliefMode == 0) UpdateReliefRawRange(ReliefFileName);
        ShowCount(count);
    }
}

// An inner cell changes only when it is the median neither of its row triple nor of its column
// triple, and then takes the mean of both medians. Row 3, 9, 4 and column 5, 9, 5 give 4 and 5, so
// the 9 becomes 4.5 in a float relief and 4 in a 16-bit one.
void MedianFilter() {
    if (!MoveCurrentToBackup()) return;
    ReliefStatus = 0;
    int32_t count = 0;
    if (FloatReliefMode != 0)
        MedianFilterFloatRelief(BackupName(), ReliefFileName, count);
    else
        MedianFilterRelief(BackupName(), ReliefFileName, count);
    if (KeepOrPutBack()) {
        if (FloatReliefMode == 0) UpdateReliefRawRange(ReliefFileName);
        ShowCount(count);
    }
}

void RefineFilter() {
    if (!MoveCurrentToBackup()) return;
    DeleteRoTmrFiles();
    RefineReliefFile(BackupName(), ReliefFileName, 7);
    // The answer is not needed, since neither a count nor a range update follows.
    KeepOrPutBack();
}

void CurvatureFilter() {
    float p = 25.0f;
    if (!AskPercent(p)) return;
    // The ball is 10p + 2 cells across: 25 % with cells of 0.1 gives 252 * 0.1 / 2 = 12.6. A
    // larger ball allows only flatter curves and so changes more cells. This must stand before the
    // move, as it reads the header of the current relief.
    const float radius = (10.0f * p + 2.0f) * CurrentCellX() / 2.0f;
    if (!MoveCurrentToBackup()) return;
    if (FloatReliefMode != 0)
        RollBallOverFloatRelief(BackupName(), ReliefFileName, radius);
    else
        RollBallOverRelief(BackupName(), ReliefFileName, radius);
    if (KeepOrPutBack() && FloatReliefMode == 0) UpdateReliefRawRange(ReliefFileName);
}

void ToolShapeFilter() {
    if (FloatReliefMode != 0) {
        ShowWarning(Msg(kMsgSixteenBitOnly, -39));
        return;
    }
    if (!CurrentReliefPresent()) {
        ShowWarning(Msg(kMsgNoRelief, -39));
        return;
    }
    float p = 10.0f;
    if (!AskPercent(p)) return;
    // Here the ball is only p + 2 cells across: 10 % with cells of 0.1 gives a radius of 0.6.
    const float r = (p + 2.0f) * CurrentCellX() / 2.0f;
    if (!MoveCurrentToBackup()) return;
    ReliefStatus = 0;
    // A single pass with a ball, tip radius and flank 0. Without the mirrored second pass of the
    // cutter correction, the result is the offset surface itself.
    OffsetReliefByTool(BackupName(), ReliefFileName, 2, 0.0f, 0.0f, r, r);
    // The result is asked for first, because a failed pass may leave a file that the presence test
    // alone would accept. The backup is moved back here, not copied.
    if (TakeReliefOpResult() != 0 || !ReliefFilePresent(ReliefFileName)) {
        DeleteFileQuiet(ReliefFileName);
        platform::MoveFile(BackupName(), ReliefFileName, true);
    } else {
        UpdateReliefRawRange(ReliefFileName);
    }
}

// The form of the cutter-correction filter; false when cancelled.
bool EditCutterSettings(TCutterFilterSettings& s) {
    TParamForm form{};
    form[0] = MakeParamField(Msg(kMsgFilterSize, -39), 'S', 8, s.Size, 0.01f, 10.0f, 3);
    // The choice fields count from 1, so the stored values are mapped to 1 or 2 and back. A stored
    // mode other than 3 shows as the first choice and is saved as 2.
    form[1] = MakeChoiceField(Msg(kMsgToolShape, -39), s.Shape == 1 ? 2.0f : 1.0f,
                              {Msg(kMsgFlatEnd, -20), Msg(kMsgBallEnd, -20)}, 16);
    form[2] = MakeChoiceField(Msg(kMsgCorrectionMode, -39), s.Mode == 3 ? 2.0f : 1.0f,
                              {Msg(kMsgExactShape, -20), Msg(kMsgToolTip, -20)}, 16);
    RunParameterFormPictured(Msg(kMsgCutterCorrection, -37) + " 2", form, 3, "RelKorrFilter", 80, 180);
    if (ExitCode(form) == 3) return false;
    s.Size = form[0].Value;
    s.Shape = form[1].Value >= 2.0f ? 1 : 0;
    s.Mode = form[2].Value >= 2.0f ? 3 : 2;
    return true;
}

void CutterCorrectionFilter() {
    if (!CurrentReliefPresent()) {
        ShowWarning(Msg(kMsgNoRelief, -39));
        return;
    }
    // The float branch of RunCutterCorrection tests this code without clearing it, so an old error
    // would make a good run return false.
    CalcErrorCode = 0;
    TCutterFilterSettings s{};
    ReadParamSection(kCutterFilterSection, &s, sizeof s);
    if (!EditCutterSettings(s)) return;
    // The whole section is written back as it was read, so the bytes the form does not edit keep
    // their values.
    WriteParamSection(kCutterFilterSection, &s, sizeof s);
    RunCutterCorrection(s);
}

void ShowFilterHelp() {
    HideSoftwareCursor();
    CursorShape = 4;
    ShowHelp(kReliefFilterCommand);
}

}  // namespace

// With size 1 the flat tool is 2 mm wide: a slot of 1.5 mm is filled, one of 3 mm keeps its floor.
// The float relief runs the same passes inside SmoothFloatReliefWithTool; the 16-bit relief runs
// them here.
bool RunCutterCorrection(const TCutterFilterSettings& s) {
    const float size = s.Size;
    const bool ball = s.Shape == 1;
    const auto mode = static_cast<uint8_t>(s.Mode == 3 ? 3 : 2);
    // The tool: cutting radius = size, flank 0; a flat end has the tip radius, a ball end
    // the ball radius.
    const float tip = ball ? 0.0f : size, ballRadius = ball ? size : 0.0f;
    // Each way out below has to set the relief mode again, or the workspace stays marked as busy.
    WorkspaceMode = kWorkspaceBusy;
    ClearHeaderArea();
    if (FloatReliefMode != 0) {
        if (!MoveCurrentToBackup()) {
            WorkspaceMode = kWorkspaceRelief;
            return false;
        }
        DeleteRoTmrFiles();
        ReliefStatus = 0;
        SmoothFloatReliefWithTool(BackupName(), ReliefFileName, mode, ball, size);
        WorkspaceMode = kWorkspaceRelief;
        // KeepOrPutBack stands first so that it runs whatever the error code says.
        const bool ok = KeepOrPutBack() && CalcErrorCode <= 0;
        RedrawView("", kReliefRedrawMode);
        return ok;
    }
    TReliefHeader h{};
    ReadCurrentReliefHeader(h);
    TExtentsPair box{};
    // Taken before the border widens the relief: this box gives the border its level and later the
    // frame to cut out.
    GetReliefExtents(h, box, ReliefZAbsolute != 0);
    BackupRelief();
    DeleteRoTmrFiles();
    CalcErrorCode = 0;
    bool done = false;
    // Positive codes are errors. A break leaves the one-pass loop for the cleanup below, which
    // every outcome goes through.
    const auto step = [] { return CalcErrorCode <= 0; };
    do {
        // Overwrites the working relief with the bordered one, so from here on only the crop or
        // the final put-back makes it valid again.
        AddReliefBorder(kBorderLevel, kReliefWorkBackupFile, ReliefFileName, size, box.Min.Z);
        if (!step()) break;
        ReliefStatus = 0;
        OffsetReliefByTool(ReliefFileName, kRelief1File, mode, tip, 0.0f, ballRadius, size);
        if (const uint8_t result = TakeReliefOpResult(); result != 0) {
            ShowReliefOpError(result);
            CalcErrorCode = kCalcFailed;
            break;
        }
        // Mirrored in place, so that the second pass works on the surface from its other side and
        // takes back the offset of the first, except where the tool did not fit.
        RunReliefTransform(kRelief1File, 3);
        if (!step()) break;
        ReliefStatus = 0;
        OffsetReliefByTool(kRelief1File, kRelief1BackupFile, mode, tip, 0.0f, ballRadius, size);
        if (const uint8_t result = TakeReliefOpResult(); result != 0) {
            ShowReliefOpError(result);
            CalcErrorCode = kCalcFailed;
            break;
        }
        if (!TransformReliefStream(kRelief1BackupFile, kRelief1File, 3) || !step()) {
            // A failure that set no code of its own gets one here, since the put-back below
            // depends on the code.
            if (CalcErrorCode <= 0) CalcErrorCode = kCalcFailed;
            break;
        }
        // The relief's own box, one cell more at the high sides, cut out again.
        TWorldRect crop{};
        crop.X1 = box.Min.X;
        crop.Y1 = box.Min.Y;
        crop.X2 = box.Max.X + h.CellSizeX;
        crop.Y2 = box.Max.Y + h.CellSizeY;
        TReliefCellWindow cells;
        GetReliefCellWindow(kRelief1File, crop, cells);
        done = CropRelief(kRelief1File, ReliefFileName, cells.X1, cells.Y1, cells.X2, cells.Y2, true, true);
        if (!done && CalcErrorCode <= 0) CalcErrorCode = kCalcFailed;
    } while (false);
    WorkspaceMode = kWorkspaceRelief;
    DeleteFileQuiet(kRelief1File);
    DeleteFileQuiet(kRelief1BackupFile);
    // Needed after a failure at any step, because the working file may hold the bordered relief by
    // then.
    if (CalcErrorCode > 0 || !ReliefFilePresent(ReliefFileName)) {
        CopyWholeFile(kReliefWorkBackupFile, ReliefFileName);
        done = false;
    }
    RedrawView("", kReliefRedrawMode);
    return done;
}

// Escape during the smoothing leaves the target unwritten, so the backup comes back. A relief with
// too few rows (under 6 for window 5, under 8 for window 7) is written unchanged. No range update
// follows, since the smoothing sets the height range itself.
void FilterCurrentRelief(int16_t window) {
    if (!MoveCurrentToBackup()) return;
    ReliefStatus = 0;
    if (FloatReliefMode != 0)
        SmoothFloatReliefFile(BackupName(), ReliefFileName, window);
    else
        SmoothReliefFile(BackupName(), ReliefFileName, window);
    KeepOrPutBack();
}

void RunReliefFilterDialog() {
    if (!ReliefFilePresent(GetCurrentReliefName())) {
        ShowWarning(Msg(kMsgNoRelief, -39));
        return;
    }
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = Msg(kMsgFilterTitle, -30);
    const std::string texts[] = {Msg(kMsgSpikes, -30),
                                 Msg(kMsgOutliers, -30),
                                 Msg(kMsgSmooth, -30),
                                 Msg(kMsgSmooth, -20) + " " + Msg(kMsgSmoothMore, -20),
                                 Msg(kMsgRefine, -30),
                                 Msg(kMsgCurvature, -30),
                                 Msg(kMsgCutterCorrection, -28) + " 1",
                                 Msg(kMsgCutterCorrection, -28) + " 2",
                                 Msg(kMsgHelp, -30)};
    const char* pictures[] = {"RelSpitzen",   "RelAusreisser", "RelFiltern",    "RelGlattStark", "RelVerfeinern",
                              "RelKruemmung", "RelFilterKorr", "RelFilterKorr", "HILFE_W"};
    TChoiceMenuInfoLines extra;
    for (int i = 0; i < 3; ++i) extra[i] = Msg(static_cast<int16_t>(kMsgFilterExtra + i), 39);
    menu.InfoLines = &extra;
    // Items are stored from 0 but chosen from 1, so entry i belongs to case i + 1 below; texts,
    // pictures and cases must keep the same order.
    for (int i = 0; i < 9; ++i) {
        menu.Items[i] = texts[i];
        menu.ItemPictures[i] = pictures[i];
        menu.ItemStates[i] = i < 8 ? 18 : 34;
    }
    RunChoiceMenu(menu);
    const int16_t item = menu.Choice;
    if (item < 1 || item > 9) return;
    // Saved before the filter shows its own form, so this also happens when the user then cancels
    // there.
    if (item <= 8) SaveReliefUndo();
    switch (item) {
        case 1: SpikeFilter(); break;
        case 2: MedianFilter(); break;
        case 3: FilterCurrentRelief(5); break;
        case 4: FilterCurrentRelief(7); break;
        case 5: RefineFilter(); break;
        case 6: CurvatureFilter(); break;
        case 7: ToolShapeFilter(); break;
        case 8: CutterCorrectionFilter(); break;
        // The help changes no relief and returns without the redraw.
        default: ShowFilterHelp(); return;
    }
    RedrawView("", kReliefRedrawMode);
}

}  // namespace zevo
