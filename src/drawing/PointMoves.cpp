/*
 * Moves points, lines them up along a straight line and sets their depths, for a single picked
 * point or for those in a dragged window. Moves and the single depth edit take the contours out of
 * the layer into the active buffer, change them as an array, write the buffer and put it back.
 * Alignment and the window depth edit rewrite the layer file directly. The array functions
 * MoveContourPoint, SetContourPointDepth, SetDepthsInRectangle and ProjectOntoLine hold the
 * geometry and need neither screen nor files. Previews are drawn in XOR mode, so a shape must be
 * drawn again with the same values before they change.
 */
#include "drawing/PointMoves.h"

#include <cmath>
#include <string>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "drawing/ContourEditSupport.h"
#include "drawing/ContourPointEdits.h"
#include "drawing/PointInput.h"
#include "platform/Dc.h"
#include "ui/ContourPick.h"
#include "ui/CursorTracking.h"
#include "ui/Markers.h"
#include "ui/ParamForms.h"
#include "ui/PointInput.h"
#include "ui/PointSnapping.h"
#include "ui/RedrawModes.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint16_t kMsgPickPoint = 32;
constexpr uint16_t kMsgBasePoint = 118;
constexpr uint16_t kMsgDirection = 119;
constexpr uint16_t kMsgDepthCaption = 2911;
constexpr uint16_t kMsgDepthTitle = 3300;
constexpr uint16_t kPickColour = 12;
constexpr uint16_t kLineColour = 13;

using Records = std::vector<TVectorRecord>;

bool Inside(const TVectorRecord& r, const TWorldRect& rect) {
    return r.X >= rect.X1 && r.X <= rect.X2 && r.Y >= rect.Y1 && r.Y <= rect.Y2;
}

bool IsPoint(uint8_t o) { return o == op::Point || o == op::ContourStart || o == op::Point3D; }

std::string PointHint(float x, float y) { return "X=" + FormatNumber(0, 4, x) + " Y=" + FormatNumber(0, 4, y); }

// The start at s carries the depth: an op-12 record at its place right after it. The number of
// records put in.
int32_t GiveStartDepth(Records& r, int32_t s, int32_t e, float depth) {
    // A record already lying on the start is reused, so setting a depth twice does not add a
    // second one.
    if (s + 1 <= e && SamePoint2D(r[static_cast<size_t>(s + 1)], r[static_cast<size_t>(s)])) {
        r[static_cast<size_t>(s + 1)].Op = op::Point3D;
        r[static_cast<size_t>(s + 1)].Z = depth;
        return 0;
    }
    TVectorRecord copy = r[static_cast<size_t>(s)];
    copy.Op = op::Point3D;
    copy.Z = depth;
    r.insert(r.begin() + s + 1, copy);
    return 1;
}

// Record j of the contour from s to e gets the depth; the number of records put in.
int32_t GiveDepth(Records& r, int32_t s, int32_t e, int32_t j, float depth) {
    // Read before an insert can shift record e. At least three records are needed to count as
    // closed.
    const bool closed = e > s + 1 && SamePoint2D(r[static_cast<size_t>(s)], r[static_cast<size_t>(e)]);
    if (j == s) return GiveStartDepth(r, s, e, depth);
    TVectorRecord& p = r[static_cast<size_t>(j)];
    if (j == s + 1) {
        const bool onStart = SamePoint2D(p, r[static_cast<size_t>(s)]);
        // p is written before the insert below, which can move the array and leave the reference
        // dangling.
        p.Op = op::Point3D;
        p.Z = depth;
        if (onStart) return 0;
        // A plain point between the start and the depth point; the start's z holds contour
        // marks, not a depth, so the copy gets none.
        TVectorRecord copy = r[static_cast<size_t>(s)];
        // Start (0, 0), next point (5, 0) and depth 2 give the start, op 10 at (0, 0, 0) and op 12
        // at (5, 0, 2), so the depth belongs to the second place alone.
        copy.Op = op::Point;
        copy.Z = 0.0f;
        r.insert(r.begin() + s + 1, copy);
        return 1;
    }
    p.Op = op::Point3D;
    p.Z = depth;
    // On a closed contour the last point and the start are one place, so the start gets the same
    // depth.
    if (j == e && closed) return GiveStartDepth(r, s, e, depth);
    return 0;
}

// The line through P and Q made long enough to cross the view.
void AlignmentLine(const TVectorRecord2D& p, const TVectorRecord2D& q, TVectorRecord2D& a, TVectorRecord2D& b) {
    const float dx = q.X - p.X, dy = q.Y - p.Y;
    const float length = std::hypot(dx, dy);
    // P and Q at one place give a zero direction; a and b then coincide, and ProjectOntoLine
    // leaves points alone for such a line.
    const float ux = length > 0 ? dx / length : 0.0f, uy = length > 0 ? dy / length : 0.0f;
    // With P (0, 0), Q (3, 4) and a view 100 high, the direction is (0.6, 0.8) and l is 200, so a
    // = (-120, -160) and b = (123, 164).
    const float l = 2.0f * (ViewMaxY - ViewMinY);
    a = TVectorRecord2D{0, p.X - l * ux, p.Y - l * uy};
    b = TVectorRecord2D{0, q.X + l * ux, q.Y + l * uy};
}

void DrawLine(const TVectorRecord2D& a, const TVectorRecord2D& b) {
    // In XOR mode a second call with the same points takes the line off again, which AlignPoints
    // relies on.
    SetDrawMode(platform::R2_XORPEN, kLineColour);
    MoveToWorld(a.X, a.Y);
    LineToWorldMarked(b.X, b.Y);
}

void DrawSegment(const TVectorRecord& a, const TVectorRecord& b, uint16_t colour) {
    SetCopyMode();
    SetDrawColour(colour);
    MoveToWorld(a.X, a.Y);
    LineToWorld(b.X, b.Y);
}

// Projects record i of the layer array onto the line a-b, redrawing its segments; a contour
// start takes its closing point along when that lay exactly on it.
void ProjectLayerPoint(Records& r, int32_t i, const TVectorRecord2D& a, const TVectorRecord2D& b) {
    const auto n = static_cast<int32_t>(r.size());
    if (i < 0 || i >= n) return;
    auto project = [&](int32_t k) {
        TVectorRecord& p = r[static_cast<size_t>(k)];
        // Segments do not run from one contour into the next: a start record has none before it,
        // and a record followed by a start has none after it.
        const bool hasPrev = k > 0 && p.Op != op::ContourStart;
        const bool hasNext = k + 1 < n && r[static_cast<size_t>(k + 1)].Op != op::ContourStart;
        if (hasPrev) DrawSegment(r[static_cast<size_t>(k - 1)], p, PlateColour);
        if (hasNext) DrawSegment(p, r[static_cast<size_t>(k + 1)], PlateColour);
        float x = p.X, y = p.Y;
        ProjectOntoLine(a, b, x, y);
        p.X = x;
        p.Y = y;
        if (hasPrev) DrawSegment(r[static_cast<size_t>(k - 1)], p, CurrentLayerPen());
        if (hasNext) DrawSegment(p, r[static_cast<size_t>(k + 1)], CurrentLayerPen());
    };
    // Kept because project changes the record, while the closing point has to be compared with the
    // old place.
    const TVectorRecord before = r[static_cast<size_t>(i)];
    project(i);
    if (before.Op == op::ContourStart) {
        int32_t last = i;
        while (last + 1 < n && r[static_cast<size_t>(last + 1)].Op != op::ContourStart) ++last;
        // Equal coordinates project to equal results, so the contour stays closed.
        if (last != i && r[static_cast<size_t>(last)].X == before.X && r[static_cast<size_t>(last)].Y == before.Y)
            project(last);
    }
}

// The depth form; false when it was cancelled.
bool AskDepth(float& depth) {
    TParamForm form{};
    form[0] = MakeParamField(GetMessageText(kMsgDepthCaption, -29), 'S', 8, depth < 0 ? 0.0f : depth, 0.0f,
                             9999.999f, 3);
    RunParameterFormPlain(GetMessageText(kMsgDepthTitle, -39), form, 1);
    if (ExitCode(form) == 3) return false;
    depth = form[0].Value;
    return true;
}

// Works on copies and tests the original places, so a second call with the same dx and dy hits the
// same pixels and erases them.
void DrawDisplaced(const Records& r, const TWorldRect& rect, float dx, float dy) {
    SetDrawMode(platform::R2_XORPEN, kPickColour);
    for (TVectorRecord record : r) {
        if (Inside(record, rect)) {
            record.X += dx;
            record.Y += dy;
        }
        DrawRecordSimple(record);
    }
}

void DrawBand(const TVectorRecord& prev, float x, float y, const TVectorRecord& next) {
    SetDrawMode(platform::R2_XORPEN, kPickColour);
    MoveToWorld(prev.X, prev.Y);
    LineToWorld(x, y);
    LineToWorld(next.X, next.Y);
}

bool TypedPoint(const std::string& typed, float& x, float& y) {
    TypedPoints points{};
    uint8_t count = 0;
    ParseTypedPoints(typed, points, 0, count);
    if (count != 2) return false;
    x = points[0].X;
    y = points[0].Y;
    return true;
}

void MovePointsInRectangle(const TWorldRect& rect) {
    const std::string buffer = ActiveBufferPath();
    uint8_t found = 0;
    TakeContoursInWindow(CurrentLayerFileName(), rect, kWindowTouching, found);
    if (!found) return;
    Records r = LoadVectorRecords(buffer);
    // A contour can touch the window without having a record in it; the window corner then serves
    // as the reference.
    TVectorRecord2D reference{0, rect.X1, rect.Y1};
    for (const TVectorRecord& record : r)
        if (Inside(record, rect)) {
            reference = TVectorRecord2D{0, record.X, record.Y};
            break;
        }
    ShowStatusText(GetMessageText(kMsgPickPoint, -39));
    WaitMouseButtonsUp();
    std::string typed;
    float dx = CursorWorldPos.X - reference.X, dy = CursorWorldPos.Y - reference.Y;
    DrawDisplaced(r, rect, dx, dy);
    do {
        StepAndSnapCursorOrtho(reference, typed);
        // The reference record goes to the cursor and the others inside keep their distance from
        // it: reference (10, 10) and cursor (12, 15) give dx 2 and dy 5.
        const float nx = CursorWorldPos.X - reference.X, ny = CursorWorldPos.Y - reference.Y;
        if (nx != dx || ny != dy) {
            // Erases with the old offset before drawing with the new one; dx and dy have to match
            // what is on the screen.
            DrawDisplaced(r, rect, dx, dy);
            dx = nx;
            dy = ny;
            DrawDisplaced(r, rect, dx, dy);
        }
    } while (MouseButtons == 0);
    DrawDisplaced(r, rect, dx, dy);
    SetCopyMode();
    ClearStatusLine();
    if (MouseButtons != kMouseRight) {
        float x = CursorWorldPos.X, y = CursorWorldPos.Y;
        TypedPoint(typed, x, y);
        dx = x - reference.X;
        dy = y - reference.Y;
        // The file still holds the old shape here and so serves to paint it out; after
        // WriteVectorRecords it would not.
        DrawVectorFile(buffer, platform::R2_COPYPEN, PlateColour, 0);
        for (TVectorRecord& record : r)
            if (Inside(record, rect)) {
                record.X += dx;
                record.Y += dy;
            }
        if (!WriteVectorRecords(buffer, r, false)) return;
    }
    PutActiveBufferBack();
    WaitMouseButtonsUp();
}

void MoveOnePoint(const TVectorRecord2D& pick) {
    const std::string buffer = ActiveBufferPath();
    uint8_t found = 0;
    TakeContourAt(CurrentLayerFileName(), pick, kTakeRemove, found);
    if (!found) return;
    Records r = LoadVectorRecords(buffer);
    const auto n = static_cast<int32_t>(r.size());
    TVectorRecord2D point = pick;
    int32_t i = 0;
    FindNearestInArray(r.data(), n, point, 0, i);
    if (n == 0) return;
    const bool closed = n > 2 && SamePoint2D(r.front(), r.back());
    const TVectorRecord original = r[static_cast<size_t>(i)];
    const TVectorRecord prev = i == 0 ? original : r[static_cast<size_t>(i - 1)];
    // In a closed contour of records 0 to 4, record 4 has record 1 as its next one, since record 0
    // lies at the same place.
    const TVectorRecord next = i + 1 < n ? r[static_cast<size_t>(i + 1)] : (closed && n > 1 ? r[1] : original);
    // On a side where no neighbour is used, the band's end follows the cursor, so that side has no
    // length.
    const bool prevFollows = i == 0, nextFollows = i == n - 1 && !closed;
    auto band = [&](float x, float y) {
        DrawBand(prevFollows ? TVectorRecord{0, x, y, 0} : prev, x, y, nextFollows ? TVectorRecord{0, x, y, 0} : next);
    };
    WaitMouseButtonsUp();
    ShowStatusText(GetMessageText(kMsgPickPoint, -39));
    ShowStatusHint(PointHint(original.X, original.Y));
    const TVectorRecord2D reference{0, original.X, original.Y};
    std::string typed;
    float x = CursorWorldPos.X, y = CursorWorldPos.Y;
    band(x, y);
    do {
        StepAndSnapCursorOrtho(reference, typed);
        if (CursorWorldPos.X != x || CursorWorldPos.Y != y) {
            band(x, y);
            x = CursorWorldPos.X;
            y = CursorWorldPos.Y;
            band(x, y);
        }
    } while (MouseButtons == 0);
    band(x, y);
    SetCopyMode();
    x = CursorWorldPos.X;
    y = CursorWorldPos.Y;
    TypedPoint(typed, x, y);
    TVectorRecord moved = original;
    moved.X = x;
    moved.Y = y;
    bool write = true;
    // An op-12 point goes on to the entry line for its exact values. After the right button the
    // entry starts from the old place, and cancelling it writes nothing; after another button a
    // cancelled entry still leaves the dragged place in moved.
    if (original.Op == op::Point3D) {
        const bool right = MouseButtons == kMouseRight;
        if (right) moved = original;
        if (!EditPointXYZ(moved) && right) write = false;
    }
    if (write) {
        DrawVectorFile(buffer, platform::R2_COPYPEN, PlateColour, 0);
        // Z has to be stored first: for the closing point of a closed contour MoveContourPoint
        // hands this Z on to the start record.
        r[static_cast<size_t>(i)].Z = moved.Z;
        MoveContourPoint(r, i, moved.X, moved.Y);
        if (!WriteVectorRecords(buffer, r, false)) return;
    }
    ClearStatusLine();
    PutActiveBufferBack();
    WaitMouseButtonsUp();
}

}  // namespace

void MoveContourPoint(std::vector<TVectorRecord>& r, int32_t index, float x, float y) {
    const auto n = static_cast<int32_t>(r.size());
    if (index < 0 || index >= n) return;
    // Tested before the move, as afterwards the two ends may no longer coincide.
    const bool closed = n > 2 && SamePoint2D(r.front(), r.back());
    TVectorRecord& p = r[static_cast<size_t>(index)];
    p.X = x;
    p.Y = y;
    if (index == 0) p.Op = op::ContourStart;
    // Moving the closing point takes the start along, which keeps the contour closed.
    if (index == n - 1 && closed) r.front() = AsContourStart(p, p.Z);
}

void SetContourPointDepth(std::vector<TVectorRecord>& r, int32_t index, float depth) {
    const auto n = static_cast<int32_t>(r.size());
    if (index < 0 || index >= n) return;
    GiveDepth(r, 0, n - 1, index, depth);
}

void SetDepthsInRectangle(std::vector<TVectorRecord>& r, const TWorldRect& rect, float depth) {
    int32_t start = 0;
    for (int32_t j = 0; j < static_cast<int32_t>(r.size()); ++j) {
        // The reference holds up to the GiveDepth call, which may insert a record and reallocate
        // the array.
        const TVectorRecord& p = r[static_cast<size_t>(j)];
        if (p.Op == op::ContourStart) start = j;
        if (j == 0 || !IsPoint(p.Op) || !Inside(p, rect)) continue;
        int32_t end = j;
        while (end + 1 < static_cast<int32_t>(r.size()) && r[static_cast<size_t>(end + 1)].Op != op::ContourStart) ++end;
        // Steps over what was put in. With the start at 5 and point 6 inside but away from the
        // start, a plain point goes in at 6 and the depth point moves to 7; j becomes 7 and the
        // loop goes on at 8.
        j += GiveDepth(r, start, end, j, depth);
    }
}

bool ProjectOntoLine(const TVectorRecord2D& a, const TVectorRecord2D& b, float& x, float& y) {
    // dx is taken from b to a, which makes (dy, dx) the normal of the line. For a (0, 0), b (10,
    // 0) and the point (3, 4), dx is -10, c is 100 and t is 0.4, so x stays 3 and y becomes 4 - 4
    // = 0.
    const float dx = a.X - b.X, dy = b.Y - a.Y;
    const float c = dx * dx + dy * dy;
    if (c == 0.0f) return false;
    const float t = (dx * (a.Y - y) + dy * (a.X - x)) / c;
    x += dy * t;
    y += dx * t;
    return true;
}

void MovePoints() {
    if (!ReturnActiveObjects(7)) return;
    TVectorRecord2D point;
    if (PickEditPoint(kMsgPickPoint, point)) {
        TWorldRect rect{0, point.X, point.Y, 0, point.X, point.Y};
        const bool window = DragPickRectangle(rect);
        TakeUndoSnapshot(kUndoCurrentLayer);
        if (window)
            MovePointsInRectangle(rect);
        else
            MoveOnePoint(point);
    }
    ClearActiveObjects();
    MouseButtons = kMouseLeft;
}

void AlignPoints() {
    if (!ReturnActiveObjects(7)) return;
    const std::string layer = CurrentLayerFileName();
    DrawFileDirections(layer, false);
    TVectorRecord2D picked{};
    InputPoint(ReadMessageRaw(kMsgPickPoint), picked);
    if (picked.Op == 0) return;
    // One snapshot covers the whole command, including the points clicked later in the loop.
    TakeUndoSnapshot(kUndoCurrentLayer);
    int32_t index = 0;
    FindNearestInFile(layer, picked, index, kNearestMark);
    if (picked.Op == 0) return;
    TVectorRecord2D base{};
    InputPoint(ReadMessageRaw(kMsgBasePoint), base);
    TVectorRecord2D p = base.Op != 0 ? base : picked;
    ShowStatusText(GetMessageText(kMsgDirection, -39));
    ShowStatusHint(PointHint(picked.X, picked.Y));
    // Keeps the direction defined when the cursor rests on P: for P (5, 5) the second point
    // becomes (5.01, 5.01), a line at 45 degrees.
    auto nudged = [&p](TVectorRecord2D q) {
        if (std::fabs(q.X - p.X) + std::fabs(q.Y - p.Y) < 0.01f) {
            if (std::fabs(q.X - p.X) < 0.01f) q.X += 0.01f;
            if (std::fabs(q.Y - p.Y) < 0.01f) q.Y += 0.01f;
        }
        return q;
    };
    TVectorRecord2D q = nudged(p), a, b;
    AlignmentLine(p, q, a, b);
    DrawLine(a, b);
    WaitMouseButtonsUp();
    std::string typed;
    do {
        EditStatusLineText(typed);
        // Compared after nudging because q is nudged too; a raw cursor resting on P would differ
        // from q at each pass and redraw the line.
        const TVectorRecord2D cursor = nudged(TVectorRecord2D{0, CursorWorldPos.X, CursorWorldPos.Y});
        if (cursor.X != q.X || cursor.Y != q.Y) {
            DrawLine(a, b);
            q = cursor;
            AlignmentLine(p, q, a, b);
            DrawLine(a, b);
        }
    } while (MouseButtons == 0);
    TypedPoints numbers{};
    uint8_t count = 0;
    ParseTypedPoints(typed, numbers, 0, count);
    DrawLine(a, b);
    // A single number is an angle in degrees: 90 puts q 10 above P. The 10 just has to be more
    // than zero, as AlignmentLine lengthens the line anyway.
    if (count == 1 && std::fabs(numbers[0].X) <= 360.0f) {
        const float angle = numbers[0].X * 3.14159265358979f / 180.0f;
        q = TVectorRecord2D{0, p.X + 10.0f * std::cos(angle), p.Y + 10.0f * std::sin(angle)};
    } else if (count == 2) {
        q = TVectorRecord2D{0, numbers[0].X, numbers[0].Y};
    }
    AlignmentLine(p, q, a, b);
    if (count == 2 && q.X == p.X && q.Y == p.Y) a = b;  // two equal typed points: no line
    DrawLine(a, b);
    ClearStatusLine();
    if (MouseButtons == kMouseRight) {
        DrawLine(a, b);
        SetDrawMode(platform::R2_XORPEN, kLineColour);
        DrawMarker(0, p.X, p.Y);
        SetCopyMode();
        return;
    }
    Records r = LoadVectorRecords(layer);
    ProjectLayerPoint(r, index, a, b);
    WriteVectorRecords(layer, r, false);
    for (;;) {
        WaitForViewClick();
        if (MouseButtons == kMouseRight || MouseButtons == 0) break;
        if (MouseButtons != kMouseLeft) continue;
        TVectorRecord2D click{0, CursorWorldPos.X, CursorWorldPos.Y};
        FindNearestInArray(r.data(), static_cast<int32_t>(r.size()), click, kNearestNoStartBias, index);
        if (click.Op == 0) continue;
        ProjectLayerPoint(r, index, a, b);
        WriteVectorRecords(layer, r, false);
    }
    WaitMouseButtonsUp();
    // No second DrawLine has erased the alignment line by now, so the view is redrawn.
    RedrawView("", 2);
}

void SetPointsZ() {
    if (!ReturnActiveObjects(5)) return;
    TVectorRecord2D point;
    if (PickEditPoint(kMsgPickPoint, point)) {
        TWorldRect rect{0, point.X, point.Y, 0, point.X, point.Y};
        const bool window = DragPickRectangle(rect);
        TakeUndoSnapshot(kUndoCurrentLayer);
        if (window) {
            float depth = 0.0f;
            if (AskDepth(depth)) {
                // The window case edits the whole layer without the active buffer; a cancelled
                // form leaves the file unwritten.
                Records r = LoadVectorRecords(CurrentLayerFileName());
                SetDepthsInRectangle(r, rect, depth);
                WriteVectorRecords(CurrentLayerFileName(), r, false);
            }
        } else {
            uint8_t found = 0;
            TakeContourAt(CurrentLayerFileName(), point, kTakeRemove, found);
            Records r = found ? LoadVectorRecords(ActiveBufferPath()) : Records{};
            if (!r.empty()) {
                int32_t index = 0;
                FindNearestInArray(r.data(), static_cast<int32_t>(r.size()), point, 0, index);
                float depth = r[static_cast<size_t>(index)].Z;
                if (AskDepth(depth)) SetContourPointDepth(r, index, depth);
                // Also runs after a cancelled form: the contour has been removed from the layer
                // and must go back, in that case unchanged.
                if (WriteVectorRecords(ActiveBufferPath(), r, false)) PutActiveBufferBack();
                ClearStatusLine();
                WaitMouseButtonsUp();
            }
        }
    }
    ClearActiveObjects();
    MouseButtons = kMouseLeft;
}

}  // namespace zevo
