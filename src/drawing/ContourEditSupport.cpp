/*
 * Moves contour records between the current layer, the active-object buffer and the scratch file,
 * and runs the pick and rubber-band input of an edit. Records on their way back are first written
 * to a file, then appended to the layer. If either step fails they are kept as active objects, and
 * the flag ActiveBufferInUse then stops EndContourEdit from emptying the buffer. An edit therefore
 * calls EndContourEdit last, after its return attempt.
 */
#include "drawing/ContourEditSupport.h"

#include "core/ActiveObjects.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/Colours.h"
#include "core/Messages.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "ui/CursorTracking.h"
#include "ui/PointInput.h"
#include "ui/PointSnapping.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"

namespace zevo {

std::string ActiveBufferPath() { return WorkFilePath(kActiveObjectsFile); }

std::string ScratchFilePath() { return WorkFilePath(kScratchFile); }

TVectorRecord RecordWithOp(TVectorRecord record, uint8_t o) {
    record.Op = o;
    return record;
}

void DrawContourLines(const std::vector<TVectorRecord>& records, uint16_t colour) {
    SetCopyMode();
    SetDrawColour(colour);
    // The list should begin with an op-11 record; otherwise its first line starts wherever the pen
    // was left.
    for (const auto& p : records) {
        if (p.Op == op::ContourStart)
            MoveToWorld(p.X, p.Y);
        else
            LineToWorld(p.X, p.Y);
    }
}

bool PickEditPoint(uint16_t message, TVectorRecord2D& point) {
    // Op is set to 0 first, so an input that ends without a point can be told from one at 0, 0.
    point = TVectorRecord2D{};
    InputPoint(ReadMessageRaw(message), point);
    return point.Op != 0 && MouseButtons == kMouseLeft;
}

bool PutActiveBufferBack() {
    return CopyVectorFile(ActiveBufferPath(), CurrentLayerFileName(), kCopyDraw, CurrentLayerPen());
}

TVectorRecord AsContourStart(TVectorRecord record, float z) {
    record.Op = op::ContourStart;
    record.Z = z;
    return record;
}

namespace {

// The records become the active objects: the buffer is written anew with them.
bool KeepAsActiveObjects(const std::vector<TVectorRecord>& records) {
    const bool written = WriteVectorRecords(ActiveBufferPath(), records, false);
    ActiveBufferInUse = 1;
    return written;
}

}  // namespace

bool ReturnToLayerOrKeep(const std::string& file) {
    if (AppendVectorFileWhole(file, CurrentLayerFileName(), CurrentLayerPen())) return true;
    // The records are copied into the buffer just when they came from another file. If the file is
    // the buffer itself they are already there, and setting the flag is enough.
    if (file != ActiveBufferPath())
        KeepAsActiveObjects(LoadVectorRecords(file));
    else
        ActiveBufferInUse = 1;
    return false;
}

bool ReturnRecordsToLayer(const std::vector<TVectorRecord>& records, const std::string& file) {
    if (records.empty()) return true;
    if (!WriteVectorRecords(file, records, false)) {
        KeepAsActiveObjects(records);
        return false;
    }
    return ReturnToLayerOrKeep(file);
}

void EndContourEdit() {
    if (ActiveBufferInUse == 0) ClearActiveObjects();
}

uint8_t FollowRubberBand(uint16_t message, bool snap, const std::function<void(float x, float y)>& draw,
                         TVectorRecord2D& point, bool* typed) {
    constexpr uint16_t kBandColour = 12;
    ShowStatusText(GetMessageText(static_cast<int16_t>(message), -39));
    ClearKeyQueue();
    // A button still held from the previous click would end the loop below on its first pass.
    WaitMouseButtonsUp();
    std::string text;
    float shownX = CursorWorldPos.X, shownY = CursorWorldPos.Y;
    SetDrawMode(platform::R2_XORPEN, kBandColour);
    draw(shownX, shownY);
    do {
        if (snap)
            StepAndSnapCursor(text);
        else
            EditStatusLineText(text);
        if (CursorWorldPos.X != shownX || CursorWorldPos.Y != shownY) {
            SetDrawMode(platform::R2_XORPEN, kBandColour);
            // In XOR mode a second drawing at the old position removes the band, so it must come
            // before shownX and shownY take the new one.
            draw(shownX, shownY);
            shownX = CursorWorldPos.X;
            shownY = CursorWorldPos.Y;
            draw(shownX, shownY);
        }
    } while (MouseButtons == 0);
    const uint8_t buttons = MouseButtons;
    HideSoftwareCursor();
    SetCopyMode();
    SetDrawColour(PlateColour);
    draw(shownX, shownY);
    point = TVectorRecord2D{op::Point, CursorWorldPos.X, CursorWorldPos.Y};
    TypedPoints typedPoints{};
    uint8_t count = 0;
    // Typed text counts after a left press alone; any other press leaves count at 0, so point
    // stays at the cursor and typed becomes false.
    if (buttons == kMouseLeft) ParseTypedPoints(text, typedPoints, 2, count);
    if (count == 2) point = TVectorRecord2D{op::Point, typedPoints[0].X, typedPoints[0].Y};
    if (typed) *typed = count == 2;
    ClearStatusLine();
    return buttons;
}

}  // namespace zevo
