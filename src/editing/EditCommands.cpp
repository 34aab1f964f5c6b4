/*
 * Runs an edit command by looking up its code in a table of routines. The command code is read
 * once, objects are selected unless the code is exempt, the mouse buttons are waited for, and then
 * the row's routine is called through the traced runner. The small functions ahead of the table
 * give routines that need arguments the plain form a row can hold. A new command therefore needs a
 * row and, if it works without selected objects, a place in the exemption test.
 */
#include "editing/EditCommands.h"

#include "core/ActiveObjects.h"
#include "core/CommandTable.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RoutineTrace.h"
#include "core/UndoStore.h"
#include "core/WorkFiles.h"
#include "drawing/ObjectAlignment.h"
#include "editing/ActivePlacement.h"
#include "editing/MirrorRotateScale.h"
#include "editing/MoveCopyArrays.h"
#include "editing/OffsetMenus.h"
#include "editing/PolarArray.h"
#include "machining/HatchClearing.h"
#include "machining/InlayClearing.h"
#include "machining/LaserHatching.h"
#include "machining/LatheContourPath.h"
#include "machining/MillingPaths.h"
#include "machining/RadiusCorrectedPath.h"
#include "reliefmodel/LineProfileCommands.h"
#include "toolpath/ActiveContourReversal.h"
#include "toolpath/ActiveToolPaths.h"
#include "toolpath/ReduceAndFit.h"
#include "toolpath/SelectionOutline.h"
#include "ui/ObjectSelection.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

constexpr uint8_t kShearMode = 5;

// Code 59: the active objects thinned and fitted in place, with an undo snapshot of the
// current layer and the active objects first.
void ReduceAndFitActiveObjects() {
    // The snapshot has to come before the fitting, which writes its result over the file it reads.
    TakeUndoSnapshot(3);
    const std::string active = WorkFilePath(kActiveObjectsFile);
    ReduceAndFitContours(active, active);
    EnterDefaultCommandMode();
}

// A table row holds a routine without parameters, so this function and those after it each fix the
// arguments of a shared routine.
void MakeRowArray() { MakeRowOrTileArray(kArrayRow); }
void MakeTileArray() { MakeRowOrTileArray(kArrayTiles); }
void ShearActiveObjects() { PlaceActiveObjects(kShearMode, 0); }
void RunMoveActiveMenu() { RunMoveCopyMenu(0); }
void RunCopyActiveMenu() { RunMoveCopyMenu(1); }
// The tool path variants differ only in the flags joined here; asking for the radius is common to
// all three.
void ToolPathAskingRadius() { RunToolPathByTool(kToolPathAskRadius); }
void ToolPathWithContours() { RunToolPathByTool(kToolPathAskRadius | kToolPathWithContours); }
void ToolPathClearing() { RunToolPathByTool(kToolPathAskRadius | kToolPathClearing); }
void OffsetToLayerAskingRadius() { RunOffsetToLayerByTool(kToolPathAskRadius); }
void MoveActiveToLayer() { TransferActiveToLayer(0); }
void CopyActiveToLayer() { TransferActiveToLayer(1); }
void EditLineProfileOfActiveObjects() { Edit3DLineProfile(WorkFilePath(kActiveObjectsFile)); }

// The edit commands. One row a line: {code, last code, routine, "routine", flags}
// (tools/check_menu_codes.py reads the rows in this layout). A code in no row (51-54, 64,
// 65, 79, 80, 702, 714-795) does nothing after the selection.
constexpr CommandRow kEditCommands[] = {
    {50, 50, RunHatchClearing, "RunHatchClearing", kRowPlain},
    {55, 55, ReverseActiveContours, "ReverseActiveContours", kRowPlain},
    {56, 56, RunLineOutlineCommand, "RunLineOutlineCommand", kRowPlain},
    {57, 57, MakeRowArray, "MakeRowArray", kRowPlain},
    {58, 58, MakeTileArray, "MakeTileArray", kRowPlain},
    {59, 59, ReduceAndFitActiveObjects, "ReduceAndFitActiveObjects", kRowPlain},
    {60, 60, RunMirrorMenu, "RunMirrorMenu", kRowPlain},
    {61, 61, MirrorAboutLine, "MirrorAboutLine", kRowPlain},
    {62, 62, RunRotateMenu, "RunRotateMenu", kRowPlain},
    {63, 63, ShearActiveObjects, "ShearActiveObjects", kRowPlain},
    {66, 66, RunScaleMenu, "RunScaleMenu", kRowPlain},
    {67, 67, RunMoveActiveMenu, "RunMoveActiveMenu", kRowPlain},
    {68, 68, RunCopyActiveMenu, "RunCopyActiveMenu", kRowPlain},
    {69, 69, ClearActiveObjectsView, "ClearActiveObjectsView", kRowPlain},
    {70, 70, RunParallelContours, "RunParallelContours", kRowPlain},
    {71, 71, ToolPathAskingRadius, "ToolPathAskingRadius", kRowPlain},
    {72, 72, ToolPathWithContours, "ToolPathWithContours", kRowPlain},
    {73, 73, ToolPathClearing, "ToolPathClearing", kRowPlain},
    {74, 74, OffsetToLayerAskingRadius, "OffsetToLayerAskingRadius", kRowPlain},
    {75, 75, MoveActiveToLayer, "MoveActiveToLayer", kRowPlain},
    {76, 76, CopyActiveToLayer, "CopyActiveToLayer", kRowPlain},
    {77, 77, SetProfileReferencePoint, "SetProfileReferencePoint", kRowPlain},
    {78, 78, RunPolarArray, "RunPolarArray", kRowPlain},
    {700, 700, RunMillingPathCommand, "RunMillingPathCommand", kRowPlain},
    {701, 701, RunRadiusCorrectedPath, "RunRadiusCorrectedPath", kRowPlain},
    {703, 703, AlignActiveObjectsToObject, "AlignActiveObjectsToObject", kRowPlain},
    {704, 704, RunStepwiseToolOffset, "RunStepwiseToolOffset", kRowPlain},
    {705, 705, RunToolOffsetMenu, "RunToolOffsetMenu", kRowPlain},
    {706, 706, RunArrayMenu, "RunArrayMenu", kRowPlain},
    {707, 707, RunLinearGradient3DMenu, "RunLinearGradient3DMenu", kRowPlain},
    {708, 708, EditLineProfileOfActiveObjects, "EditLineProfileOfActiveObjects", kRowPlain},
    {709, 709, RunInlayMenu, "RunInlayMenu", kRowPlain},
    {710, 710, RunLaserHatching, "RunLaserHatching", kRowPlain},
    {711, 711, RunParallelShiftMenu, "RunParallelShiftMenu", kRowPlain},
    {712, 712, OutlineActiveAtDistance, "OutlineActiveAtDistance", kRowPlain},
    {713, 713, RunInlayClearing, "RunInlayClearing", kRowPlain},
    {796, 796, RunLatheContourPath, "RunLatheContourPath", kRowPlain},
    {797, 797, RunRadiusCorrectedPath, "RunRadiusCorrectedPath", kRowPlain},
    {798, 798, RunEngravingPath, "RunEngravingPath", kRowPlain},
    {799, 799, PlaceLg1File, "PlaceLg1File", kRowPlain},
};

}  // namespace

// The limit of 790 covers the rows 796 to 799 at once, while 50, 710 and 713 are named one by one.
// So 709 goes through the selection and 710 does not.
bool EditCommandSkipsSelection(uint16_t code) { return code > 790 || code == 50 || code == 710 || code == 713; }

void RunEditCommand() {
    // Kept in a local so that the exemption test and the table lookup use the same code, even if
    // CommandCode is changed in between.
    const uint16_t code = CommandCode;
    // The exemption is tested first, so an exempt command never starts a selection. A selection
    // that fails ends the call before any routine runs.
    if (!EditCommandSkipsSelection(code) && !SelectForEditChecked()) return;
    WaitMouseButtonsUp();
    RunTracedCommand(kEditCommands, TCommandLoop::Edit, code);
}

// The span points at the constant table itself, which lasts as long as the program, so callers may
// keep it.
std::span<const CommandRow> EditCommandTable() { return kEditCommands; }

}  // namespace zevo
