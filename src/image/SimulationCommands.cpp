/*
 * Simulates the milling of a path file as a relief, then lets the user look at it, render it and
 * export the picture; it also writes paths out as an ".H2R" file. The settings travel in a
 * TProjectionRecord that is read from its parameter section, changed by the menus and written
 * back. Each simulation runs between BeginSimulationParking and EndSimulationParking with the
 * relief overlays switched off. Rendering reads the backup and overwrites the working file, so
 * MoveReliefToBak must come before the first render and RestoreRelief after the last.
 */
#include "image/SimulationCommands.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/RecordFiles.h"
#include "core/ReliefSections.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/CheckedFiles.h"
#include "core/SaveErrors.h"
#include "platform/Files.h"
#include "image/MillingSimulation.h"
#include "relief/Relief3DViews.h"
#include "relief/ReliefLoadSave.h"
#include "relief/ReliefRender.h"
#include "relief/ReliefRenderDialog.h"
#include "relief/ReliefSection.h"
#include "relief/ReliefView.h"
#include "reliefformats/PictureCommands.h"
#include "reliefmodel/ReliefListEditor.h"
#include "toolpath/PathObjectFiles.h"
#include "tooltable/ToolTable.h"
#include "ui/ChoiceMenus.h"
#include "ui/FileDlg.h"
#include "ui/Palettes.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/ViewRotationPanel.h"
#include "core/ScreenPixels.h"
#include "ui/ZoomCommands.h"

namespace zevo {

// The records of an H2R export before they go to the user's file.
constexpr const char* kH2RExportWorkFile = "VekH2RX.H2R";

// The menus built in this module are run through this seam, so a test can put in its own function
// and answer by setting Choice. RunChoiceMenu is the one used otherwise.
TestSeam<void(TChoiceMenu& menu)> SimulationMenuTestSeam{RunChoiceMenu};

namespace {

// Radians per degree: the record keeps angles in degrees, RenderReliefView gets them in radians.
constexpr double kDegree = std::numbers::pi / 180.0;
// The messages of the resolution levels 0..6.
constexpr int16_t kLevelMessages[] = {1051, 1043, 270, 1052, 1053, 1054, 3149};
// The folder section of the ".H2R" export and its file kind.
constexpr int16_t kH2RFolderSection = 9;
constexpr int kH2RFileKind = 3;
// The selection asks for a name to save under: in the open mode a new file could not be named.
constexpr int kH2RSaveMode = 1;
// The redraw mode of the view after a simulation and of the renders.
constexpr uint8_t kSimulationRefreshMode = 2;
constexpr uint8_t kSimulationRedrawMode = 7;
// Also passed to ZoomToExtents as a uint8_t, so it must stay below 256.
constexpr int16_t kRenderZoomKind = 145;

// The overlay switches of the relief picture, cleared while a simulation shows.
struct OverlaysOff {
    // These initialisers run before the constructor's body, so they catch the switches as they
    // were before both are cleared. The destructor puts them back however the scope is left.
    bool object = ReliefObjectOverlay;
    bool store = ReliefStoreOverlay;
    OverlaysOff() { ReliefObjectOverlay = ReliefStoreOverlay = false; }
    ~OverlaysOff() {
        ReliefObjectOverlay = object;
        ReliefStoreOverlay = store;
    }
};

// The relief display mode (section 58, byte 6) held at 1 while a picture is rendered.
struct DisplayModeOne {
    // The old value is kept only in this object while the parameter store holds 1, so the object
    // has to live as long as the rendering does.
    uint8_t old = 0;
    DisplayModeOne() {
        TReliefDisplaySettings d{};
        ReadParamSection(kReliefDisplaySection, &d, sizeof d);
        old = d.Bytes6[0];
        d.Bytes6[0] = 1;
        WriteParamSection(kReliefDisplaySection, &d, sizeof d);
    }
    ~DisplayModeOne() {
        // The section is read again rather than written back from a copy: only this byte returns
        // to its old value, and other settings changed in the meantime stay.
        TReliefDisplaySettings d{};
        ReadParamSection(kReliefDisplaySection, &d, sizeof d);
        d.Bytes6[0] = old;
        WriteParamSection(kReliefDisplaySection, &d, sizeof d);
    }
};

// The place is taken from the cursor when the menu is built, so in the loops below each new turn
// opens the menu where the cursor is then.
TChoiceMenu MenuAtCursor(int16_t title) {
    TChoiceMenu menu;
    menu.X = static_cast<int16_t>(CursorX);
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(title, -29);
    return menu;
}

// The level chooser: levels 0 .. last; a cancelled menu gives cancelLevel.
int16_t ChooseLevel(int16_t last, int16_t cancelLevel) {
    TChoiceMenu menu = MenuAtCursor(kMsgSimulationResolution);
    for (int16_t k = 0; k <= last; ++k) menu.Items[k] = SimulationLevelText(k);
    menu.Choice = 1;
    SimulationMenuTestSeam(menu);
    // Choice counts from 1 and levels from 0: choice 3 is level 2. A choice outside the list
    // counts as cancelled.
    return menu.Choice >= 1 && menu.Choice <= last + 1 ? static_cast<int16_t>(menu.Choice - 1) : cancelLevel;
}

// The view settings of the export and of the photo simulation.
void SetRenderView(TProjectionRecord& p, uint8_t drawing, uint8_t colour) {
    // Replaces the box mode and the level that the user chose in ShowMillingSimulation. Both
    // callers write the record back, so that menu later finds these values in the section.
    p.Value127 = 0;
    p.Value129 = 2;
    p.LightAngleX = 30.0f;
    p.LightAngleY = -30.0f;
    p.RenderTilt = 0.0f;
    p.RenderRotation = 0.0f;
    p.RenderRaster = 2;
    p.RenderDrawing = drawing;
    // The parameter is called colour, but it goes into RenderContrast, which RenderPicture passes
    // on as the first argument of the render.
    p.RenderContrast = colour;
}

void RenderPicture(const TProjectionRecord& p) {
    // The light's direction is fixed here at the angles SetRenderView also stores; LightAngleX and
    // LightAngleY of the record are not read, so changing them there alone has no effect. Only the
    // distance comes from the record.
    const TVectorRecord eye = LightOfAngles(30.0f, -30.0f, p.LightDistance);
    RenderReliefView(p.RenderContrast, p.RenderRaster, p.RenderDrawing, kRenderZoomKind, eye,
                     static_cast<float>(p.RenderRotation * kDegree), static_cast<float>(p.RenderTilt * kDegree));
}

// Steps 1 and 2 of both main commands: the layer file with its records and a tool.
bool LayerReadyForSimulation(std::string& file) {
    file = CurrentLayerFileName();
    // The active objects must be in the layer file before its records are counted; otherwise a
    // layer whose objects are all active could pass for empty.
    PutActiveObjectsInto(file);
    if (GetRecordCount(file) <= 0) {
        ShowErrorMessage(kMsgSimulationNoRecords);
        return false;
    }
    // Tool records in the file are enough by themselves; the current tool matters only when the
    // file has none.
    if (!HasToolRecords(file) && !IsCurrentToolUsable()) {
        ShowWarning(GetMessageText(kMsgSimulationNoTool, -39));
        return false;
    }
    return true;
}

void RunVolumeViewMenu() {
    for (;;) {
        TChoiceMenu menu = MenuAtCursor(kMsgSimulationTitle);
        // Texts, pictures and the cases of the switch below go by the same order: entry k is
        // choice k + 1. A new command has to be added in all three.
        const int16_t items[] = {1057, 738, 1058, 1059, 1671, 1042, 1037};
        const char* pictures[] = {"PaletteAusw", "GrafikZoomP", "CursPosZ", "RelHoehenLin",
                                  "ProjNormZoom", "SpeichUnter", "RenderLicht"};
        for (int k = 0; k < 7; ++k) {
            menu.Items[k] = GetMessageText(items[k], -29);
            menu.ItemPictures[k] = pictures[k];
        }
        SimulationMenuTestSeam(menu);
        switch (menu.Choice) {
            case 1: ChooseReliefPalette(RedrawView); break;
            case 2: PanView("", kSimulationRedrawMode); break;
            case 3: PickWorkReliefPoint(); break;
            case 4: DrawHeightSection(); break;
            case 5: AdjustReliefViewAngles(); break;
            case 6: ChooseAndSaveRelief(); break;
            case 7: RunReliefProjectionView(); break;
            // Any choice without a command, a cancelled menu included, ends the loop.
            default: return;
        }
    }
}

void RunExportMenu(const std::string& file, TProjectionRecord& p) {
    // The block to render lies in the working file at first and after a new simulation;
    // the render reads "RELAR0.BAK" and writes the picture into the working file.
    bool changed = true, blockInWorkingFile = true;
    for (;;) {
        if (changed) {
            // Moves the block only when it is new. After a render the working file holds the
            // picture, and moving that would replace the block in the backup; a changed angle or
            // drawing mode therefore renders again from the same backup.
            if (blockInWorkingFile) MoveReliefToBak();
            blockInWorkingFile = false;
            RenderPicture(p);
            changed = false;
        }
        TChoiceMenu menu = MenuAtCursor(kMsgSimulationTitle);
        menu.Items[0] = GetMessageText(kMsgSimulationResolution, -29) + " " + SimulationLevelText(p.Value129);
        menu.Items[1] = GetMessageText(1057, -29);
        menu.Items[2] = GetMessageText(1028, -29);
        menu.Items[3] = GetMessageText(1040, -29) + " " +
                        GetMessageText(p.RenderDrawing == 1 ? 1044 : p.RenderDrawing == 2 ? 1052 : 1045, -29);
        menu.Items[4] = GetMessageText(2233, -29);
        const char* pictures[] = {"RasterCut", "PaletteAusw", "ProjNormZoom", "Zeichnung", "EXPGRAFI"};
        for (int k = 0; k < 5; ++k) menu.ItemPictures[k] = pictures[k];
        SimulationMenuTestSeam(menu);
        switch (menu.Choice) {
            case 1: {
                // A cancelled chooser gives level 2. That starts a new simulation too, unless
                // level 2 is already set.
                const int16_t level = ChooseLevel(5, 2);
                if (level != p.Value129) {
                    p.Value129 = level;
                    uint8_t flag = 0;
                    RunMillingSimulation(file, p.Value127, level, flag);
                    // The new simulation has put a fresh block into the working file, so both
                    // flags are needed: the block is moved first and then rendered.
                    changed = blockInWorkingFile = true;
                }
                break;
            }
            case 2:
                ChooseReliefPalette(RedrawView);
                // `changed` stays false, so a new palette does not lead to a new render.
                ZoomToExtents("", static_cast<uint8_t>(kRenderZoomKind));
                break;
            case 3: {
                // The panel works on copies; the record takes the angles only when the result is
                // 2. Any other result turns the view back to 0 and 0 instead of keeping the former
                // angles.
                float a = p.RenderRotation, b = p.RenderTilt;
                int16_t style = 0;
                uint8_t result = 0, position = 0;
                RunViewRotationPanel(a, b, style, result, position);
                if (result == 2) {
                    p.RenderRotation = a;
                    p.RenderTilt = b;
                    // The accepted angles are stored at once, while the other changes wait for the
                    // caller's write after the menu.
                    WriteParamSection(kProjectionSection, &p, sizeof p);
                } else {
                    p.RenderRotation = p.RenderTilt = 0.0f;
                }
                changed = true;
                break;
            }
            case 4:
                // Goes round through 1, 2, 3 and back to 1; a value above 3 also returns to 1.
                p.RenderDrawing = static_cast<uint8_t>(p.RenderDrawing >= 3 ? 1 : p.RenderDrawing + 1);
                changed = true;
                break;
            case 5:
                // After a file error the entry does nothing, and the menu opens again.
                if (CalcErrorCode == 0) ChooseAndExportPicture();
                break;
            default: return;
        }
    }
}

}  // namespace

std::string SimulationLevelText(int16_t level) {
    // A level outside 0..6, as a stored record might hold, shows the text of level 2 instead of
    // reading past the table.
    return GetMessageText(kLevelMessages[level >= 0 && level <= 6 ? level : 2], -29);
}

void ShowMillingSimulation(const std::string& pathFile) {
    TProjectionRecord p{};
    ReadParamSection(kProjectionSection, &p, sizeof p);
    bool run = false;
    for (;;) {
        TChoiceMenu menu = MenuAtCursor(kMsgSimulationTitle);
        menu.PictureFile = "VOLUMENANSICHT";
        menu.PictureWidth = 160;
        menu.PictureHeight = 60;
        // The menu keeps only a pointer to these lines, so they are declared in the same turn and
        // live until the menu has run.
        TChoiceMenuInfoLines info{};
        info[0] = GetMessageText(kMsgSimulationNote1, -39);
        info[1] = GetMessageText(kMsgSimulationNote2, -39);
        menu.InfoLines = &info;
        menu.Items[0] = GetMessageText(kMsgSimulationBoxMode, -29) + " " +
                        GetMessageText(p.Value127 == 0 ? kMsgSimulationBoxWithPlate : kMsgSimulationBoxPaths, -29);
        menu.Items[1] = GetMessageText(kMsgSimulationResolution, -29) + " " + SimulationLevelText(p.Value129);
        menu.Items[2] = GetMessageText(kMsgSimulationRun, -29);
        menu.ItemPictures[0] = "GRENZEN";
        menu.ItemPictures[1] = "RasterCut";
        menu.ItemPictures[2] = "OK";
        menu.ItemStates[2] = 33;
        SimulationMenuTestSeam(menu);
        if (menu.Choice == 1) {
            p.Value127 = static_cast<int16_t>(p.Value127 == 0 ? 1 : 0);
        } else if (menu.Choice == 2) {
            // Offers level 6 as well, which the export's chooser leaves out; cancelling sets
            // kSimulationAllLevels.
            p.Value129 = ChooseLevel(6, kSimulationAllLevels);
        } else {
            // Choices 1 and 2 change a setting and show the menu again; any other closes it, and
            // only choice 3 starts the simulation.
            run = menu.Choice == 3;
            break;
        }
    }
    // Written before the run and also when the menu is just closed, so changed settings are kept
    // without a simulation.
    WriteParamSection(kProjectionSection, &p, sizeof p);
    SetArrowCursorShape();
    // Only a run touches the relief files: a closed menu leaves the relief and its undo copy.
    if (run) {
        BeginSimulationParking();
        {
            // The inner block ends the overlay lock before the parking ends and the view is
            // refreshed, so that refresh already sees the user's own switches.
            OverlaysOff overlays;
            SetReliefPaletteKind(kSimulationColourScheme);
            uint8_t flag = 0;
            RunMillingSimulation(pathFile, p.Value127, p.Value129, flag);
            // The view menu opens only when the simulation left the flag at 0; the parking is
            // ended either way.
            if (flag == 0) RunVolumeViewMenu();
        }
        EndSimulationParking();
    }
    RefreshView(kSimulationRefreshMode);
}

void RunMillingSimulationCommand() {
    std::string file;
    if (LayerReadyForSimulation(file)) ShowMillingSimulation(file);
}

void RunSimulationExportCommand() {
    std::string file;
    if (!LayerReadyForSimulation(file)) return;
    TProjectionRecord p{};
    ReadParamSection(kProjectionSection, &p, sizeof p);
    // Must follow the read, since it replaces part of the record just loaded; what it does not
    // set, such as the light distance, stays as stored.
    SetRenderView(p, 2, 2);
    BeginSimulationParking();
    {
        OverlaysOff overlays;
        SetReliefPaletteKind(kSimulationColourScheme);
        uint8_t flag = 0;
        RunMillingSimulation(file, p.Value127, p.Value129, flag);
        if (flag == 0) {
            // Asked before the menu opens, because RunExportMenu moves the relief to the backup
            // and renders it straight away.
            if (!CurrentReliefPresent()) {
                ShowErrorMessage(kMsgSimulationNoRecords);
            } else {
                DisplayModeOne display;
                RunExportMenu(file, p);
                // Counterpart of the MoveReliefToBak in RunExportMenu, which leaves the picture in
                // the working file when its menu closes. The display mode is still held at 1 here
                // and returns at the end of this block.
                RestoreRelief();
            }
        }
        // Reached after a stopped simulation too, so the values of SetRenderView are stored in
        // that case as well.
        WriteParamSection(kProjectionSection, &p, sizeof p);
    }
    EndSimulationParking();
    RefreshView(kSimulationRefreshMode);
}

void SimulatePathsAsRelief(const std::string& pathFile, uint8_t render, float topZ) {
    // A fresh program has no path file yet: nothing to show, and no file error for it.
    if (!FileOrMatchExists(pathFile) || GetRecordCount(pathFile) <= 0 || !HasToolRecords(pathFile)) return;
    TProjectionRecord p{};
    ReadParamSection(kProjectionSection, &p, sizeof p);
    SetRenderView(p, 3, 4);
    OverlaysOff overlays;
    BeginSimulationParking();
    TExtentsPair box{};
    // The block covers the plate's rectangle and reaches from height 0 to topZ; the extent of the
    // paths plays no part in it.
    box.Min = TVectorRecord{op::ExtentsMin, PlateRect.X1, PlateRect.Y1, 0.0f};
    box.Max = TVectorRecord{op::ExtentsMax, PlateRect.X2, PlateRect.Y2, topZ};
    TToolRecord tool{};
    DefaultToolRecord(tool, 0);
    uint8_t cancel = 0;
    // The level is 2 here, as SetRenderView has just set it, and not the one the user stored.
    SimulateToolpathAtResolution(p.Value129, box, tool, cancel, 1, 0.0f, pathFile);
    if (cancel == 0 && render != 0) {
        DisplayModeOne display;
        // The render needs the block in the backup, and RestoreRelief closes the sequence. With
        // `render` 0 or after a cancel, none of the three steps runs.
        MoveReliefToBak();
        RenderPicture(p);
        RestoreRelief();
    }
    WriteParamSection(kProjectionSection, &p, sizeof p);
    EndSimulationParking();
}

void ExportAsH2RFile(const std::string& source) {
    const std::string target = SelectFileInStoredFolder(kH2RFolderSection, ".H2R", kH2RFileKind, kH2RSaveMode);
    if (target.empty()) return;
    // Done only after a name was chosen, so a cancelled dialog leaves the source alone, and before
    // the copy, so the copy is made from the stripped file.
    if (GetFileContentKinds(source) >= 0) StripPenRecords(source);
    // The 9-byte records are made in a work file and go to the user's file through its save
    // temporary, so that a failure keeps the file that was there.
    const std::string work = WorkFilePath(kH2RExportWorkFile);
    std::vector<uint8_t> bytes;
    // The work file is read only when the copy succeeded.
    const bool made = CopyVectorFile(source, work, 1, CurrentLayerPen()) && ReadWholeFile(work, bytes);
    // Removed after success and failure alike; from here on the export lies in `bytes`.
    platform::DeleteFile(work);
    // When the records could not be made, the target is not written at all, and the error is
    // reported under the target's name, not the work file's.
    if (!made || !WriteFileThroughTemporary(target, bytes, true)) ShowWriteErrorOf(target);
}

}  // namespace zevo
