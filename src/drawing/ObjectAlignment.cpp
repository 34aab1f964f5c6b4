/*
 * Shifts the active objects so that the centre of their bounds meets the centre of a picked
 * contour. The active-objects file is also where the pick leaves the reference contour, so the
 * objects themselves wait in the scratch file meanwhile. Once that swap is made, each path runs on
 * to the end, where the scratch file is copied back, moved or not.
 */
#include "drawing/ObjectAlignment.h"

#include <string>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "ui/ChoiceMenus.h"
#include "ui/ContourPick.h"
#include "ui/GraphicToolbar.h"
#include "ui/Markers.h"
#include "ui/ObjectSelection.h"
#include "ui/PointInput.h"
#include "ui/VectorDrawing.h"

namespace zevo {
namespace {

constexpr uint16_t kMarkColour = 12;
constexpr uint16_t kMsgPickReference = 1168;
constexpr int16_t kMsgAxesTitle = 1304;

// Takes the middle of the bounding box, not a centre of gravity: x from 10 to 30 gives 20, however
// the points are spread.
TVectorRecord2D CentreOf(const std::string& name) {
    TExtentsPair2D pair{};
    GetFileBoundsPair2D(name, true, pair);
    return TVectorRecord2D{0, (pair.Min.X + pair.Max.X) / 2.0f, (pair.Min.Y + pair.Max.Y) / 2.0f};
}

// The axes to align in: 1 both, 2 x only, 3 y only, 0 cancelled.
int16_t ChooseAlignAxes() {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgAxesTitle, -39);
    menu.Items[0] = "X + Y";
    menu.ItemPictures[0] = "TeModMiZe";
    menu.Items[1] = "X";
    menu.ItemPictures[1] = "TeModZe";
    menu.Items[2] = "Y";
    menu.ItemPictures[2] = "TeModMi";
    menu.Choice = 1;
    RunChoiceMenu(menu);
    return menu.Choice;
}

}  // namespace

void AlignActiveObjectsToObject() {
    TVectorRecord2D pick{};
    InputPoint(ReadMessageRaw(kMsgPickReference), pick);
    if (pick.Op == 0 || MouseButtons != kMouseLeft) return;

    // Must come before the active-objects file is emptied below, or the snapshot would hold
    // nothing to return to.
    TakeUndoSnapshot(kUndoActiveObjects);
    const std::string active = WorkFilePath(kActiveObjectsFile);
    const std::string moved = WorkFilePath(kScratchFile);
    CopyVectorFile(active, moved, kCopyReplace, 0);
    CreateEmptyFile(active);
    // Kept because the pick across layers may change CurrentLayer; it is restored before the
    // objects are drawn again.
    const uint8_t layer = CurrentLayer;

    uint8_t found = 0;
    if (IsControlUp()) {
        TakeContourAt(CurrentLayerFileName(), pick, kTakeBySegment, found);
        ActiveBufferInUse = found;
    } else {
        PickNearestLayerObject(kPickKeepLayer | kTakeBySegment);
        found = ActiveBufferInUse;
    }

    // A file shorter than one record has no bounds to centre on, so the move is skipped.
    if (found != 0 && GetFileSizeBytes(active) >= static_cast<int32_t>(sizeof(TVectorRecord))) {
        const TVectorRecord2D target = CentreOf(active);
        SetDrawMode(13, kMarkColour);
        DrawMarker(2, target.X, target.Y);
        const TVectorRecord2D centre = CentreOf(moved);
        // With the target at (50, 40) and the objects centred at (20, 10) both shifts are 30;
        // choice 2 then zeroes dy and choice 3 zeroes dx.
        float dx = target.X - centre.X, dy = target.Y - centre.Y;
        switch (ChooseAlignAxes()) {
            case 1: break;
            case 2: dy = 0.0f; break;
            case 3: dx = 0.0f; break;
            default: dx = dy = 0.0f; break;
        }
        if (dx != 0.0f || dy != 0.0f) {
            // Paints the objects in the plate colour at their old place, which must happen before
            // the transform changes the coordinates.
            DrawVectorFile(moved, 13, PlateColour, 0);
            TransformVectorFile(moved, TVectorRecord2D{}, TVectorRecord2D{0, dx, dy}, kTransformMove);
        }
    }

    CurrentLayer = layer;
    DrawPenButton(layer, true);
    CopyVectorFile(moved, active, kCopyReplace | kCopyDraw, kMarkColour);
    // Set again because the pick stored its own result here, which is 0 when nothing was found.
    ActiveBufferInUse = 1;
}

}  // namespace zevo
