/*
 * Lets the user pick one contour of the current layer and close it, add a point, split it, or cut
 * two segments back to where their lines cross. The commands return the active objects, ask for a
 * pick, save an undo snapshot and have TakePickedContour move the contour through the active
 * buffer into an array. NearestSegment turns a pick into a segment index, and the changed records
 * go to ReturnRecordsToLayer. Where an edit cannot be done, ReturnToLayerOrKeep gets the buffer as
 * it was taken. From the snapshot on, each path ends in EndContourEdit.
 */
#include "drawing/PointInsertion.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "drawing/ContourEditSupport.h"
#include "ui/ContourPick.h"
#include "ui/CursorTracking.h"
#include "ui/Markers.h"
#include "ui/PointInput.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr uint16_t kPickColour = 12;

constexpr uint16_t kMsgPickContourToClose = 45;
constexpr uint16_t kMsgPickSegment = 39;
constexpr uint16_t kMsgPlacePoint = 53;
constexpr uint16_t kMsgPickPoint = 32;
constexpr uint16_t kMsgFirstSegment = 1227;
constexpr uint16_t kMsgSecondSegment = 1228;
constexpr int16_t kSegmentPromptLength = 29;

using Records = std::vector<TVectorRecord>;

bool IsSegmentEnd(uint8_t o) { return o == op::Point || o == op::Point3D; }

// Takes the contour at the pick out of the current layer into the emptied buffer and
// loads it; empty when nothing was found.
Records TakePickedContour(const TVectorRecord2D& pick, uint8_t flags) {
    // Emptying the buffer would lose a contour still in it, so the commands return the active
    // objects before they come here.
    CreateEmptyFile(ActiveBufferPath());
    uint8_t found = 0;
    TakeContourAt(CurrentLayerFileName(), pick, flags, found);
    return found ? LoadVectorRecords(ActiveBufferPath()) : Records{};
}

// The index of the segment nearest the pick (0 when the contour has none).
int32_t NearestSegment(const Records& r, const TVectorRecord2D& pick) {
    TVectorRecord2D point = pick;
    int32_t index = 0;
    FindNearestInArray(r.data(), static_cast<int32_t>(r.size()), point, kNearestBySegment, index);
    return index;
}

void DrawSegment(const Records& r, int32_t i) {
    const TVectorRecord& a = r[static_cast<size_t>(i - 1)];
    const TVectorRecord& b = r[static_cast<size_t>(i)];
    MoveToWorld(a.X, a.Y);
    LineToWorld(b.X, b.Y);
}

bool PickSegmentPoint(uint16_t message, TVectorRecord2D& point) {
    point = TVectorRecord2D{};
    InputPoint(GetMessageText(static_cast<int16_t>(message), -kSegmentPromptLength), point);
    return point.Op != 0 && MouseButtons == kMouseLeft;
}

}  // namespace

TVectorRecord InsertedPoint(const TVectorRecord& a, const TVectorRecord& b, float cx, float cy) {
    if (a.Op != op::Point3D || b.Op != op::Point3D) return TVectorRecord{op::Point, cx, cy, 0.0f};
    // Each end is weighted by the distance to the other one. With Z 0 at A, Z 4 at B, toA 1 and
    // toB 3 the result is 4 + (0 - 4) * 3 / 4 = 1, a quarter of the way from A.
    const float toB = std::hypot(cx - b.X, cy - b.Y);
    const float toA = std::hypot(a.X - cx, a.Y - cy);
    // A point on both ends of a segment without length takes their depth.
    const float z = toA + toB > 0.0f ? b.Z + (a.Z - b.Z) * toB / (toB + toA) : a.Z;
    return TVectorRecord{op::Point3D, cx, cy, z};
}

Records CutAtIntersection(const Records& r, int32_t i1, int32_t i2, float x, float y) {
    Records out;
    // With six records, i1 = 1 and i2 = 4, the result is record 0, the crossing, then records 4
    // and 5; records 1 to 3 drop out.
    if (i1 < i2) {
        out.assign(r.begin(), r.begin() + i1);
        out.push_back(TVectorRecord{op::Point, x, y, 0.0f});
        out.insert(out.end(), r.begin() + i2, r.end());
    } else {
        // With i1 = 4 and i2 = 1 the result is the crossing, records 1 to 3 and the crossing
        // again. Equal coordinates at both ends close the loop; records 0, 4 and 5 drop out.
        out.push_back(TVectorRecord{op::ContourStart, x, y, 0.0f});
        out.insert(out.end(), r.begin() + i2, r.begin() + i1);
        out.push_back(TVectorRecord{op::Point, x, y, 0.0f});
    }
    return out;
}

void CloseContour() {
    if (!PutActiveObjectsBack()) return;
    TVectorRecord2D pick;
    if (!PickEditPoint(kMsgPickContourToClose, pick)) return;
    // The snapshot has to come before TakePickedContour, which removes the contour from the layer.
    TakeUndoSnapshot(kUndoCurrentLayer);
    Records r = TakePickedContour(pick, kTakeDraw | kTakeRemove);
    if (!r.empty()) {
        const TVectorRecord& first = r.front();
        const TVectorRecord& last = r.back();
        if ((last.X != first.X || last.Y != first.Y) && r.size() > 2) {
            // A copy, because push_back may reallocate the array and leave first and last
            // dangling.
            TVectorRecord closing = first;
            closing.Op = op::Point;
            r.push_back(closing);
            ReturnRecordsToLayer(r, ActiveBufferPath());
        } else {
            ReturnToLayerOrKeep(ActiveBufferPath());
        }
    }
    EndContourEdit();
}

void InsertPoint() {
    if (!ReturnActiveObjects(5)) return;
    // Set before the pick so that the early returns below report that nothing was inserted; it is
    // cleared once the new contour is back in the layer.
    CalcErrorCode = 1;
    TVectorRecord2D pick;
    if (!PickEditPoint(kMsgPickSegment, pick)) return;
    TakeUndoSnapshot(kUndoCurrentLayer);
    const Records r = TakePickedContour(pick, kTakeBySegment | kTakeRemove);
    if (r.empty()) return EndContourEdit();
    const int32_t i = NearestSegment(r, pick);
    // A segment whose end record is neither op 10 nor op 12 gets no new point.
    if (i < 1 || !IsSegmentEnd(r[static_cast<size_t>(i)].Op)) {
        ReturnToLayerOrKeep(ActiveBufferPath());
        return EndContourEdit();
    }
    const TVectorRecord& a = r[static_cast<size_t>(i - 1)];
    const TVectorRecord& b = r[static_cast<size_t>(i)];
    float footX = b.X, footY = b.Y;
    NearestPointOnSegment(a, b, pick.X, pick.Y, footX, footY);

    TVectorRecord2D placed;
    const uint8_t buttons = FollowRubberBand(kMsgPlacePoint, true, [&a, &b](float x, float y) {
        MoveToWorld(b.X, b.Y);
        LineToWorld(x, y);
        LineToWorld(a.X, a.Y);
    }, placed);
    const bool cancelled = buttons != kMouseLeft && buttons != kMouseRight;
    if (buttons == kMouseRight) placed = TVectorRecord2D{op::Point, footX, footY};
    if (cancelled) {
        ReturnToLayerOrKeep(ActiveBufferPath());
    } else {
        // The new record goes in front of record i, which keeps its op: the one segment becomes i
        // - 1 to new and new to i.
        Records out(r.begin(), r.begin() + i);
        out.push_back(InsertedPoint(a, b, placed.X, placed.Y));
        out.insert(out.end(), r.begin() + i, r.end());
        HideSoftwareCursor();
        // Painting the old contour in the plate colour takes it off the screen before the new one
        // is returned.
        DrawContourLines(r, PlateColour);
        if (ReturnRecordsToLayer(out, ScratchFilePath())) CalcErrorCode = 0;
    }
    ClearStatusLine();
    CreateEmptyFile(ScratchFilePath());
    EndContourEdit();
}

void SplitSegment() {
    if (!ReturnActiveObjects(7)) return;
    TVectorRecord2D pick;
    if (!PickEditPoint(kMsgPickPoint, pick)) return;
    TakeUndoSnapshot(kUndoCurrentLayer);
    const Records r = TakePickedContour(pick, kTakeBySegment | kTakeRemove);
    if (r.empty()) return EndContourEdit();
    const int32_t i = NearestSegment(r, pick);
    bool onSegment = false;
    float fx = 0, fy = 0;
    if (i >= 1) {
        const TVectorRecord& a = r[static_cast<size_t>(i - 1)];
        const TVectorRecord& b = r[static_cast<size_t>(i)];
        const float dx = b.X - a.X, dy = b.Y - a.Y;
        const float squared = dx * dx + dy * dy;
        // Two records at one place give no direction and t would divide by zero; onSegment stays
        // false and the contour goes back.
        if (squared > 0.0f) {
            // t is the place of the foot along the segment, 0 at A and 1 at B. With A (0, 0), B
            // (10, 0) and the pick at (3, 2), t is 30 / 100 = 0.3 and the foot is (3, 0).
            const float t = ((pick.X - a.X) * dx + (pick.Y - a.Y) * dy) / squared;
            onSegment = t >= 0.0f && t <= 1.0f;
            fx = a.X + t * dx;
            fy = a.Y + t * dy;
        }
    }
    if (!onSegment) {
        ReturnToLayerOrKeep(ActiveBufferPath());
        return EndContourEdit();
    }
    SetCopyMode();
    SetDrawColour(2);
    DrawMarker(1, fx, fy);
    SetDrawColour(4);
    DrawMarker(4, fx, fy);
    Records out(r.begin(), r.begin() + i);
    out.front().Op = op::ContourStart;
    out.push_back(TVectorRecord{op::Point, fx, fy, 0.0f});
    out.push_back(TVectorRecord{op::ContourStart, fx, fy, 0.0f});
    // Index of the old record i, which now ends the first segment of the second part. It becomes a
    // plain op-10 line end with its coordinates kept.
    const size_t tail = out.size();
    out.insert(out.end(), r.begin() + i, r.end());
    out[tail].Op = op::Point;
    ReturnRecordsToLayer(out, ScratchFilePath());
    CreateEmptyFile(ScratchFilePath());
    EndContourEdit();
}

void AddIntersectionPoints() {
    if (!ReturnActiveObjects(7)) return;
    TVectorRecord2D first;
    if (!PickSegmentPoint(kMsgFirstSegment, first)) return;
    TakeUndoSnapshot(kUndoCurrentLayer);
    const Records r = TakePickedContour(first, kTakeBySegment | kTakeRemove);
    if (r.empty()) return EndContourEdit();
    // A pick that finds no segment (index 0) leaves nothing to cut: the contour goes back.
    const int32_t i1 = NearestSegment(r, first);
    bool done = false;
    if (i1 > 0) {
        SetCopyMode();
        SetDrawColour(kPickColour);
        DrawSegment(r, i1);
        DrawArrowHead(r[static_cast<size_t>(i1 - 1)], r[static_cast<size_t>(i1)]);
        TVectorRecord2D second;
        const bool picked = PickSegmentPoint(kMsgSecondSegment, second);
        // The second pick is looked up in the contour already taken, so a click near some other
        // contour still yields a segment of this one.
        const int32_t i2 = picked ? NearestSegment(r, second) : 0;
        float x = 0, y = 0;
        // Neighbours share a record that is already their crossing: segments 2 and 3 meet in
        // record 2.
        if (picked && i2 > 0 && std::abs(i1 - i2) >= 2) {
            const TVectorRecord& a1 = r[static_cast<size_t>(i1 - 1)];
            const TVectorRecord& b1 = r[static_cast<size_t>(i1)];
            const TVectorRecord& a2 = r[static_cast<size_t>(i2 - 1)];
            const TVectorRecord& b2 = r[static_cast<size_t>(i2)];
            SetCopyMode();
            SetDrawColour(kPickColour);
            DrawSegment(r, i2);
            if (LineIntersection(a1.X, a1.Y, b1.X, b1.Y, a2.X, a2.Y, b2.X, b2.Y, x, y)) {
                MoveToWorld(a1.X, a1.Y);
                LineToWorld(x, y);
                LineToWorld(b2.X, b2.Y);
                DrawArrowHead(TVectorRecord{op::Point, x, y, 0.0f}, b2);
                DrawContourLines(r, PlateColour);
                ReturnRecordsToLayer(CutAtIntersection(r, i1, i2, x, y), ScratchFilePath());
                CreateEmptyFile(ScratchFilePath());
                done = true;
            }
        }
    }
    // The buffer has not been written since the contour was taken, so a cancelled or unsuitable
    // second pick returns it unchanged.
    if (!done) ReturnToLayerOrKeep(ActiveBufferPath());
    EndContourEdit();
}

}  // namespace zevo
