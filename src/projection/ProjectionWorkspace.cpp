/*
 * Runs the projection workspace: a loop waits for a menu command, looks its code up in a table of
 * rows and calls the row's routine until a code of 9998 or more arrives. RunProjectionWorkspace
 * owns the settings record; the routines take no arguments and reach it through g_command, which
 * is set for the length of a call. A second set of globals points at the same record, so that a
 * window repaint between commands can draw the view again. CommandCode is shared with the surface
 * kinds' own loops, so the routines that run them reset it before returning here.
 */
#include "projection/ProjectionWorkspace.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CommandTable.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/RoutineTrace.h"
#include "core/ScopedValue.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/WorkFiles.h"
#include "exchange/CalculateAndOutput.h"
#include "exchange/ImportExportDispatcher.h"
#include "projection/ConeProjection.h"
#include "projection/CylinderProjection.h"
#include "projection/EllipseProjection.h"
#include "projection/LayerView3D.h"
#include "projection/MultiAxisOutput.h"
#include "projection/MultiPlaneProjection.h"
#include "projection/PlaneProjection.h"
#include "projection/PolyRadiusProjection.h"
#include "projection/PolyRingProjection.h"
#include "projection/PolylineProjection.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionPathServices.h"
#include "projection/ProjectionSupport.h"
#include "projection/ReliefProjection.h"
#include "projection/ReliefRolling.h"
#include "projection/SaddleProjection.h"
#include "projection/TiltProjection.h"
#include "projection/SupportPointProjection.h"
#include "reliefmodel/ReliefListEditor.h"
#include "text/TextToPaths.h"
#include "text/WorkspaceMenus.h"
#include "toolpath/LayerWorkFiles.h"
#include "tooltable/ToolLibrary.h"
#include "ui/CurrentLayer.h"
#include "ui/ErrorReporter.h"
#include "ui/Palettes.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"
#include "ui/WorkspaceRepaint.h"
#include "ui/ZoomCommands.h"

namespace zevo {

Hook<void()> ProjectionHelpPageHook;
Hook<void(int16_t block)> ProjectionRestoreNavigatorHook;
Hook<void(uint8_t present)> SetPathLayersPresentHook;

namespace {

constexpr uint8_t kProjectionCursor = 5;
constexpr uint8_t kWorkLayerFiles = 1;
constexpr uint8_t kPLayerFiles = 2;
// The loop ends on this code and on every higher one. A nested loop that finishes with such a code
// must have it cleared, or the workspace would close along with it.
constexpr uint16_t kEndWorkspace = 9998;
// Fewer records than this in the work layers together make CheckProjectionSource offer the drawing
// instead.
constexpr int32_t kFewWorkLayerRecords = 13;
constexpr int16_t kMaxFileTools = 200;
constexpr int16_t kPolyRadiusBlock = 39;

std::string DrawingFile() { return WorkFilePath(kProjectionSourceFile); }

// The larger of the depth and the tool's cutting depth (read by value: the record is packed).
float DeeperOf(float depth, const TToolRecord& tool) {
    const float cut = tool.FEt;
    return std::max(depth, cut);
}

bool FromWorkLayers(const TProjectionRecord& record) { return record.SourceMode == kSourcesWorkLayers; }

void RebuildProjectionDrawing(const TProjectionRecord& record) {
    ClearGraphicArea();
    ConvertTextLayersToPaths(DrawingFile(), CurrentLayer, false);
    // An error left by the conversion is dropped here, so it is not reported after the command
    // that asked for the rebuild.
    CalcErrorCode = 0;
    RedrawInRect(DrawingFile(), PlateRect, ProjectionViewMode(record));
}

// The relief-projection block (kProjectionReliefBlock): needs relief data; then the relief
// drawn under the sources and the relief flag set. False when the workspace is not to be entered.
bool StartReliefProjectionMode(TProjectionRecord& record) {
    // Tested before anything is drawn or set, so a refusal leaves the record's relief flag at 0.
    if (!ReliefFilePresent(ReliefFileName)) {
        ShowErrorMessage(static_cast<uint16_t>(kMsgNoObjects));
        ShowWarning(GetMessageText(kMsgNoRelief, -39));
        return false;
    }
    RedrawInRect("", PlateRect, 7);
    RedrawProjectionSources(record.SourceMode);
    // From here on ProjectionViewMode answers 15 or 16 instead of 10 or 11, OutputProjectedPaths
    // goes to the project export menu, and the multi-axis output is available.
    record.ReliefProjection = 1;
    return true;
}

// The relief-projection mode's view: the relief (the view mode 7 a repaint redraws) with the
// sources over it, which a repaint of the window draws again.
const TProjectionRecord* g_reliefModeRecord = nullptr;
// Outside that mode: the record of the workspace, whose view a repaint draws again (the
// sources in the workspace's view mode), with the summary over it while it stays up, from
// the entry until the first command.
const TProjectionRecord* g_workspaceRecord = nullptr;
bool g_summaryShown = false;

void RepaintWorkspaceView() {
    // In relief mode both pointers are set, so this one must be tested first. Otherwise the
    // repaint would take the ordinary path and redraw the whole view.
    if (g_reliefModeRecord) {
        RedrawProjectionSources(g_reliefModeRecord->SourceMode);
        return;
    }
    // Both pointers are null while no workspace is running, and a repaint then draws nothing.
    if (!g_workspaceRecord) return;
    RedrawView(DrawingFile(), ProjectionViewMode(*g_workspaceRecord));
    // The summary lies on top of the view, so it has to follow the redraw.
    if (g_summaryShown) ShowProjectionSummary(*g_workspaceRecord);
}

}  // namespace

// Changes the steps in memory only. They are not written to the store, nor held to the limits of
// 0.001 to 10 that the settings form applies.
void SetProjectionStepsFromRelief(TProjectionRecord& record) {
    TReliefHeader header{};
    ReadCurrentReliefHeader(header);
    record.StepX = header.CellSizeX;
    record.StepY = header.CellSizeY;
}

// The numbers select what the redraw and zoom routines show: 10 for the work layers and 11 for the
// drawing, each 5 higher when the relief takes part. Callers ask again for each redraw because
// both the mode and the relief flag can change between commands.
uint8_t ProjectionViewMode(const TProjectionRecord& record) {
    if (record.ReliefProjection) return FromWorkLayers(record) ? 15 : 16;
    return FromWorkLayers(record) ? 10 : 11;
}

bool CheckProjectionDrawing() {
    // A file with a single record counts as empty, so at least two are needed to pass.
    if (GetRecordCountQuiet(DrawingFile()) > 1) return true;
    ShowWarning(GetMessageText(kMsgNoObjects, -39) + "\r\n" + GetMessageText(kMsgProjectionDrawingHint, -39));
    return false;
}

void CheckProjectionSource(TProjectionRecord& record) {
    if (record.SourceMode == kSourcesDrawing) {
        // The answer is not used: an empty drawing brings the warning but does not keep the user
        // out of the workspace.
        CheckProjectionDrawing();
        return;
    }
    if (!FromWorkLayers(record)) return;
    // The question comes up when the work layers hold little and the current layer holds something
    // to use instead. With 12 work-layer records and 40 in the current layer it is asked; with 13
    // work-layer records, or just 1 in the layer, it is not.
    if (CountLayerRecords(kWorkLayerFiles) >= kFewWorkLayerRecords) return;
    if (GetRecordCountQuiet(LayerFileName(CurrentLayer)) < 2) return;
    if (!AskYesNoTwoLines(GetMessageText(kMsgProjectionFewPaths, -39), GetMessageText(kMsgProjectionUseDrawing, -39)))
        return;
    record.SourceMode = kSourcesDrawing;
    // Stored at once, because a later read of the section, such as the one after the 3D view,
    // would otherwise bring the work-layer mode back.
    WriteParamSection(kProjectionSection, &record, sizeof record);
    RebuildProjectionDrawing(record);
}

void ShowProjectionSummary(const TProjectionRecord& record) {
    const std::string layerFile = LayerFileName(CurrentLayer);
    const std::string layerNumber = std::to_string(CurrentLayer);
    TParameterSummary pairs{};
    // Collects the largest cutting depth among the tools concerned. Starting from 0 means that the
    // figure shown is not negative.
    float depth = 0.0f;
    if (FromWorkLayers(record)) {
        pairs[0] = {GetMessageText(kMsgProjectionSummarySource, -39), GetMessageText(kMsgProjectionMethodFile, -39)};
        pairs[1] = {GetMessageText(kMsgProjectionLayerTools, -39), ""};
        // One tool a layer is looked at, the first in its file, so a deeper tool further down the
        // same file does not count here.
        for (int n = 0; n < kProjectionLayerCount; ++n) {
            TToolRecord tool{};
            ReadFirstToolOfFile(WLayerFileName(n), tool);
            depth = DeeperOf(depth, tool);
        }
    } else {
        pairs[0] = {GetMessageText(kMsgProjectionSummarySource, -39),
                    GetMessageText(kMsgProjectionLayer, -39) + " " + layerNumber};
        if (HasToolRecords(layerFile)) {
            pairs[1] = {GetMessageText(kMsgProjectionFileTools, -39), ""};
            std::vector<TToolRecord> tools;
            int16_t count = 0;
            ReadToolsOfFile(layerFile, tools, count);
            // The index stays below the reported count, the limit of 200 and the size of the
            // vector, so a count larger than the list cannot lead past its end.
            for (int16_t i = 0; i < count && i < kMaxFileTools && i < static_cast<int16_t>(tools.size()); ++i)
                depth = DeeperOf(depth, tools[static_cast<size_t>(i)]);
        } else {
            pairs[1] = {GetMessageText(kMsgProjectionTool, -39) + " #" + layerNumber, ""};
            TToolRecord tool{};
            // A layer file without tools of its own uses the tool record whose number is that of
            // the layer.
            GetToolRecord(tool, CurrentLayer);
            depth = DeeperOf(depth, tool);
        }
    }
    pairs[2] = {GetMessageText(kMsgProjectionDepth, -39), FixedPointText(depth, 0, 3)};
    ShowParameterSummary(pairs);
}

void OutputProjectedPaths(const TProjectionRecord& record, int16_t block) {
    // Checked before the collection, so without projected paths the output file is left untouched.
    if (!AnyLayerFileUsed(kPLayerFiles)) {
        ShowWarning(GetMessageText(kMsgNoProjectedPaths, -39));
        return;
    }
    const std::string output = WorkFilePath(kActiveObjectsFile);
    CollectLayerWorkFiles(output, static_cast<uint16_t>(GetLayer10LastFlag() + kPLayerFiles));
    // Created before the first menu opens and destroyed on every way out below, so the source
    // drawing is back in place by the time the caller goes on.
    const TKeptProjectionSource keep;
    // In relief mode the output mode is not consulted.
    if (record.ReliefProjection) {
        ShowProjectExportMenu(output);
        return;
    }
    switch (GetOutputMode()) {
        case 0:
        case 1:
            ShowQuickExportMenu(output);
            SelectMenuBlockHook(block);
            return;
        case 2:
            // The export routine is not given the command as an argument, so the code goes into
            // the shared variable first.
            CommandCode = 3113;
            RunImportExportCommand(output, false);
            SelectMenuBlockHook(block);
            return;
        // Another output mode ends here without an output, though the paths have already been
        // collected.
        default: return;
    }
}

namespace {

// What the routine of a row works on: the loop's record, the code it was chosen by and the
// side-menu block of the workspace, set by RunProjectionWorkspaceCommand for its call.
struct TProjectionCommand {
    TProjectionRecord* record = nullptr;
    uint16_t code = 0;
    int16_t block = 0;
};
TProjectionCommand g_command;

// Valid only while RunProjectionWorkspaceCommand is running a row. Outside such a call the pointer
// may be null.
TProjectionRecord& Record() { return *g_command.record; }
int16_t Block() { return g_command.block; }

void EditProjectionSettingsCommand() { EditProjectionSettings(Record()); }
void MarkLayerZRangeCommand() {
    // Marking works on the view on screen, so a view that has not been set up is drawn first. The
    // plain modes 10 and 11 are used here even when the relief flag is set.
    if (ViewInitialised != 1) RedrawView(DrawingFile(), FromWorkLayers(Record()) ? 10 : 11);
    MarkLayerZRange();
}
void ProjectionSettingsMenuCommand() { ProjectionSettingsMenuHook(); }
void RedrawProjectionView() { RedrawView(DrawingFile(), ProjectionViewMode(Record())); }
void ShowProjectionPlate() { RedrawInRect(DrawingFile(), PlateRect, ProjectionViewMode(Record())); }
void ZoomOutProjectionView() { ZoomOutView(DrawingFile(), ProjectionViewMode(Record())); }
void ZoomProjectionByRectangle() { ZoomByRectangle(DrawingFile(), ProjectionViewMode(Record())); }
void ZoomProjectionToExtents() { ZoomToExtents(DrawingFile(), ProjectionViewMode(Record())); }
void ChooseProjectionZoomFactor() { ChooseZoomFactor(DrawingFile(), ProjectionViewMode(Record()), 255); }
// The section is read back after the view closes; otherwise the next write of this record would
// put the old angles into the store again.
void Show3DProjectedPathsCommand() {
    Show3DProjectedPaths(ProjectionViewMode(Record()));
    // The 3D view keeps its angles in the record.
    ReadParamSection(kProjectionSection, &Record(), sizeof Record());
}
void Show3DWorkLayerView() { Show3DLayerView(3); }
void TransferProjectedPaths() { TransferLayerWorkFiles(kPLayerFiles); }
void OutputProjectedPathsAsNc() {
    // Has to exist before the calculation starts and lasts until after the navigator is restored.
    const TKeptProjectionSource keep;
    // The output mode is not set back here, so this routine does not preserve what was chosen
    // before.
    SetOutputMode(1);
    CalculateAndOutput(71);
    ProjectionRestoreNavigatorHook(Block());
}
void SelectProjectionLayer() {
    SelectActiveLayer(false);
    // Only the drawing depends on the current layer. The work-layer mode reads the files of all 16
    // layers, so a new layer changes nothing there. The check follows the rebuild because it
    // counts the records of the file just written.
    if (Record().SourceMode == kSourcesDrawing) {
        RebuildProjectionDrawing(Record());
        CheckProjectionSource(Record());
    }
}
void ProjectionHelpPageCommand() { ProjectionHelpPageHook(); }
void TiltPathsAfterSettings() {
    // The tilt runs only when the form reports success, so a refused form leaves the paths as they
    // are.
    if (EditTiltSettings(Record())) TiltPathsOnRelief(Record());
}
void EditTiltSettingsCommand() { EditTiltSettings(Record()); }
void RunRollingMenuCommand() { RunRollingMenu(Record()); }
void RunMultiAxisOutputOfRelief() {
    // Without the relief flag the command does nothing and shows no message.
    if (Record().ReliefProjection) RunMultiAxisOutput(Record());
}
void ShowWorkspaceBlock() { SelectMenuBlockHook(Block()); }
// Does the same as RunSurfaceKindOfRow but names its block directly and draws no palette bar.
void RunPolyRadiusKind() {
    SelectMenuBlockHook(kPolyRadiusBlock);
    CommandCode = 0;
    RunPolyRadiusProjection(Record());
    SelectMenuBlockHook(Block());
    CommandCode = 0;
}
// The codes 9901-9997 the rows above leave: CommandCode := 0 (a surface kind that ends on
// 9998 so returns to the workspace), the command, the workspace's block shown again.
void OutputProjectedPathsCommand() {
    CommandCode = 0;
    OutputProjectedPaths(Record(), Block());
    SelectMenuBlockHook(Block());
    CommandCode = 0;
}
// The surface kinds 9932 ... 9943 but 9939, one row each: the kind's side-menu block (the
// code less 9900) and its loop, CommandCode := 0 around it, the workspace's block shown again.
void RunSurfaceKindOfRow(void (*kind)(TProjectionRecord& record)) {
    CommandCode = 0;
    // The code comes from g_command because CommandCode has just been cleared. Code 9934, the
    // cylinder, gives block 34.
    SelectMenuBlockHook(static_cast<int16_t>(g_command.code - 9900));
    DrawPaletteBar();
    kind(Record());
    SelectMenuBlockHook(Block());
    CommandCode = 0;
}
// The table's routines take no arguments, so each kind has a small wrapper that passes its loop
// on. A new kind needs a wrapper, a row, and a menu block that fits its code.
void RunMultiPlaneKind() { RunSurfaceKindOfRow(RunMultiPlaneProjection); }
void RunPlaneKind() { RunSurfaceKindOfRow(RunPlaneProjection); }
void RunCylinderKind() { RunSurfaceKindOfRow(RunCylinderProjection); }
void RunSaddleKind() { RunSurfaceKindOfRow(RunSaddleProjection); }
void RunEllipseKind() { RunSurfaceKindOfRow(RunEllipseProjection); }
void RunConeKind() { RunSurfaceKindOfRow(RunConeProjection); }
void RunPolylineKind() { RunSurfaceKindOfRow(RunPolylineProjection); }
void RunCrossedPolylineKind() { RunSurfaceKindOfRow(RunCrossedPolylineProjection); }
void RunSupportPointKind() { RunSurfaceKindOfRow(RunSupportPointProjection); }
void RunPolyRingKind() { RunSurfaceKindOfRow(RunPolyRingProjection); }
void RunReliefKind() { RunSurfaceKindOfRow(RunReliefProjection); }
// Handles the codes from 9901 to 9997 that have no row of their own, 9931 for example. Its row
// must stay last in the table, since placed earlier it would take the surface kinds' codes as
// well.
void ShowWorkspaceBlockAfterLink() {
    CommandCode = 0;
    SelectMenuBlockHook(Block());
    CommandCode = 0;
}

// The workspace's commands. One row a line: {code, last code, routine, "routine", flags}
// (tools/check_menu_codes.py reads the rows in this layout). The first row that holds a
// code runs it; the ranges of surface kinds and links follow the single rows. A code in
// no row does nothing.
constexpr CommandRow kProjectionCommands[] = {
    {15, 15, EditProjectionSettingsCommand, "EditProjectionSettingsCommand", kRowPlain},
    {16, 16, MarkLayerZRangeCommand, "MarkLayerZRangeCommand", kRowPlain},
    {945, 945, EditToolOfCurrentLayer, "EditToolOfCurrentLayer", kRowPlain},
    {1092, 1092, ProjectionSettingsMenuCommand, "ProjectionSettingsMenuCommand", kRowPlain},
    {1102, 1102, RedrawProjectionView, "RedrawProjectionView", kRowPlain},
    {1105, 1105, ShowProjectionPlate, "ShowProjectionPlate", kRowPlain},
    {1106, 1106, ZoomOutProjectionView, "ZoomOutProjectionView", kRowPlain},
    {1107, 1107, ZoomProjectionByRectangle, "ZoomProjectionByRectangle", kRowPlain},
    {1111, 1111, ZoomProjectionToExtents, "ZoomProjectionToExtents", kRowPlain},
    {1114, 1114, ChooseProjectionZoomFactor, "ChooseProjectionZoomFactor", kRowPlain},
    {1201, 1201, Show3DProjectedPathsCommand, "Show3DProjectedPathsCommand", kRowPlain},
    {1202, 1202, Show3DWorkLayerView, "Show3DWorkLayerView", kRowPlain},
    {1714, 1714, PickWorkReliefPoint, "PickWorkReliefPoint", kRowPlain},
    {1758, 1758, ChooseReliefZAbsolute, "ChooseReliefZAbsolute", kRowPlain},
    {3123, 3123, TransferProjectedPaths, "TransferProjectedPaths", kRowPlain},
    {3198, 3198, OutputProjectedPathsAsNc, "OutputProjectedPathsAsNc", kRowPlain},
    {7926, 7926, SelectProjectionLayer, "SelectProjectionLayer", kRowPlain},
    {7942, 7942, ProjectionHelpPageCommand, "ProjectionHelpPageCommand", kRowPlain},
    {8729, 8729, TiltPathsAfterSettings, "TiltPathsAfterSettings", kRowPlain},
    {8730, 8730, EditTiltSettingsCommand, "EditTiltSettingsCommand", kRowPlain},
    {8798, 8798, RunRollingMenuCommand, "RunRollingMenuCommand", kRowPlain},
    {8850, 8850, RunMultiAxisOutputOfRelief, "RunMultiAxisOutputOfRelief", kRowPlain},
    {9900, 9900, ShowWorkspaceBlock, "ShowWorkspaceBlock", kRowPlain},
    {9939, 9939, RunPolyRadiusKind, "RunPolyRadiusKind", kRowPlain},
    {9926, 9926, OutputProjectedPathsCommand, "OutputProjectedPathsCommand", kRowPlain},
    {9932, 9932, RunMultiPlaneKind, "RunMultiPlaneKind", kRowPlain},
    {9933, 9933, RunPlaneKind, "RunPlaneKind", kRowPlain},
    {9934, 9934, RunCylinderKind, "RunCylinderKind", kRowPlain},
    {9935, 9935, RunSaddleKind, "RunSaddleKind", kRowPlain},
    {9936, 9936, RunEllipseKind, "RunEllipseKind", kRowPlain},
    {9937, 9937, RunConeKind, "RunConeKind", kRowPlain},
    {9938, 9938, RunPolylineKind, "RunPolylineKind", kRowPlain},
    {9940, 9940, RunCrossedPolylineKind, "RunCrossedPolylineKind", kRowPlain},
    {9941, 9941, RunSupportPointKind, "RunSupportPointKind", kRowPlain},
    {9942, 9942, RunPolyRingKind, "RunPolyRingKind", kRowPlain},
    {9943, 9943, RunReliefKind, "RunReliefKind", kRowPlain},
    {9901, 9997, ShowWorkspaceBlockAfterLink, "ShowWorkspaceBlockAfterLink", kRowPlain},
};

}  // namespace

void RunProjectionWorkspaceCommand(TProjectionRecord& record, uint16_t code, int16_t block) {
    const CommandRow* row = FindCommandRow(kProjectionCommands, code);
    if (!row) return;
    // The previous context is kept and put back, so a routine that dispatches another command
    // finds its own record, code and block again afterwards.
    const TProjectionCommand outer = g_command;
    g_command = {&record, code, block};
    RunTracedRow(*row, TCommandLoop::Projection, code);
    g_command = outer;
}

// The span refers to the static table itself, so it stays valid after the call.
std::span<const CommandRow> ProjectionCommandTable() { return kProjectionCommands; }

// The codes a click into the workspace's view may take up again: redraw and zoom, and the
// height readout at a picked point.
constexpr uint16_t kProjectionViewCodes[] = {1102, 1105, 1106, 1107, 1111, 1714};

// Prepares the screen, the work files and the record, then handles one command a turn until the
// code reaches 9998. The record is local to this call, and the globals that point at it are set
// through scoped objects, so they do not outlast it.
void RunProjectionWorkspace(int16_t block) {
    CalcErrorCode = 0;
    WorkspaceMode = kProjectionWorkspaceMode;
    ClearHeader();
    SelectMenuBlockHook(block);
    HideSoftwareCursor();
    CursorShape = kProjectionCursor;
    // The profile files of the profile kinds: created when missing, kept otherwise.
    EnsureFileExists(WorkFilePath(kProjectionPathFile));
    EnsureFileExists(WorkFilePath(kProjectionGuideFile));
    TProjectionRecord record{};
    LoadProjectionRecord(record);
    // Errors raised while loading are dropped, so the first command is not blamed for them.
    CalcErrorCode = 0;
    ApplyReliefPalette();
    CheckProjectionSource(record);
    // Follows the source check because that may switch the mode, and the summary shows a different
    // source and depth for each mode.
    ShowProjectionSummary(record);
    if (block == kProjectionReliefBlock && !StartReliefProjectionMode(record)) return;
    // The sources are drawn over the relief again after a repaint while the mode runs.
    const TScopedValue<const TProjectionRecord*> reliefMode{g_reliefModeRecord,
                                                            block == kProjectionReliefBlock ? &record : nullptr};
    const TScopedValue<const TProjectionRecord*> workspaceRecord{g_workspaceRecord, &record};
    // In relief mode the summary is not drawn again by a repaint, not even before the first
    // command.
    const TScopedValue<bool> summaryShown{g_summaryShown, block != kProjectionReliefBlock};
    // Declared last and so destroyed first: the repaint routine is withdrawn before the pointers
    // it reads go back to their earlier values.
    const TWorkspaceRepaint repaint{RepaintWorkspaceView};
    do {
        ProjectionWaitForCommandHook();
        // Cleared before the command runs, so a repaint during it no longer brings the summary
        // back over the view.
        g_summaryShown = false;
        ClearHeader();
        RunProjectionWorkspaceCommand(record, CommandCode, block);
        // The loop condition tests the code returned here, not the one the command arrived with.
        CommandCode = KeptAfterCommand(CommandCode, kProjectionViewCodes);
        // Reported before it is cleared, so each error appears once and the next command starts
        // without one.
        ReportCalcError();
        CalcErrorCode = 0;
        WaitMouseButtonsUp();
        ProjectionPathLayerSwitchHook();
        ViewEvent = 0;
    } while (CommandCode < kEndWorkspace);
    // The paths collected for output are discarded on leaving. The PLayer files themselves are
    // kept, and the line below passes on whether they hold data.
    CreateEmptyFile(WorkFilePath(kActiveObjectsFile));
    SetPathLayersPresentHook(AnyLayerHasData(kPLayerFiles) ? 1 : 0);
    WorkspaceMode = 0;
}

void ResetProjectionWorkspaceCommand() {
    // Puts the module's state back to that of a fresh start. The pointers refer to a record local
    // to RunProjectionWorkspace, so one left standing after that call would lead a repaint to a
    // record that no longer exists.
    g_command = {};
    g_reliefModeRecord = nullptr;
    g_workspaceRecord = nullptr;
    g_summaryShown = false;
}

}  // namespace zevo
