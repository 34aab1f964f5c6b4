#include "editing/EditCommands.h"

#include "core/ActiveObjects.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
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
    TakeUndoSnapshot(3);
    const std::string active = WorkFilePath(kActiveObjectsFile);
    ReduceAndFitContours(active, active);
    EnterDefaultCommandMode();
}

}  // namespace

bool EditCommandSkipsSelection(uint16_t code) { return code > 790 || code == 50 || code == 710 || code == 713; }

void RunEditCommand() {
    const uint16_t code = CommandCode;
    if (!EditCommandSkipsSelection(code) && !SelectForEditChecked()) return;
    WaitMouseButtonsUp();
    switch (code) {
        case 50: RunHatchClearing(); return;
        case 55: ReverseActiveContours(); return;
        case 56: RunLineOutlineCommand(); return;
        case 57: MakeRowOrTileArray(0); return;
        case 58: MakeRowOrTileArray(1); return;
        case 59: ReduceAndFitActiveObjects(); return;
        case 60: RunMirrorMenu(); return;
        case 61: MirrorAboutLine(); return;
        case 62: RunRotateMenu(); return;
        case 63: PlaceActiveObjects(kShearMode, 0); return;
        case 66: RunScaleMenu(); return;
        case 67: RunMoveCopyMenu(0); return;
        case 68: RunMoveCopyMenu(1); return;
        case 69: ClearActiveObjectsView(); return;
        case 70: RunParallelContours(); return;
        case 71: RunToolPathByTool(kToolPathAskRadius); return;
        case 72: RunToolPathByTool(kToolPathAskRadius | kToolPathWithContours); return;
        case 73: RunToolPathByTool(kToolPathAskRadius | kToolPathClearing); return;
        case 74: RunOffsetToLayerByTool(kToolPathAskRadius); return;
        case 75: TransferActiveToLayer(0); return;
        case 76: TransferActiveToLayer(1); return;
        case 77: SetProfileReferencePoint(); return;
        case 78: RunPolarArray(); return;
        case 700: RunMillingPathCommand(); return;
        case 701:
        case 797: RunRadiusCorrectedPath(); return;
        case 703: AlignActiveObjectsToObject(); return;
        case 704: RunStepwiseToolOffset(); return;
        case 705: RunToolOffsetMenu(); return;
        case 706: RunArrayMenu(); return;
        case 707: RunLinearGradient3DMenu(); return;
        case 708: Edit3DLineProfile(WorkFilePath(kActiveObjectsFile)); return;
        case 709: RunInlayMenu(); return;
        case 710: RunLaserHatching(); return;
        case 711: RunParallelShiftMenu(); return;
        case 712: OutlineActiveAtDistance(); return;
        case 713: RunInlayClearing(); return;
        case 796: RunLatheContourPath(); return;
        case 798: RunEngravingPath(); return;
        case 799: PlaceLg1File(); return;
        default: return;  // 51-54, 64, 65, 79, 80, 702, 714-795: nothing
    }
}

}  // namespace zevo
