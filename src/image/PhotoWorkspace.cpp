/*
 * Runs the photo workspace: a loop that waits for a command code, looks it up in a table and runs
 * the matching routine until an end code arrives. The engraving commands write paths into the work
 * layers, and ShowPhotoResult then draws or simulates them with the mode, palette and height kept
 * in Run. Guided pages offer the same operations as a fixed sequence from import to export. A
 * session changes global display settings, so BeginPhotoSession must save them before anything is
 * drawn and EndPhotoSession puts them back.
 */
#include "image/PhotoWorkspace.h"

#include <algorithm>
#include <cctype>

#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/CommandTable.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefSections.h"
#include "core/ReliefWorkFiles.h"
#include "core/RoutineTrace.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "exchange/ImportExportDispatcher.h"
#include "image/SimulationCommands.h"
#include "image/PhotoDialogs.h"
#include "image/PhotoDots.h"
#include "image/PhotoLineEngraving.h"
#include "image/PhotoSlicing.h"
#include "image/TwoLevelDots.h"
#include "nc/NcGenerator.h"
#include "projection/ProjectionSupport.h"
#include "relief/ReliefCommands.h"
#include "relief/ReliefFilterMenu.h"
#include "relief/ReliefLimits.h"
#include "relief/ReliefScaling.h"
#include "relief/ReliefTransforms.h"
#include "reliefformats/PictureCommands.h"
#include "reliefformats/PictureReliefs.h"
#include "reliefformats/ReliefRasterPanel.h"
#include "reliefformats/ReliefSizePanel.h"
#include "text/WorkspaceMenus.h"
#include "toolpath/LayerWorkFiles.h"
#include "tooltable/ToolLibrary.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/CurrentLayer.h"
#include "ui/ErrorReporter.h"
#include "ui/NotAvailable.h"
#include "ui/Palettes.h"
#include "ui/ParamForms.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/Waits.h"
#include "ui/ZoomCommands.h"

namespace zevo {

// The page step used when NavigatorStepCellHook returns null. It is not part of Run, so starting
// the workspace again does not reset it and the guided pages resume where they were left.
uint8_t PhotoPageStep = 0;


Hook<void()> EditGeneralOptionsHook;
Hook<uint8_t*()> NavigatorStepCellHook;
Hook<void()> MarkNavigatorPageHook;
Hook<void()> RunProgramMenuCommandHook;

namespace {

constexpr uint16_t kPhotoWorkspaceMode = 6;
constexpr uint8_t kPhotoViewMode = 7;
constexpr uint8_t kPhotoCursor = 132;
// Command codes from this value up end the workspace loop.
constexpr uint16_t kEndWorkspace = 9998;
constexpr float kStartHeight = 20.0f;
// Steps count from 0, so the five pages are steps 0 to 4.
constexpr int kLastPageStep = 4;
constexpr int16_t kMsgResultTitle = 3903;
constexpr int16_t kMsgLoadOptionsTitle = 1976;
constexpr int16_t kMsgInvertOnLoad = 1944;
constexpr int16_t kMsgFilterOnLoad = 1350;
constexpr int16_t kMsgLineTitle = 3941;
constexpr int16_t kMsgHelp = 1154;

// The state of one run of the workspace loop.
struct TWorkspaceRun {
    // 0 draws the paths, 1 simulates the milling and 2 also renders it; the result menu's first
    // three entries map to these values in order.
    uint16_t simulationMode = 1;
    uint16_t paletteCode = kReliefPaletteNormal;
    // 0 means no result yet, 1 raster dots, 2 dithering, and 3 line engraving or slicing.
    uint16_t lastResult = 0;
    // The top height for the simulation. Line engraving receives it by reference and may change
    // it, so later displays use the new value.
    float z = kStartHeight;
};
TWorkspaceRun Run;

}  // namespace

// Resets the guided pages together with the run state; RunPhotoWorkspace itself resets only the
// latter.
void ResetPhotoWorkspace() {
    PhotoPageStep = 0;
    Run = TWorkspaceRun{};
}

namespace {

void Show() { ShowPhotoResult(Run.simulationMode, Run.paletteCode, Run.z); }

bool ReliefHasData() { return ReliefFilePresent(ReliefFileName); }

std::string Caption(uint16_t code) {
    std::string text = FindMenuCaptionHook(code);
    // A code without a menu caption shows its number, so that a menu entry is never blank.
    return text.empty() ? std::to_string(code) : text;
}

// Reads the whole section, changes one byte and writes it back, so the other display settings
// survive. The former value is handed out only when old is not null.
void SetDisplayOption(uint8_t value, uint8_t* old) {
    TReliefDisplaySettings s{};
    ReadParamSection(kReliefDisplaySection, &s, sizeof s);
    if (old != nullptr) *old = s.Bytes6[0];
    s.Bytes6[0] = value;
    WriteParamSection(kReliefDisplaySection, &s, sizeof s);
}

int16_t StoredPaletteCode() {
    TScreenSettings s{};
    ReadParamSection(kScreenSection, &s, sizeof s);
    return s.ReliefColourScheme;
}

void StorePaletteCode(int16_t code) {
    TScreenSettings s{};
    ReadParamSection(kScreenSection, &s, sizeof s);
    s.ReliefColourScheme = code;
    WriteParamSection(kScreenSection, &s, sizeof s);
}

// Codes 9926 and 9927: the work layers collected and output.
void OutputPhotoResult() {
    // Both are needed: a relief with data and at least one work layer in use.
    if (!ReliefHasData() || !AnyLayerFileUsed(1)) {
        ShowErrorMessage(kMsgNoReliefData);
        return;
    }
    // The export menus may switch the menu block, so the current one is noted here and selected
    // again at the end.
    const int16_t block = CurrentMenuBlockHook();
    CollectLayerWorkFiles(kActiveObjectsFile, 1);
    // The plate of the workspace is the relief's box, whose cells are points; the dots cover
    // the picture with cells of area and scatter, so they can reach past the box by up to a
    // cell. Outputs that place the job by the plate (the laser's frame starts at its top
    // left corner and refuses points beyond it) get a plate that holds every point.
    const TWorldRect plate = PlateRect;
    // With a plate from 0 to 100 and points from -0.3 to 100.4, the plate becomes -0.3 to 100.4.
    // It only ever grows: points lying well inside leave it as it is. A file without records has
    // op::Empty bounds and must not take part in the minimum and maximum.
    TExtentsPair2D bounds{};
    GetFileBounds2D(kActiveObjectsFile, bounds);
    if (bounds.Min.Op != op::Empty) {
        PlateRect.X1 = std::min(float{PlateRect.X1}, float{bounds.Min.X});
        PlateRect.Y1 = std::min(float{PlateRect.Y1}, float{bounds.Min.Y});
        PlateRect.X2 = std::max(float{PlateRect.X2}, float{bounds.Max.X});
        PlateRect.Y2 = std::max(float{PlateRect.Y2}, float{bounds.Max.Y});
    }
    if (GetOutputMode() < 2) {
        ShowQuickExportMenu(kActiveObjectsFile);
    } else {
        // RunImportExportCommand gets no code as an argument, so the command is set in the global
        // before the call.
        CommandCode = 3113;
        RunImportExportCommand(kActiveObjectsFile, false);
    }
    // The widened plate is for the output only. It must be back before the redraw below, which
    // uses PlateRect as its view.
    PlateRect = plate;
    SelectMenuBlockHook(block);
    CommandCode = 0;
    RedrawInRect("", PlateRect, kPhotoViewMode);
}

// Code 1104: the pan panel, with byte 52 of section 7 cleared while it runs.
void PanWithOverview() {
    const int32_t at = ParamSectionOffset(7) + 52;
    // ParamStore can be null; the byte is then neither read nor written, and the panel still runs.
    const uint8_t saved = ParamStore != nullptr ? ParamStore[at] : 0;
    if (ParamStore != nullptr) ParamStore[at] = 0;
    PanView("", 36);
    if (ParamStore != nullptr) ParamStore[at] = saved;
}

}  // namespace

// The order matters for the palette: SetReliefPaletteCode writes to the stored setting, so the
// user's code is read into the session first. The session must later go to EndPhotoSession, which
// needs both saved values. Work layers left from earlier work are deleted here, so the workspace
// starts without paths.
void BeginPhotoSession(TPhotoSession& session) {
    SetReliefZAbsolute(false);
    SetDisplayOption(1, &session.DisplayOption);
    for (int n = 0; n <= 15; ++n) DeleteFileIfExists(WLayerFileName(n));
    CalcErrorCode = 0;
    WorkspaceMode = kPhotoWorkspaceMode;
    ClearHeader();
    // Makes sure a relief file exists, even if empty; commands that need a picture test for data
    // with ReliefHasData.
    if (!FileOrMatchExists(ReliefFileName)) CreateEmptyFile(ReliefFileName);
    HideSoftwareCursor();
    CursorShape = kPhotoCursor;
    ViewMode = kPhotoViewMode;
    session.PaletteCode = StoredPaletteCode();
    SetReliefPaletteCode(kReliefPaletteNormal);
    DrawPaletteBar();
    RedrawInRect("", PlateRect, kPhotoViewMode);
}

// With restoreDisplay false the display option stays at the value set by BeginPhotoSession. The
// palette code is only stored here, not applied to the screen.
void EndPhotoSession(const TPhotoSession& session, bool restoreDisplay) {
    if (restoreDisplay) SetDisplayOption(session.DisplayOption, nullptr);
    StorePaletteCode(session.PaletteCode);
    CreateEmptyFile(kActiveObjectsFile);
    ViewMode = 2;
    WorkspaceMode = 0;
}

void SetReliefPaletteCode(uint16_t code) {
    // Any code other than the inverse one is stored as normal, so the setting holds one of two
    // values after this.
    StorePaletteCode(static_cast<int16_t>(code == kReliefPaletteInverse ? kReliefPaletteInverse : kReliefPaletteNormal));
    ApplyReliefPalette();
}

// A mode above 2 does nothing. The chosen palette holds only for the simulation; afterwards the
// normal one is set again, so later redraws do not inherit an inverse palette.
void ShowPhotoResult(uint16_t mode, uint16_t paletteCode, float z) {
    if (mode == 0) {
        RedrawInRect("", PlateRect, 4);
    } else if (mode == 1 || mode == 2) {
        SetReliefPaletteCode(paletteCode);
        // The milling simulation of the work layer into the relief, its top at z; mode 2 also
        // renders it.
        SimulatePathsAsRelief(WLayerFileName(0), mode == 2 ? 1 : 0, z);
        SetReliefPaletteCode(kReliefPaletteNormal);
    }
}

// Does the whole job without a dialog: import, scaling, optional inverting and filtering, dots,
// and output to the stored file. Each failure returns false before the output, so true means that
// the output step was reached.
bool LoadPhotoAndEngrave() {
    TPhotoSettings s = ReadPhotoSettings();
    const std::string picture = s.PictureFile;
    if (picture.empty()) {
        ShowErrorMessage(kMsgNoPictureName);
        return false;
    }
    // The ending is the last four characters in upper case, so "photo.bmp" matches ".BMP". A name
    // shorter than four characters gives an empty ending and is refused.
    std::string extension = picture.size() >= 4 ? picture.substr(picture.size() - 4) : "";
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) {
        return static_cast<char>(std::toupper(c));
    });
    if (extension == ".PCX") {
        DeleteRoTmrFiles();
        ImportPcxAsRelief(picture, ReliefFileName);
        ZoomToExtents("", kPhotoViewMode);
    } else if (extension == ".BMP") {
        // The old files go only once the ending is accepted, so an unsupported picture leaves the
        // present relief alone.
        DeleteRoTmrFiles();
        ImportBmpAsRelief(picture, ReliefFileName);
    } else {
        return false;
    }
    TReliefHeader h{};
    ReadReliefHeaderQuiet(ReliefFileName, h);
    bool failed = false;
    // n points span n - 1 cells: 101 columns over a width of 50 give a cell of 0.5. Fewer than two
    // points would divide by zero or less, so the divisor becomes 1 and the failure is remembered
    // for the test after the header is written.
    auto divisor = [&failed](int32_t n) {
        if (n < 2) failed = true;
        return n < 2 ? 1.0f : static_cast<float>(n - 1);
    };
    h.CellSizeX = s.PictureWidth / divisor(h.Columns);
    h.CellSizeY = s.PictureHeight / divisor(h.Rows);
    const int32_t range = static_cast<int32_t>(h.MaxRaw) - h.MinRaw;
    // A picture of nearly one grey value is unusable too; the fallback divisor only keeps the
    // calculation valid until the message is shown.
    if (range < 2) failed = true;
    h.ZStep = 1.0f / (range < 2 ? 1.0f : static_cast<float>(range - 1));
    WriteReliefHeaderKeepCopy(h);
    if (failed) {
        ShowErrorMessage(kMsgUnusablePicture);
        return false;
    }
    // The relief is inverted before it is filtered, and both happen before the dots are made from
    // it.
    if (s.InvertOnLoad == 'J') RunReliefTransform(ReliefFileName, 3);
    if (s.FilterOnLoad == 'J') FilterCurrentRelief(7);
    ZoomToReliefMode(false);
    if (!GeneratePhotoDots(WLayerFileName(0), s)) return false;
    CollectLayerWorkFiles(kActiveObjectsFile, 1);
    OutputNcToStoredFile(kActiveObjectsFile);
    return true;
}

void EditPhotoLoadOptions() {
    TPhotoSettings s = ReadPhotoSettings();
    TParamForm form{};
    form[0] = MakeYesNoField(GetMessageText(kMsgInvertOnLoad, -39), s.InvertOnLoad == 'J', 5);
    form[1] = MakeYesNoField(GetMessageText(kMsgFilterOnLoad, -39), s.FilterOnLoad == 'J', 5);
    RunParameterFormPlain(GetMessageText(kMsgLoadOptionsTitle, -39), form, 2);
    // Exit code 3 is a cancelled form. An unchanged form is also left without writing the
    // settings.
    if (ExitCode(form) == 3 || Changed(form) == 0) return;
    s.InvertOnLoad = form[0].Value == 1.0f ? 'J' : 'N';
    s.FilterOnLoad = form[1].Value == 1.0f ? 'J' : 'N';
    WritePhotoSettings(s);
}

// Choosing the palette switches it and opens the menu again with the new caption; choosing a
// display mode stores both settings and shows the result. Leaving the menu after a palette switch
// keeps that palette for the running workspace, but does not save it.
void RunPhotoResultMenu() {
    for (;;) {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = static_cast<int16_t>(CursorX);
        menu.Y = static_cast<int16_t>(CursorY - 32);
        menu.Title = GetMessageText(kMsgResultTitle, -39);
        static constexpr int16_t kTexts[3] = {3904, 3905, 3906};
        static constexpr const char* kPictures[3] = {"RasterCut", "Relief", "RenderLicht"};
        for (int i = 0; i < 3; ++i) {
            // Menu entries count from 1 and modes from 0. State 1 marks the mode in use.
            SetPhotoMenuItem(menu, i + 1, GetMessageText(kTexts[i], -39), kPictures[i],
                             Run.simulationMode == i ? 1 : 2);
        }
        SetPhotoMenuItem(menu, 4,
                         GetMessageText(3935, -20) + ": " +
                             GetMessageText(Run.paletteCode == kReliefPaletteInverse ? 3936 : 1740, -16),
                         "_GRAFINVERS");
        RunPhotoDialogMenu(menu);
        if (menu.Choice == 4) {
            Run.paletteCode = Run.paletteCode == kReliefPaletteInverse ? kReliefPaletteNormal : kReliefPaletteInverse;
            continue;
        }
        if (menu.Choice >= 1 && menu.Choice <= 3) {
            Run.simulationMode = static_cast<uint16_t>(menu.Choice - 1);
            TPhotoSettings s = ReadPhotoSettings();
            s.SimulationMode = static_cast<int16_t>(Run.simulationMode);
            s.PaletteCode = static_cast<int16_t>(Run.paletteCode);
            WritePhotoSettings(s);
            Show();
        }
        return;
    }
}

// Returns after one method, whether it ran or was cancelled; only the help entry opens the menu
// again. lastResult changes only when the method reports success, so a cancelled dialog keeps the
// earlier value.
void RunPhotoMethodMenu(float& z, uint16_t& lastResult) {
    for (;;) {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = ScreenWidth;
        menu.Y = static_cast<int16_t>(GraphicArea.Y1 + 128);
        menu.Title = Caption(9923);
        SetPhotoMenuItem(menu, 1, GetMessageText(kMsgLineTitle, -39), "_KREUZSCHRAFFUR");
        SetPhotoMenuItem(menu, 2, Caption(1763), "RasterCut");
        SetPhotoMenuItem(menu, 3, Caption(1764), "RasterCut");
        SetPhotoMenuItem(menu, 4, Caption(1765), "_PHOTOCUTSCHRAFF");
        SetPhotoMenuItem(menu, 5, GetMessageText(kMsgHelp, -39), "HILFE_W", kPhotoItemHelp);
        RunPhotoDialogMenu(menu);
        switch (menu.Choice) {
            case 1:
                CommandCode = 1790;
                if (RunPhotoLineEngraving(z, 0)) lastResult = 3;
                return;
            case 2:
                CommandCode = 1763;
                if (RunPhotoRasterEngraving(0)) lastResult = 1;
                return;
            case 3:
                CommandCode = 1764;
                if (RunPhotoRasterEngraving(1)) lastResult = 2;
                return;
            case 4:
                CommandCode = 1765;
                if (RunPhotoSlicing()) lastResult = 3;
                return;
            case 5: ShowPhotoHelp(1766); continue;
            default: return;
        }
    }
}

namespace {

// The guided pages of codes 1753 (raster cut) and 1754 (hatching).
uint16_t RunStepPages(bool hatch) {
    HideSoftwareCursor();
    CursorShape = 4;
    const uint16_t pageCode = hatch ? 1754 : 1753;
    CommandCode = pageCode;
    float z = kStartHeight;
    uint16_t lastResult = 0;
    MarkNavigatorPageHook();
    uint8_t* shared = NavigatorStepCellHook();
    // A reference, so that each change below goes straight into the shared cell or into
    // PhotoPageStep.
    uint8_t& step = shared != nullptr ? *shared : PhotoPageStep;
    // The cell may hold a value beyond the last page; such a value starts at the first page.
    if (step > kLastPageStep) step = 0;
    PhotoDialogPicture picture("RasterCut0.gif", "_BildDat.gif");
    // The 0 belongs to the engraving step, whose caption depends on the hatch argument and is
    // chosen in the loop.
    static constexpr uint16_t kStepCodes[5] = {1755, 1741, 1738, 0, 9926};
    static constexpr const char* kStepPictures[5] = {"IMPORT", "RelFiltern", "Spiegeln", "RasterCut", "ExportFr"};
    for (;;) {
        picture.Refresh();
        TChoiceMenu menu;
        InitPhotoDialogMenu(menu, hatch ? Caption(1754) : std::string("ZEVO"), picture, 128);
        SetChoiceMenuStates(menu, 3);
        for (int i = 0; i < 5; ++i) {
            std::string text = i == 3 ? (hatch ? GetMessageText(kMsgLineTitle, -39) : Caption(9923))
                                      : Caption(kStepCodes[i]);
            SetPhotoMenuItem(menu, i + 1, text, i == 3 && hatch ? "_KREUZSCHRAFFUR" : kStepPictures[i],
                             step == i ? 1 : 3);
        }
        SetPhotoMenuItem(menu, 6, GetMessageText(1566, -39), "weiterv", 2);
        SetPhotoMenuItem(menu, 7, GetMessageText(1567, -39), "zurueckv", 2);
        SetPhotoMenuItem(menu, 8, GetMessageText(kMsgHelp, -39), "HILFE_W", 2);
        SetPhotoMenuItem(menu, 9, GetMessageText(hatch ? 601 : 1687, -39), "EndNavig", 2);
        CommandCode = 1753;
        RunPhotoDialogMenu(menu);
        const int16_t choice = menu.Choice;
        if (choice <= 0 || choice == 9) {
            if (choice == 9) step = 0;
            break;
        }
        // Entries 1 to 5 stand for steps 0 to 4. With step at 2, only entry 3 gets past this line;
        // the others just show the menu again.
        if (choice >= 1 && choice <= 5 && choice - 1 != step) continue;
        switch (choice) {
            case 1:
                CommandCode = 1755;
                ChooseAndImportPicture(true);
                // The import can be cancelled, so the page moves on only if the relief holds data
                // afterwards.
                if (ReliefHasData()) step = 1;
                break;
            case 2:
            case 3:
                // Filtering and mirroring need a picture; without one the pages go back to the
                // import.
                if (!ReliefHasData()) {
                    step = 0;
                    break;
                }
                CommandCode = choice == 2 ? 1741 : 1738;
                if (choice == 2) {
                    RunReliefFilterDialog();
                } else {
                    RunReliefMirrorRotateMenu();
                }
                // The entry number equals the index of the following step: filtering, entry 2,
                // leads to step 2, and mirroring, entry 3, leads to step 3.
                step = static_cast<uint8_t>(choice);
                break;
            case 4:
                if (!ReliefHasData()) {
                    step = 0;
                    break;
                }
                if (hatch) {
                    CommandCode = 1790;
                    if (RunPhotoLineEngraving(z, 0)) lastResult = 3;
                } else {
                    CommandCode = 1763;
                    RunPhotoMethodMenu(z, lastResult);
                }
                // The export page is reached only when a work layer is in use; otherwise the user
                // stays on the engraving page and can try again.
                if (AnyLayerFileUsed(1)) step = 4;
                ShowPhotoResult(Run.simulationMode, Run.paletteCode, z);
                break;
            case 5:
                CommandCode = 9926;
                if (ReliefHasData() && AnyLayerFileUsed(1)) {
                    const int16_t block = CurrentMenuBlockHook();
                    CollectLayerWorkFiles(kActiveObjectsFile, 1);
                    ShowQuickExportMenu(kActiveObjectsFile);
                    SelectMenuBlockHook(block);
                    CommandCode = 0;
                    RedrawInRect("", PlateRect, kPhotoViewMode);
                    // After the export the sequence starts over for the next picture; without
                    // paths it goes back to the engraving page.
                    step = 0;
                } else {
                    step = 3;
                }
                break;
            case 6:
                // At either end of the sequence the step stays where it is and an error signal is
                // given instead. This also keeps the unsigned step from wrapping below 0.
                if (step >= kLastPageStep) {
                    SignalError();
                } else {
                    ++step;
                }
                break;
            case 7:
                if (step == 0) {
                    SignalError();
                } else {
                    --step;
                }
                break;
            case 8:
                ShowPhotoHelp(pageCode);
                RedrawInRect("", PlateRect, kPhotoViewMode);
                break;
            default: break;
        }
    }
    return lastResult;
}

}  // namespace

uint16_t RunRasterCutSteps() { return RunStepPages(false); }

uint16_t RunHatchSteps() { return RunStepPages(true); }

namespace {

// The small routines from here on give the table rows a function without arguments; they supply
// the view mode, the current layer or the state in Run.
void EditToolTableOfCurrentLayer() { EditToolTable(CurrentLayer, 0); }
void PhotoSettingsMenu() { RunSettingsMenuHook(); }
void EditGeneralOptionsCommand() { EditGeneralOptionsHook(); }
void PanPhotoView() { PanView("", kPhotoViewMode); }
void RedrawPhotoView() { RedrawView("", kPhotoViewMode); }
void ShowPhotoPlate() { RedrawInRect("", PlateRect, kPhotoViewMode); }
void ZoomOutPhotoView() { ZoomOutView("", kPhotoViewMode); }
void ZoomPhotoByRectangle() { ZoomByRectangle("", kPhotoViewMode); }
void ZoomPhotoToExtents() { ZoomToExtents("", kPhotoViewMode); }
void ChoosePhotoZoomFactor() { ChooseZoomFactor("", kPhotoViewMode, 255); }
void LoadPhotoAndEngraveCommand() {
    if (LoadPhotoAndEngrave()) Run.lastResult = 1;
}
// Zooms to the relief afterwards, because a rotation can change the area it covers.
void MirrorRotateRelief() {
    RunReliefMirrorRotateMenu();
    ZoomToRelief();
}
void ScaleRelief() {
    RunReliefScaling(true);
    ZoomToRelief();
}
void RunRasterCutStepsCommand() { Run.lastResult = RunRasterCutSteps(); }
void RunHatchStepsCommand() { Run.lastResult = RunHatchSteps(); }
void ImportPictureAsPhoto() { ChooseAndImportPicture(true); }
void RunReliefLimitsCommand() { RunReliefLimits(true); }
// The result is recorded and shown only on success, so a cancelled dialog leaves the display
// untouched. The other engraving commands below follow the same pattern.
void RasterDotsCommand() {
    if (RunPhotoRasterEngraving(0)) {
        Run.lastResult = 1;
        Show();
    }
}
void DitheringCommand() {
    if (RunPhotoRasterEngraving(1)) {
        Run.lastResult = 2;
        Show();
    }
}
void RunPhotoSlicingCommand() {
    if (RunPhotoSlicing()) {
        Run.lastResult = 3;
        Show();
    }
}
// Passes Run.z itself, so that Show simulates with the height set by this run.
void RunPhotoLineEngravingCommand() {
    if (RunPhotoLineEngraving(Run.z, 0)) {
        Run.lastResult = 3;
        Show();
    }
}
void RunDitherPictureCommand() {
    if (RunDitherPicture()) {
        Run.lastResult = 2;
        Show();
    }
}
void TransferPhotoWorkLayers() {
    // Without a used work layer there is nothing to transfer, and the command does nothing.
    if (AnyLayerFileUsed(1)) TransferLayerWorkFiles(1);
}
void RunProgramMenuCommandOfPhoto() { RunProgramMenuCommandHook(); }

// The photo workspace's commands. One row a line: {code, last code, routine, "routine",
// flags} (tools/check_menu_codes.py reads the rows in this layout). A code in no row does
// nothing.
constexpr CommandRow kPhotoCommands[] = {
    {944, 945, EditToolTableOfCurrentLayer, "EditToolTableOfCurrentLayer", kRowPlain},
    {1092, 1092, PhotoSettingsMenu, "PhotoSettingsMenu", kRowPlain},
    {1093, 1093, EditGeneralOptionsCommand, "EditGeneralOptionsCommand", kRowPlain},
    {1101, 1101, PanPhotoView, "PanPhotoView", kRowPlain},
    {1102, 1102, RedrawPhotoView, "RedrawPhotoView", kRowPlain},
    {1104, 1104, PanWithOverview, "PanWithOverview", kRowPlain},
    {1105, 1105, ShowPhotoPlate, "ShowPhotoPlate", kRowPlain},
    {1106, 1106, ZoomOutPhotoView, "ZoomOutPhotoView", kRowPlain},
    {1107, 1107, ZoomPhotoByRectangle, "ZoomPhotoByRectangle", kRowPlain},
    {1111, 1111, ZoomPhotoToExtents, "ZoomPhotoToExtents", kRowPlain},
    {1114, 1114, ChoosePhotoZoomFactor, "ChoosePhotoZoomFactor", kRowPlain},
    {1702, 1702, UndoReliefStep, "UndoReliefStep", kRowPlain},
    {1703, 1703, LoadPhotoAndEngraveCommand, "LoadPhotoAndEngraveCommand", kRowPlain},
    {1704, 1704, EditPhotoLoadOptions, "EditPhotoLoadOptions", kRowPlain},
    {1705, 1705, RunPhotoResultMenu, "RunPhotoResultMenu", kRowPlain},
    {1738, 1738, MirrorRotateRelief, "MirrorRotateRelief", kRowPlain},
    {1740, 1740, ScaleRelief, "ScaleRelief", kRowPlain},
    {1741, 1741, RunReliefFilterDialog, "RunReliefFilterDialog", kRowPlain},
    {1750, 1750, ShowReliefRasterInfo, "ShowReliefRasterInfo", kRowPlain},
    {1753, 1753, RunRasterCutStepsCommand, "RunRasterCutStepsCommand", kRowPlain},
    {1754, 1754, RunHatchStepsCommand, "RunHatchStepsCommand", kRowPlain},
    {1755, 1755, ImportPictureAsPhoto, "ImportPictureAsPhoto", kRowPlain},
    {1762, 1762, RunReliefLimitsCommand, "RunReliefLimitsCommand", kRowPlain},
    {1763, 1763, RasterDotsCommand, "RasterDotsCommand", kRowPlain},
    {1764, 1764, DitheringCommand, "DitheringCommand", kRowPlain},
    {1765, 1765, RunPhotoSlicingCommand, "RunPhotoSlicingCommand", kRowPlain},
    {1790, 1790, RunPhotoLineEngravingCommand, "RunPhotoLineEngravingCommand", kRowPlain},
    {1793, 1793, RunDitherPictureCommand, "RunDitherPictureCommand", kRowPlain},
    {3095, 3095, SaveToolLibrary, "SaveToolLibrary", kRowPlain},
    {3096, 3096, LoadToolLibrary, "LoadToolLibrary", kRowPlain},
    {3123, 3123, TransferPhotoWorkLayers, "TransferPhotoWorkLayers", kRowPlain},
    {7901, 7901, RunProgramMenuCommandOfPhoto, "RunProgramMenuCommandOfPhoto", kRowPlain},
    {9926, 9927, OutputPhotoResult, "OutputPhotoResult", kRowPlain},
};

}  // namespace

void RunPhotoWorkspaceCommand(uint16_t code) {
    RunTracedCommand(kPhotoCommands, TCommandLoop::Photo, code);
}

// The table is a constant with static lifetime, so the span stays valid for the caller.
std::span<const CommandRow> PhotoCommandTable() { return kPhotoCommands; }

// The codes a click into the photo's view may take up again: pan, redraw and zoom.
constexpr uint16_t kPhotoViewCodes[] = {1101, 1102, 1104, 1105, 1106, 1107, 1111};

// Runs until a command code of 9998 or more arrives. The saved photo settings set the mode and
// palette of this run; with startPages other than 0, the raster-cut pages come before the first
// wait.
void RunPhotoWorkspace(uint8_t startPages) {
    TPhotoSession session;
    Run = TWorkspaceRun{};
    const TPhotoSettings s = ReadPhotoSettings();
    // A stored mode outside 0 to 2 is pulled into the range that ShowPhotoResult handles.
    Run.simulationMode = static_cast<uint16_t>(std::clamp<int16_t>(s.SimulationMode, 0, 2));
    Run.paletteCode = s.PaletteCode == kReliefPaletteInverse ? kReliefPaletteInverse : kReliefPaletteNormal;
    BeginPhotoSession(session);
    if (startPages != 0) Run.lastResult = RunRasterCutSteps();
    do {
        WaitForCommandHook();
        // Cleared before the command, so that ReportCalcError reports only what this command
        // caused, and again after the report so that nothing is carried into the next wait.
        CalcErrorCode = 0;
        ClearHeader();
        // The end code passes through here as well; it has no row in the table, so nothing runs
        // for it.
        RunPhotoWorkspaceCommand(CommandCode);
        // Decides with the list of view codes what remains in CommandCode; the loop condition
        // below tests that value, not the code originally received.
        CommandCode = KeptAfterCommand(CommandCode, kPhotoViewCodes);
        ReportCalcError();
        CalcErrorCode = 0;
        WaitMouseButtonsUp();
    } while (CommandCode < kEndWorkspace);
    EndPhotoSession(session, true);
}

}  // namespace zevo
