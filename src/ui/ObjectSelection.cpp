#include "ui/ObjectSelection.h"

#include <utility>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "ui/ContourPick.h"
#include "ui/CursorTracking.h"
#include "ui/GraphicToolbar.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int16_t kMsgSelectPrompt = 82;
constexpr uint8_t kTakeWholeLayerKey = 59;  // F1, and the character ";"
constexpr uint16_t kUndoLayerAndActive = kUndoCurrentLayer | kUndoActiveObjects;
constexpr uint8_t kPickAnyLayerFlags = kTakeBySegment | kTakeDraw | kTakeRemove;
constexpr float kNoDistanceLimit = 10000.0f;

std::string ActiveFile() { return WorkFilePath(kActiveObjectsFile); }

int32_t RecordsIn(const std::string& name) {
    return GetFileSizeBytes(name) / static_cast<int32_t>(sizeof(TVectorRecord));
}

// Tracking steps until a mouse button is down (Esc and N count as the right button).
void TrackUntilButtonDown() {
    do {
        TrackCursorWithReadoutOrWait();
    } while (MouseButtons == 0);
}

TVectorRecord2D PickPoint() { return TVectorRecord2D{0, CursorWorldPos.X, CursorWorldPos.Y}; }

void DrawRubberBand(const TWorldRect& band) {
    SetDrawMode(platform::R2_XORPEN, XorColour);
    DrawWorldRect(band);
}

}  // namespace

// ---- Selection commands ------------------------------------------------------------------

void SelectFromCurrentLayer(const std::string& name, uint8_t flags) {
    if (IsControlUp()) {
        const int16_t answer = AskDeleteToolRecordsOfFile(CurrentLayerFileName());
        if (answer > 1) {
            if (answer == 2 || answer == 3) {
                TakeUndoSnapshot(kUndoLayerAndActive);
                WaitMouseButtonsUp();
            }
            SelectObjectsInteractively(name, flags);
        }
    } else {
        PickInAnyLayerAtNextClick();
    }
    WaitMouseButtonsUp();
}

void PickInAnyLayerAtNextClick() {
    PrepareActiveObjectsFile();
    ClearKeyQueue();
    TrackUntilButtonDown();
    PickNearestLayerObject(kPickAnyLayerFlags);
}

void ReselectFromActiveObjects() {
    WaitMouseButtonsUp();
    if (ActiveBufferInUse == 0) {
        ShowErrorMessage(kMsgNoObjects);
        return;
    }
    const std::string held = WorkFilePath(kReselectFile);
    RenameFileReplace(ActiveFile(), held);
    ClearActiveObjects();
    SelectObjectsInteractively(held, 0);
    // What was picked goes back into the layer; the rest becomes the active objects again.
    PutActiveObjectsInto(CurrentLayerFileName());
    RenameFileReplace(held, ActiveFile());
    ActiveBufferInUse = RecordsIn(ActiveFile()) > 0 ? 1 : 0;
}

namespace {

bool SelectForEditAsking(bool askToolRecords) {
    if (ActiveBufferInUse == 0) {
        const std::string layer = CurrentLayerFileName();
        if (RecordsIn(layer) == 0) {
            ShowErrorMessage(kMsgNoObjects);
            return false;
        }
        if (!askToolRecords || AskDeleteToolRecordsOfFile(layer) > 1) {
            WriteStatusLine(1, GetMessageText(kMsgSelectPrompt, 39), kColourWhite, kColourBlack);
            SignalBeep();
            WaitMouseButtonsUp();
            SelectObjectsInteractively(layer, 0);
            ClearStatusLine();
            WaitMouseButtonsUp();
        }
    }
    return ActiveBufferInUse == 1 && RecordsIn(ActiveFile()) > 0;
}

}  // namespace

bool SelectForEdit() { return SelectForEditAsking(false); }

bool SelectForEditChecked() { return SelectForEditAsking(true); }

// ---- Interactive picks -------------------------------------------------------------------

void SelectObjectsInteractively(const std::string& name, uint8_t flags) {
    PrepareActiveObjectsFile();
    ClearKeyQueue();
    do {
        TrackCursorWithReadoutOrWait();
        if (LastKeyCode == kTakeWholeLayerKey) {
            TakeWholeLayer();
            return;
        }
    } while (MouseButtons == 0);
    if (MouseButtons != kMouseLeft) return;

    TWorldRect band;
    band.X1 = band.X2 = CursorWorldPos.X;
    band.Y1 = band.Y2 = CursorWorldPos.Y;
    if (IsShiftUp() && !(flags & kSelectNoPutBack)) {
        if (!(flags & kSelectNoUndo)) TakeUndoSnapshot(kUndoLayerAndActive);
        PutActiveObjectsInto(name);
        UpdateCurrentLayerRecordCount();
    }

    // The rubber band follows the cursor while a button is held, redrawn only on a move.
    SleepMs(20);
    DrawRubberBand(band);
    while (MouseButtons != 0) {
        TrackCursorWithReadoutOrWait();
        if (CursorWorldPos.X != band.X2 || CursorWorldPos.Y != band.Y2) {
            HideSoftwareCursor();
            DrawRubberBand(band);
            band.X2 = CursorWorldPos.X;
            band.Y2 = CursorWorldPos.Y;
            DrawRubberBand(band);
        }
    }

    TWorldRect rect = band;
    OrderCorners(rect);
    HideSoftwareCursor();
    SetFillStyle(8, kColourActiveObjects);

    uint8_t found = 0;
    const float windowSize = kWindowDragPixels / ViewScaleX;
    if (rect.X2 - rect.X1 > windowSize || rect.Y2 - rect.Y1 > windowSize) {
        TakeContoursInWindow(name, rect, flags, found);
    } else {
        // A click: the flags' by-segment and copy bits turn into TakeContourAt's by-point
        // and remove bits, and the taken contour is drawn.
        const auto clickFlags = static_cast<uint8_t>((flags ^ (kSelectTouching | kSelectCopy)) | kTakeDraw);
        TakeContourAt(name, TVectorRecord2D{0, rect.X1, rect.Y1}, clickFlags, found);
    }
    ActiveBufferInUse = ActiveBufferInUse | found;

    FlushPolygon();
    DrawRubberBand(band);
}

void PickNearestLayerObject(uint8_t flags) {
    if (MouseButtons != kMouseLeft) return;
    const TVectorRecord2D pick = PickPoint();

    // The current layer first, so that ties keep it; then the others in order.
    float best = kNoDistanceLimit;
    int found = -1;
    auto consider = [&](int layer) {
        int32_t index = 0;
        float distance = kNoDistanceLimit;
        FindNearestInFileByChannel(LayerFileName(layer), pick, index, distance);
        if (index > 0 && distance < best) {
            best = distance;
            found = layer;
        }
    };
    consider(CurrentLayer);
    for (int layer = 0; layer <= MaxLayer; ++layer)
        if (layer != CurrentLayer) consider(layer);
    if (found < 0) return;

    HideSoftwareCursor();
    // A selection that could not be put back stays active and nothing new is taken.
    if (!PutActiveObjectsBack()) return;
    uint8_t taken = 0;
    TakeContourAt(LayerFileName(found), pick, static_cast<uint8_t>(flags & ~kPickKeepLayer), taken);
    ActiveBufferInUse = taken;
    // The layer becomes current only with a contour taken from it: a click beside every
    // contour would otherwise switch to whichever layer holds the nearest one.
    if (taken != 0 && !(flags & kPickKeepLayer)) {
        CurrentLayer = static_cast<uint8_t>(found);
        DrawPenButton(CurrentLayer, false);
    }

    SetDrawMode(platform::R2_COPYPEN, kColourActiveObjects);
    SetFillStyle(8, kColourActiveObjects);
    FlushPolygon();
}

}  // namespace zevo
