/*
 * Edits contours of the current layer by mouse: moves the start of a closed contour, cuts out a
 * segment, or deletes points singly or by rectangle. Each edit follows one path: pick a point,
 * take the undo snapshot, move the contour from the layer into the active-object buffer, load it
 * into a vector, change the vector and write the result to the layer. The snapshot has to come
 * before the take, because the take already changes the layer. The index from a nearest-point
 * search refers to the loaded vector, so the two must hold the same records in the same order. A
 * separate test reads a contour file and tells its direction.
 */
#include "drawing/ContourPointEdits.h"

#include "drawing/ContourEditSupport.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "ui/ContourPick.h"
#include "ui/CursorTracking.h"
#include "ui/PointInput.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint16_t kPickColour = 12;
constexpr uint16_t kStartMarkColour = 2;

constexpr uint16_t kMsgPickPoint = 32;
constexpr uint16_t kMsgPickStartContour = 1506;
constexpr uint16_t kMsgPickNewStart = 1507;
constexpr uint16_t kMsgContourNotClosed = 1508;

bool IsContourPoint(uint8_t o) { return o == op::Point || o == op::ContourStart || o == op::Point3D; }

// Rewrites the buffer with the records and appends it to the current layer, drawn.
void AppendToLayerDrawn(const std::vector<TVectorRecord>& records) {
    // An empty result is not written back, so a contour that has lost its points simply stays out
    // of the layer.
    if (records.empty()) return;
    if (WriteVectorRecords(ActiveBufferPath(), records, false)) PutActiveBufferBack();
}

// A 7 x 7 pixel outline round the point in the colour, copy mode; only strictly inside the
// view.
void MarkStart(const TVectorRecord& r, uint16_t colour) {
    if (!(r.X > ViewMinX && r.X < ViewMaxX && r.Y > ViewMinY && r.Y < ViewMaxY)) return;
    int16_t sx = 0, sy = 0;
    WorldToScreen(r.X, r.Y, sx, sy);
    SetCopyMode();
    SetDrawColour(colour);
    DrawFrameRect(sx - 3, sy - 3, sx + 4, sy + 4);
}

// Point deletion on the loaded contour; the result (possibly empty) to write back.
std::vector<TVectorRecord> WithoutPoint(std::vector<TVectorRecord> r, int32_t index) {
    const auto n = static_cast<int32_t>(r.size());
    // Removing a point from two records would leave no line, so the whole contour goes: the empty
    // result tells the caller to write nothing back.
    if (n <= 2 || index < 0 || index >= n) return {};
    const bool closed = SamePoint2D(r.front(), r.back());
    if (index == n - 1) {
        // The last record of a closed contour repeats the start, so both have to go. With S, A, B,
        // S the start becomes B and the final S is dropped, giving B, A, B, which is closed again.
        if (closed) r[0] = AsContourStart(r[static_cast<size_t>(n - 2)], 0.0f);
        r.pop_back();
    } else if (index == 0) {
        // With a Point3D record right behind the start, the contour is handed back unchanged.
        if (r[1].Op == op::Point3D) return r;
        r.erase(r.begin());
        r[0] = AsContourStart(r[0], 0.0f);
    } else if (index == 1 && r[1].Op == op::Point3D && SamePoint2D(r[0], r[1])) {
        r.erase(r.begin() + 1);
        r[0] = AsContourStart(r[1], 0.0f);
        if (closed) r.pop_back();
    } else {
        r.erase(r.begin() + index);
    }
    return r;
}

// Rectangle deletion: the kept points of every taken contour as one chain.
std::vector<TVectorRecord> WithoutPointsIn(const std::vector<TVectorRecord>& records, const TWorldRect& rect) {
    std::vector<TVectorRecord> out;
    bool startDeleted = false;
    for (const auto& r : records) {
        if (!IsContourPoint(r.Op)) continue;
        // Points on the border count as inside. The test needs X1 <= X2 and Y1 <= Y2, which
        // DragPickRectangle provides by ordering the corners.
        const bool inside = r.X >= rect.X1 && r.X <= rect.X2 && r.Y >= rect.Y1 && r.Y <= rect.Y2;
        if (inside) {
            startDeleted = startDeleted || r.Op == op::ContourStart;
            continue;
        }
        // The first kept point becomes the start whatever its op was, because the original start
        // may have been deleted.
        out.push_back(out.empty() ? AsContourStart(r, r.Z) : r);
    }
    // The closing record lies at the same place as the start and is deleted with it, so the chain
    // is closed anew. For S, A, B, C, S with S inside the rectangle, A, B, C remain and a second A
    // is added as an ordinary point.
    if (startDeleted && !out.empty()) {
        TVectorRecord close = out.front();
        close.Op = op::Point;
        out.push_back(close);
    }
    return out;
}

}  // namespace

// Expects the pressed corner in X1 and Y1 and follows the cursor with the opposite one until the
// buttons are released. True means a real window; false means the caller should treat the press as
// a click on a point.
bool DragPickRectangle(TWorldRect& rect) {
    rect.X2 = rect.X1;
    rect.Y2 = rect.Y1;
    SleepMs(20);
    // A button already released after the short wait was a plain click: nothing has been drawn,
    // and the rectangle keeps zero size.
    if (ReadMouseButtons() != kMouseLeft) return false;
    SetDrawMode(platform::R2_XORPEN, kPickColour);
    DrawWorldRect(rect);
    while (MouseButtons != 0) {
        TrackCursorWithReadoutOrWait();
        if (CursorWorldPos.X != rect.X2 || CursorWorldPos.Y != rect.Y2) {
            SetDrawMode(platform::R2_XORPEN, kPickColour);
            // The XOR outline is drawn again at its old corners to remove it before the new
            // corners are stored.
            DrawWorldRect(rect);
            rect.X2 = CursorWorldPos.X;
            rect.Y2 = CursorWorldPos.Y;
            DrawWorldRect(rect);
        }
    }
    SetDrawMode(platform::R2_XORPEN, kPickColour);
    DrawWorldRect(rect);
    SetCopyMode();
    OrderCorners(rect);
    SetFillStyle(8, kPickColour);
    // The least drag is a pixel distance divided by the scale, so in world units it shrinks as the
    // view is enlarged. Both sides must exceed it.
    const float least = kWindowDragPixels / ViewScaleX;
    return rect.X2 - rect.X1 > least && rect.Y2 - rect.Y1 > least;
}

// Finds the leftmost point and checks whether the contour runs downwards there, which on the left
// side means counter-clockwise. For 0,0; 10,0; 10,10; 0,10; 0,0 the leftmost point found is 0,10.
// The edge before it is horizontal, so height is 5; the edge after it crosses there at X 0 and
// falls from 10 to 0, so the result is true.
bool IsContourFileCounterClockwise(const std::string& name) {
    const std::vector<TVectorRecord> r = LoadVectorRecords(name);
    const auto n = static_cast<int32_t>(r.size());
    if (n < 4) return false;
    int32_t m = -1, s = 0, lastStart = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (r[static_cast<size_t>(i)].Op == op::ContourStart) lastStart = i;
        const uint8_t o = r[static_cast<size_t>(i)].Op;
        // Starts are not candidates, since a closed contour repeats its start as an ordinary last
        // point. The strict comparison keeps the first of several points with equal X.
        if ((o == op::Point || o == op::Point3D) && (m < 0 || r[static_cast<size_t>(i)].X < r[static_cast<size_t>(m)].X)) {
            m = i;
            s = lastStart;
        }
    }
    if (m < 1) return false;
    const TVectorRecord& prev = r[static_cast<size_t>(m - 1)];
    const TVectorRecord& left = r[static_cast<size_t>(m)];
    // At the end of a contour the next point is the one behind its start, because the closing
    // point and the start coincide.
    const TVectorRecord& next = (m == n - 1 || r[static_cast<size_t>(m + 1)].Op == op::ContourStart)
                                    ? r[static_cast<size_t>(std::min(s + 1, n - 1))]
                                    : r[static_cast<size_t>(m + 1)];
    const float height = prev.Y != left.Y ? (prev.Y + left.Y) / 2.0f : (left.Y + next.Y) / 2.0f;
    auto crossing = [height](const TVectorRecord& a, const TVectorRecord& b) {
        // A horizontal edge, or one that does not reach the height, gets a large X so that the
        // other edge counts as the left one.
        if (a.Y == b.Y) return 10000.0f;
        const float t = (height - a.Y) / (b.Y - a.Y);
        if (!(t > 0.0f && t < 1.0f)) return 10000.0f;
        return a.X + t * (b.X - a.X);
    };
    const float first = crossing(prev, left);
    const float second = crossing(left, next);
    // The edge further left at this height is the outer one, and its fall or rise decides. On a
    // tie the edge after the point is used.
    if (!(first < second)) return left.Y > next.Y;
    return prev.Y > left.Y;
}

void SetContourStartPoint() {
    // The buffer has to be free of active objects, because everything loaded from it below is
    // treated as the one picked contour.
    if (!ReturnActiveObjects(7)) return;
    TVectorRecord2D point;
    if (PickEditPoint(kMsgPickStartContour, point)) {
        TakeUndoSnapshot(kUndoCurrentLayer);
        uint8_t found = 0;
        TakeContourAt(CurrentLayerFileName(), point, kTakeBySegment | kTakeDraw | kTakeRemove, found);
        const std::vector<TVectorRecord> r = found ? LoadVectorRecords(ActiveBufferPath()) : std::vector<TVectorRecord>{};
        // The start can move just on a closed contour; an open one goes back as it was after the
        // message.
        if (!r.empty() && !SamePoint2D(r.front(), r.back())) {
            ShowErrorMessage(kMsgContourNotClosed);
            PutActiveBufferBack();
        } else if (!r.empty()) {
            MarkStart(r.front(), kStartMarkColour);
            int32_t index = 0;
            TVectorRecord2D second;
            if (PickEditPoint(kMsgPickNewStart, second)) {
                FindNearestInFile(ActiveBufferPath(), second, index, 0);
                MarkStart(r.front(), PlateColour);
                MarkStart(r[static_cast<size_t>(index)], kStartMarkColour);
            }
            // The closing point (index n - 1) is the start itself: the contour stays as it was,
            // its start marks included.
            if (index > 0 && index < static_cast<int32_t>(r.size()) - 1) {
                // The contour is rotated, leaving out the old start because the old closing point
                // already stands for it. For S, A, B, C, S and index 2 this gives B, C, S, then A,
                // B: again five records, closed at B.
                std::vector<TVectorRecord> out(r.begin() + index, r.end());
                out.front() = AsContourStart(out.front(), out.front().Z);
                out.insert(out.end(), r.begin() + 1, r.begin() + index + 1);
                AppendToLayerDrawn(out);
            } else {
                PutActiveBufferBack();
            }
        }
    }
    ClearActiveObjects();
}

void DeleteSegment() {
    if (!ReturnActiveObjects(7)) return;
    TVectorRecord2D point;
    if (PickEditPoint(kMsgPickPoint, point)) {
        TakeUndoSnapshot(kUndoCurrentLayer);
        uint8_t found = 0;
        TakeContourAt(CurrentLayerFileName(), point, kTakeBySegment | kTakeRemove, found);
        const std::vector<TVectorRecord> r = found ? LoadVectorRecords(ActiveBufferPath()) : std::vector<TVectorRecord>{};
        int32_t index = 0;
        if (!r.empty()) FindNearestInFile(ActiveBufferPath(), point, index, kNearestBySegment);
        // The index names the end record of the segment, so the segment runs from index - 1 to
        // index, and 0 means there is nothing to cut.
        if (index > 0) {
            const auto n = static_cast<int32_t>(r.size());
            std::vector<TVectorRecord> out;
            // A part with one record has no line and is dropped. With five records, index 2 leaves
            // records 0 to 1 and 2 to 4, while index 1 leaves just 1 to 4.
            if (index > 1) out.assign(r.begin(), r.begin() + index);
            if (n - index > 1) {
                const size_t tail = out.size();
                out.insert(out.end(), r.begin() + index, r.end());
                // The second part needs its own start, or it would be drawn joined to the first
                // across the gap.
                out[tail] = AsContourStart(out[tail], out[tail].Z);
            }
            WriteVectorRecords(CurrentLayerFileName(), out, true);
            SetCopyMode();
            SetDrawColour(PlateColour);
            const TVectorRecord& a = r[static_cast<size_t>(index - 1)];
            MoveToWorld(a.X, a.Y);
            LineToWorldMarked(point.X, point.Y);
        } else if (!r.empty()) {
            PutActiveBufferBack();
        }
    }
    ClearActiveObjects();
}

void DeletePoints(uint8_t) {
    // This edit leaves the active objects where they are: the contours it takes are
    // appended behind them in the buffer, edited apart from them, and the buffer holds the
    // active objects alone again afterwards.
    const std::string buffer = ActiveBufferPath();
    const std::vector<TVectorRecord> active = ActiveBufferInUse ? LoadVectorRecords(buffer) : std::vector<TVectorRecord>{};
    TVectorRecord2D point;
    if (PickEditPoint(kMsgPickPoint, point)) {
        TWorldRect rect{0, point.X, point.Y, 0, point.X, point.Y};
        const bool window = DragPickRectangle(rect);
        TakeUndoSnapshot(kUndoCurrentLayer);
        uint8_t found = 0;
        if (window)
            TakeContoursInWindow(CurrentLayerFileName(), rect, kWindowTouching | kWindowDrawPlate, found);
        else
            TakeContourAt(CurrentLayerFileName(), point, kTakeRemove | kTakeDrawPlate, found);
        std::vector<TVectorRecord> taken = found ? LoadVectorRecords(buffer) : std::vector<TVectorRecord>{};
        // The records of the active objects come first in the buffer, so as many are skipped as
        // were loaded before the take. The smaller count keeps the range valid if the buffer holds
        // fewer.
        taken.erase(taken.begin(), taken.begin() + static_cast<long>(std::min(active.size(), taken.size())));
        if (!taken.empty() && window) {
            AppendToLayerDrawn(WithoutPointsIn(taken, rect));
        } else if (!taken.empty()) {
            int32_t index = 0;
            FindNearestInArray(taken.data(), static_cast<int32_t>(taken.size()), point, 0, index);
            AppendToLayerDrawn(WithoutPoint(taken, index));
        }
    }
    if (active.empty()) {
        ClearActiveObjects();
    } else {
        // AppendToLayerDrawn has overwritten the buffer with the edited contour, so the active
        // objects are written back from the copy made at the start.
        WriteVectorRecords(buffer, active, false);
    }
    // Set on every path, so the button state reads as left afterwards even when the pick was
    // cancelled.
    MouseButtons = kMouseLeft;
}

}  // namespace zevo
