/*
 * Runs an output from the layer choice to the restored screen. ChooseLayersForOutput puts the
 * active objects back and fills a layer list, Calculate writes the paths of that list into the
 * active-object file, and an output step then exports, prints or converts that file. The steps
 * report to each other through the global CalcErrorCode. RestoreOutputScreen clears the active
 * objects, so an output has to be finished with the paths before it returns.
 */
#include "exchange/CalculateAndOutput.h"

#include <cmath>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "exchange/ImportExportDispatcher.h"
#include "exchange/Printing.h"
#include "machining/TextObjectsToPaths.h"
#include "nc/NcGenerator.h"
#include "text/LayerChoicePanel.h"
#include "text/WorkspaceMenus.h"
#include "toolpath/SnapAndConvert.h"
#include "ui/CursorTracking.h"
#include "ui/GraphicToolbar.h"
#include "ui/ParamForms.h"
#include "ui/RedrawModes.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

TestSeam<bool(uint8_t kind, uint8_t (&flags)[kLayerFlagCount], int16_t textLines, ShortString<255>& text,
              uint8_t textLength)>
    OutputLayerPanelTestSeam{RunLayerChoicePanel};
TestSeam<int32_t()> AskExportCopyCountTestSeam{AskExportCopyCount};

namespace {

// Messages.
constexpr int16_t kMsgNothingCalculated = 42;
constexpr int16_t kMsgNoPathsInLayers = 3151;
constexpr int16_t kMsgDrawingEmpty = 3152;
constexpr int16_t kMsgCommandWas = 3153;
constexpr int16_t kMsgCopiesTitle = 3290;
constexpr int16_t kMsgCopiesField = 3291;

constexpr uint8_t kTextModeTyped = 3;
constexpr uint8_t kTypedListLength = 255;
constexpr int kMaxLayerNumber = 50;
constexpr uint16_t kHandOverCode = 3113;
constexpr uint8_t kOutputModeHandOver = 2;
constexpr uint32_t kRepeatPauseMs = 600;
constexpr int16_t kNcDialectDirect = 107;

// The pen records that frame each copy of ExportMultiple.
constexpr float kCopyStartMark = 1.0f;
constexpr float kCopyEndMark = 2.0f;

std::string ActiveFile() { return WorkFilePath(kActiveObjectsFile); }
std::string TextFile() { return WorkFilePath(kSignTextFile); }

void ReadOutputFlags(uint8_t (&flags)[kLayerFlagCount]) {
    TOutputLayers s{};
    ReadParamSection(kOutputLayerSection, &s, sizeof s);
    for (int i = 0; i < kLayerFlagCount; ++i) flags[i] = s.Output[i];
}

void WriteOutputFlags(const uint8_t (&flags)[kLayerFlagCount]) {
    TOutputLayers s{};
    for (int i = 0; i < kLayerFlagCount; ++i) s.Output[i] = flags[i];
    WriteParamSection(kOutputLayerSection, &s, sizeof s);
}

// What a calculation changes on the screen, and its undoing (step 7).
struct TOutputScreen {
    int16_t menuBlock = 0;
};

TOutputScreen PrepareOutputScreen() {
    TOutputScreen screen;
    GraphicToolbarMode = 2;
    SetSideMenuFlagHook(0);
    screen.menuBlock = CurrentMenuBlockHook();
    SetMenuBarFlagsHook(0);
    ResetGraphicAreaLayoutHook();
    SetViewWindow(PlateRect);
    DrawPlate(true);
    return screen;
}

void RestoreOutputScreen(const TOutputScreen& screen) {
    // The calculated paths go before the view is shown again below.
    ClearActiveObjects();
    GraphicToolbarMode = 1;
    SetMenuBarFlagsHook(7);
    ApplyGraphicAreaLayoutHook();
    SetSideMenuFlagHook(1);
    SelectMenuBlockHook(screen.menuBlock);
    ShowWorldRect(PlateRect, 2);
}

void Calculate(const TLayerList& list, bool toolMode) {
    WriteTextObjectsAsPaths(TextFile(), ActiveFile(), list, toolMode, true);
}

// The calculated paths to the export menu or, with output mode 2, to the hand-over.
void OutputByMode() {
    WheelZoomEnabled = 0;
    const uint8_t mode = GetOutputMode();
    // Modes 0 and 1 open the quick export menu, 2 hands over, and a higher mode does nothing but
    // toggle the wheel zoom.
    if (mode < kOutputModeHandOver) {
        ShowQuickExportMenu(ActiveFile());
    } else if (mode == kOutputModeHandOver) {
        CommandCode = kHandOverCode;
        RunImportExportCommand(ActiveFile(), false);
    }
    WheelZoomEnabled = 1;
}

void AppendPenMark(const std::string& file, float y) {
    TVectorRecord r{op::PenChange, 0.0f, y, 0.0f};
    TVectorArray one;
    one.Records = &r;
    one.Count = 1;
    one.Capacity = 1;
    int32_t written = 0;
    AppendVectorArray(file, one, written);
}

}  // namespace

// ---- Layers -------------------------------------------------------------------------------------

TLayerList ParseTypedLayerList(const std::string& typed, uint8_t maxLayer) {
    TLayerList list;
    list.fill(kLayerListEnd);
    int count = 0;
    std::string number;
    int start = -1;
    // The number read so far as a layer: -1 when there is none or it is above 50.
    auto take = [&number]() {
        // At most two digits are collected, so the conversion cannot overflow; 51 to 99 count as
        // no number.
        int v = number.empty() ? -1 : std::stoi(number);
        number.clear();
        return v > kMaxLayerNumber ? -1 : v;
    };
    const std::string text = typed + ",";
    // Digits collect in number, a hyphen turns the number into the start of a range, and any other
    // character closes an entry. For "1,3-5" the comma adds 1, the hyphen sets start to 3, and the
    // comma appended above closes the range and adds 3, 4 and 5. Duplicates stay, so "2,2" lists
    // layer 2 twice.
    for (const char ch : text) {
        if (ch >= '0' && ch <= '9') {
            if (number.size() < 2) number += ch;  // further digits are ignored
            continue;
        }
        if (ch == '-') {
            start = take();
            continue;
        }
        // A blank ends an entry too, so "3 - 5" gives 3 and 5, not a range.
        const int end = take();
        if (count < kLayerListLength) {
            // An end above 50 drops the whole entry ("3-60" adds nothing), while a start above 50
            // leaves the end as a single layer ("60-3" adds 3).
            if (start >= 0 && end >= 0 && start < end) {
                for (int l = start; l <= end && count < kLayerListLength; ++l) {
                    // A range stops adding once the list holds maxLayer + 1 entries, as many as
                    // there are layers from 0 to maxLayer.
                    if (count > maxLayer) break;
                    if (l <= maxLayer) list[static_cast<size_t>(count++)] = static_cast<uint8_t>(l);
                }
            } else if (end >= 0 && end <= maxLayer) {
                list[static_cast<size_t>(count++)] = static_cast<uint8_t>(end);
            }
        }
        start = -1;
    }
    return list;
}

bool ChooseOutputLayers(uint8_t kind, bool useStored, uint8_t (&flags)[kLayerFlagCount], TLayerList& list) {
    auto s = ReadExportSettings();
    ShortString<255> typed(s->TypedLayerList.str());
    const bool offered = kind == kOutputKindPaths;
    // A cancelled panel leaves before anything is stored, so the flags and the typed list in the
    // sections keep their old values.
    if (!useStored &&
        !OutputLayerPanelTestSeam(kind, flags, offered ? kTextModeTyped : 0, typed, kTypedListLength))
        return false;
    // A typed list that is not empty wins over the flags, also when the stored choice is used
    // without the panel.
    if (offered && !typed.empty()) {
        list = ParseTypedLayerList(typed.str(), MaxLayer);
    } else {
        list.fill(kLayerListEnd);
        int count = 0;
        for (int l = 0; l <= MaxLayer && l < kLayerFlagCount; ++l)
            if (flags[l] != 0) list[static_cast<size_t>(count++)] = static_cast<uint8_t>(l);
    }
    s->TypedLayerList = typed.str();
    WriteParamSection(kExportProgramSection, s.get(), sizeof *s);
    return true;
}

// ---- Calculating and outputting ----------------------------------------------------------------

void SmoothOutputPaths(uint8_t kind) {
    if (kind != kOutputKindPaths || CalcErrorCode > 0) return;
    TArcFitSettings s{};
    ReadParamSection(kArcFitSection, &s, sizeof s);
    if (s.WriteFeedRecords == 0) return;
    const std::string scratch = WorkFilePath(kScratchFile);
    CreateEmptyFile(scratch);  // an input without records gives no target
    SnapAndConvertVectorFile(ActiveFile(), scratch, 8, 10000.0f, 0.1f, 6.2831853f);
    // The rename uses the scratch file up, so an empty one takes its place afterwards.
    RenameFileTo(scratch, ActiveFile());
    CreateEmptyFile(scratch);
}

void ShowOutputErrorMessage() {
    SignalError();
    // A total of at most one record over the layers counts as an empty drawing; otherwise the
    // chosen layers are what held no paths.
    const int16_t which = TotalLayerRecordCount() <= 1 ? kMsgDrawingEmpty : kMsgNoPathsInLayers;
    std::string caption = CommandCode == 3189 ? std::string("direct mill auto") : FindMenuCaptionHook(CommandCode);
    TrimTrailingBlanks(caption);
    ShowWarning(GetMessageText(kMsgNothingCalculated, -39) + "\r\n" + GetMessageText(which, -39) + "\r\n" +
                GetMessageText(kMsgCommandWas, -39) + " \"" + caption + "\"");
}

namespace {

// The active objects go back, then the layer choice of the output kind from the stored
// flags; the flags are stored again when the choice was taken with the panel (useStored
// false).
bool ChooseLayersForOutput(uint8_t kind, bool useStored, TLayerList& list) {
    // The calculation writes into the active-object file, so objects waiting there must be back in
    // their layer first. They have gone back even when the panel is then cancelled.
    PutActiveObjectsBack();
    uint8_t layerFlags[kLayerFlagCount] = {};
    ReadOutputFlags(layerFlags);
    if (!ChooseOutputLayers(kind, useStored, layerFlags, list)) return false;
    if (!useStored) WriteOutputFlags(layerFlags);
    return true;
}

// One output pass after the layer choice: the screen prepared, the paths of the list
// calculated and, without error, smoothed and handed to output(); the warning when nothing
// was calculated; the screen restored.
template <typename Output>
void RunOutputPass(uint8_t kind, const TLayerList& list, Output output) {
    // The restore at the end sits outside the error checks, so a failed calculation still gets its
    // screen and menus back.
    const TOutputScreen screen = PrepareOutputScreen();
    Calculate(list, kind == kOutputKindPaths);
    if (CalcErrorCode <= 0) {
        SmoothOutputPaths(kind);
        output();
    }
    // Tested after the output as well, so a no-data code set by output() brings the warning too.
    if (CalcErrorCode == kErrContourNoData) ShowOutputErrorMessage();
    RestoreOutputScreen(screen);
}

}  // namespace

void CalculateAndOutput(uint8_t flags) {
    // For example 0x88 gives kind 8 and prints, 0x47 gives kind 7 with the project menu, and 7
    // alone goes by the output mode.
    const uint8_t kind = flags & kOutputKindMask;
    TLayerList list{};
    if (!ChooseLayersForOutput(kind, false, list)) return;
    RunOutputPass(kind, list, [flags] {
        if (flags & kOutputPrint) {
            PrintDrawing();
        } else if (flags & kOutputProjectMenu) {
            WheelZoomEnabled = 0;
            ShowProjectExportMenu(ActiveFile());
            WheelZoomEnabled = 1;
        } else {
            OutputByMode();
        }
    });
}

void RepeatLastExport() {
    if (GetOutputMode() == 0) return;
    TLayerList list{};
    ChooseLayersForOutput(kOutputKindPaths, true, list);  // no panel: always taken
    RunOutputPass(kOutputKindPaths, list, [] {
        CommandCode = static_cast<uint16_t>(ReadRememberedExports()[0]);
        RunImportExportCommand(ActiveFile(), true);
        SleepMs(kRepeatPauseMs);
    });
}

int32_t AskExportCopyCount() {
    TParamForm form{};
    form[0].Caption = GetMessageText(kMsgCopiesField, 29);
    form[0].Kind = 'I';
    form[0].Value = 2;
    form[0].Minimum = 2;
    form[0].Maximum = 9999;
    form[0].Width = 4;
    form[0].Decimals = 0;
    RunParameterFormPlain(GetMessageText(kMsgCopiesTitle, -39), form, 1);
    // The form limits the answer to 2 or more, so the 0 returned here cannot be mistaken for a
    // count.
    if (ExitCode(form) == 3) return 0;
    return static_cast<int32_t>(std::nearbyint(form[0].Value));
}

void ExportMultiple() {
    TLayerList list{};
    if (!ChooseLayersForOutput(kOutputKindPaths, false, list)) return;
    const int32_t copies = AskExportCopyCountTestSeam();
    TOutputScreen screen;
    if (copies > 1) {
        screen = PrepareOutputScreen();
        // The copies wait in a file the calculation leaves alone (it writes mirrored text
        // lines through kMirroredTextSpillFile).
        const std::string copiesFile = WorkFilePath(kExportCopiesFile);
        CreateEmptyFile(copiesFile);
        // The loop tests this code before its first copy, so a leftover error would prevent the
        // series.
        CalcErrorCode = 0;
        // A cancelled or failed copy ends the series (the tool questions are not asked again).
        for (int32_t i = 0; i < copies && CalcErrorCode <= 0; ++i) {
            AppendPenMark(copiesFile, kCopyStartMark);
            Calculate(list, true);
            // The next calculation uses the active-object file again, so the result is taken over
            // at once. Three copies give three groups of start mark, paths and end mark.
            CopyVectorFile(ActiveFile(), copiesFile, 0, 0);
            // Written after a failed copy too, which keeps the marks in pairs.
            AppendPenMark(copiesFile, kCopyEndMark);
        }
        // The gathered series takes the place of the last single copy, so the smoothing and output
        // below see the copies in one file.
        RenameFileTo(copiesFile, ActiveFile());
        if (CalcErrorCode < 1) {
            SmoothOutputPaths(kOutputKindPaths);
            OutputByMode();
        }
        if (CalcErrorCode == kErrContourNoData) ShowOutputErrorMessage();
    } else {
        // No pass ran, but the restore below still selects a menu block; without this line it
        // would be block 0.
        screen.menuBlock = CurrentMenuBlockHook();
    }
    RestoreOutputScreen(screen);
}

void CalculateAndWriteNc() {
    TLayerList list{};
    if (!ChooseLayersForOutput(kOutputKindPaths, false, list)) return;
    // The output mode is not consulted here; the paths go straight to the NC generator.
    RunOutputPass(kOutputKindPaths, list, [] { OutputNcWithDialect(ActiveFile(), kNcDialectDirect); });
}

}  // namespace zevo
