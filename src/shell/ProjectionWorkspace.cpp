/*
 * Runs a command loop that takes one code at a time from WaitForCommand through the global
 * CommandCode and hands it to a single dispatcher. One projection record, loaded on entry, lives
 * for the whole stay and is handed to the settings and to the plane and cylinder kinds. Codes
 * without a routine are looked up by name and reported. CommandCode also carries the way out, so
 * what a command leaves in it decides whether the loop goes on.
 */
#include "shell/ProjectionWorkspace.h"

#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "projection/CylinderProjection.h"
#include "projection/PlaneProjection.h"
#include "projection/ProjectionPathServices.h"
#include "projection/ProjectionSupport.h"
#include "shell/InputLoop.h"
#include "shell/MenuBar.h"
#include "shell/MenuText.h"
#include "shell/SettingsMenu.h"
#include "toolpath/LayerWorkFiles.h"
#include "ui/ErrorReporter.h"
#include "ui/NotAvailable.h"
#include "ui/Palettes.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

constexpr uint16_t kProjectionWorkspaceMode = 2;
constexpr uint8_t kProjectionCursor = 5;
constexpr uint8_t kPLayerFiles = 2;

// The surface kinds: the side menu block is the code less 9900.
void RunSurfaceKind(TProjectionRecord& record, uint16_t code, int16_t block) {
    CommandCode = 0;
    // 9933 selects block 33 and 9934 block 34; the caller's block is put back once the kind has
    // ended.
    SelectMenuBlock(static_cast<int16_t>(code - 9900));
    DrawPaletteBar();
    if (code == 9933)
        RunPlaneProjection(record);
    else
        RunCylinderProjection(record);
    SelectMenuBlock(block);
    // A 9998 left by the kind would also end the workspace loop, whose condition reads the same
    // global.
    CommandCode = 0;
}

// The commands of the workspace that are not built yet, by the routine they will run.
const char* PendingRoutine(uint16_t code) {
    // The names are only shown to the user. nullptr means that nothing is reported, which is also
    // the answer for the end codes 9998 and 9999.
    switch (code) {
        case 16: return "MarkLayerZRange";
        case 945: return "EditToolsOfFile";
        case 1102:
        case 1105:
        case 1106:
        case 1107:
        case 1111:
        case 1114: return "RedrawProjectionView";
        case 1201: return "Show3DProjectedPaths";
        case 1202: return "Show3DLayerView";
        case 1714: return "PickWorkReliefPoint";
        case 3198: return "CalculateAndOutput";
        case 7926: return "SelectActiveLayer";
        case 7942: return "OpenMultiAxisHelpPage";
        case 8729:
        case 8730: return "EditTiltSettings";
        case 8798: return "RunRollingMenu";
        case 8850: return "RunMultiAxisOutput";
        case 9926: return "OutputProjectedPaths";
        case 9932: return "RunMultiPlaneProjection";
        case 9935: return "RunSaddleProjection";
        case 9936: return "RunEllipseProjection";
        case 9937: return "RunConeProjection";
        case 9938: return "RunPolylineProjection";
        case 9939: return "RunPolyRadiusProjection";
        case 9940: return "RunCrossedPolylineProjection";
        case 9941: return "RunSupportPointProjection";
        case 9942: return "RunPolyRingProjection";
        case 9943: return "RunReliefProjection";
        default: return nullptr;
    }
}

void RunWorkspaceCommand(TProjectionRecord& record, uint16_t code, int16_t block) {
    switch (code) {
        case 15: EditProjectionSettings(record); return;
        case 1092: RunSettingsMenu(); return;
        case 1758: ChooseReliefZAbsolute(); return;
        case 3123: TransferLayerWorkFiles(kPLayerFiles); return;
        case 9900: SelectMenuBlock(block); return;
        case 9933:
        case 9934: RunSurfaceKind(record, code, block); return;
        default: break;
    }
    if (const char* routine = PendingRoutine(code)) ShowCommandNotAvailable(routine);
    // Puts the workspace's own side menu back after a kind that did not run. 9998 and 9999 lie
    // outside the range, so they reach the loop condition unchanged.
    if (code >= 9901 && code <= 9997) {
        SelectMenuBlock(block);
        CommandCode = 0;
    }
}

}  // namespace

void RunProjectionWorkspace(int16_t block) {
    CalcErrorCode = 0;
    WorkspaceMode = kProjectionWorkspaceMode;
    ClearHeader();
    SelectMenuBlock(block);
    HideSoftwareCursor();
    CursorShape = kProjectionCursor;
    // The profile files of the profile kinds: created when missing, kept otherwise.
    EnsureFileExists(WorkFilePath(kProjectionPathFile));
    EnsureFileExists(WorkFilePath(kProjectionGuideFile));
    TProjectionRecord record{};
    LoadProjectionRecord(record);
    // An error set while the files and the record were prepared is not reported with the first
    // command.
    CalcErrorCode = 0;
    do {
        WaitForCommand();
        ClearHeader();
        RunWorkspaceCommand(record, CommandCode, block);
        ReportCalcError();
        // Cleared after the report, or the next command would show the same error again.
        CalcErrorCode = 0;
        WaitMouseButtonsUp();
        DrawPathLayerSwitch();
        ViewEvent = 0;
    } while (CommandCode < 9998);
    CreateEmptyFile(WorkFilePath(kActiveObjectsFile));
    WorkspaceMode = 0;
}

}  // namespace zevo
