/*
 * Replaces picked geometry of the current layer by constructed geometry, with the user dialogue
 * kept apart from functions that only compute on record vectors. InsertCornerInFrame gets a box
 * from InputBox, lets FindFrameCorner locate the contour crossing it and SharpenedContour rebuild
 * that contour, then rewrites the source file. ReplaceByShape and EditDrillHole let TakePicked
 * move contours from the layer into the active-object buffer and write new records built from that
 * buffer to the layer. Each command starts with ReturnActiveObjects and stops if it fails, before
 * the undo store or the layer is touched.
 */
#include "drawing/CornerShapes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/ActiveObjects.h"
#include "core/ArcPoints.h"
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
#include "drawing/ContourEditSupport.h"
#include "drawing/ContourPointEdits.h"
#include "platform/Dc.h"
#include "ui/ChoiceMenus.h"
#include "ui/ContourPick.h"
#include "ui/CursorTracking.h"
#include "ui/PointInput.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint16_t kMsgPickPoint = 32;
constexpr uint16_t kMsgPlaceBox = 64;
constexpr uint16_t kMsgFarCorner = 44;
constexpr uint16_t kMsgEmptyLayer = 42;
constexpr uint16_t kMsgSenseTitle = 1656;
constexpr uint16_t kMsgSenseItems[2] = {356, 357};
constexpr uint16_t kPickColour = 12;
// Limits of the half sizes in pixels. The upper one has to stay within 255, because InputBox casts
// the clamped values to uint8_t.
constexpr int kBoxMin = 5, kBoxMax = 100;
constexpr float kTwoPi = 6.28318530717959f;
constexpr char kCornerWorkFile[] = "VekAR2.TMP";

using Records = std::vector<TVectorRecord>;

// Borders count as inside. The frame must be ordered (X1 <= X2, Y1 <= Y2), otherwise no point lies
// in it.
bool InFrame(const TVectorRecord& r, const TWorldRect& f) {
    return r.X >= f.X1 && r.X <= f.X2 && r.Y >= f.Y1 && r.Y <= f.Y2;
}
bool Counts(uint8_t o) { return o == op::Point || o == op::ContourStart; }

// Drawn in XOR, so a second call with the same centre and the same half sizes erases the box.
// Every change of centre or size needs an erasing call first.
void DrawBox(int x, int y) {
    SetDrawMode(platform::R2_XORPEN, kPickColour);
    DrawFrameRect(x - CursorBoxHalfWidth, y - CursorBoxHalfHeight, x + CursorBoxHalfWidth, y + CursorBoxHalfHeight);
    SetCopyMode();
}

// The centre of the box and whether it was placed with the left button.
bool InputBox(TVectorRecord2D& centre) {
    ShowStatusText(GetMessageText(kMsgPlaceBox, -39));
    WaitMouseButtonsUp();
    ClearKeyQueue();
    std::string typed;
    bool shown = false;
    int ax = 0, ay = 0;
    do {
        // With Ctrl up the loop edits the typed text; a box still on screen from sizing is erased
        // once and the cursor returns to shape 3.
        if (IsControlUp()) {
            EditStatusLineText(typed);
            if (shown) {
                HideSoftwareCursor();
                CursorShape = 3;
                DrawBox(ax, ay);
                shown = false;
            }
        } else if (!shown) {
            // The first pass with Ctrl held fixes the box centre; later passes measure the size
            // from this anchor, not from the moving cursor.
            ax = CursorX;
            ay = CursorY;
            HideSoftwareCursor();
            CursorShape = 4;
            DrawBox(ax, ay);
            shown = true;
        } else {
            TrackCursorWithReadout();
            // The distance from the anchor gives the half size: anchor (200, 200) and cursor (230,
            // 203) give w = 30 and h = 3, which is raised to 5.
            const int w = std::clamp(std::abs(CursorX - ax), kBoxMin, kBoxMax);
            const int h = std::clamp(std::abs(CursorY - ay), kBoxMin, kBoxMax);
            if (w != CursorBoxHalfWidth || h != CursorBoxHalfHeight) {
                // Erased before the two size fields change, since DrawBox reads them; afterwards
                // the old outline could no longer be cancelled by XOR.
                DrawBox(ax, ay);
                CursorBoxHalfWidth = static_cast<uint8_t>(w);
                CursorBoxHalfHeight = static_cast<uint8_t>(h);
                DrawBox(ax, ay);
            }
        }
    } while (MouseButtons == 0);
    // A click made while Ctrl is still held leaves the loop with the box drawn, so it is erased
    // here.
    if (shown) DrawBox(ax, ay);
    centre = TVectorRecord2D{0, CursorWorldPos.X, CursorWorldPos.Y};
    TypedPoints numbers{};
    uint8_t count = 0;
    ParseTypedPoints(typed, numbers, 0, count);
    // Exactly two typed numbers override the cursor position; with another count the cursor's
    // world position stands.
    if (count == 2) centre = TVectorRecord2D{0, numbers[0].X, numbers[0].Y};
    centre.Op = MouseButtons == kMouseRight ? 0 : op::Point;
    ClearStatusLine();
    return MouseButtons == kMouseLeft;
}

// Appends the points of an elliptical arc that starts at (sx, sy). The sign of sweep carries the
// direction, and only the count records that ArcToPoints2 reports are copied from the buffer.
void AppendArcPoints(Records& out, float sx, float sy, float rx, float ry, float sweep) {
    Records arc(kArcPointCapacity + 1);
    int16_t count = 0;
    ArcToPoints2(arc.data(), count, sx, sy, 0.0f, rx, ry, 0.0f, sweep);
    out.insert(out.end(), arc.begin(), arc.begin() + count);
}

void DrawRecords(const Records& r, int rop, uint16_t colour) {
    SetDrawMode(rop, colour);
    for (const TVectorRecord& record : r) DrawVectorRecord(record);
    FlushPolygon();
    SetCopyMode();
}

// The picked contour or the contours of a dragged window in the active-object buffer; false
// when nothing (or only a lone record, which is put back) was taken. window tells which.
bool TakePicked(bool& window) {
    TVectorRecord2D point{};
    InputPoint(ReadMessageRaw(kMsgPickPoint), point);
    if (point.Op == 0 || MouseButtons != kMouseLeft) return false;
    HideSoftwareCursor();
    // Both corners start on the clicked point; DragPickRectangle widens the rectangle when a
    // window is dragged and its result selects the way of taking below.
    TWorldRect rect{0, point.X, point.Y, 0, point.X, point.Y};
    window = DragPickRectangle(rect);
    // The snapshot comes before the contours are taken, because taking removes them from the layer
    // file and undo must restore the state before that.
    TakeUndoSnapshot(kUndoCurrentLayer);
    uint8_t found = 0;
    if (window)
        TakeContoursInWindow(CurrentLayerFileName(), rect, 0, found);
    else
        TakeContourAt(CurrentLayerFileName(), point, kTakeBySegment | kTakeRemove, found);
    if (!found) return false;
    // A lone record taken is no contour to replace: it goes back to its layer.
    if (GetRecordCount(ActiveBufferPath()) > 1) return true;
    PutActiveBufferBack();
    return false;
}

}  // namespace

// Scans for the first counted point inside the frame, then settles entry and leave for its
// contour. Example: points (0,0), (8,0), (10,2), (10,10) and a frame from (7,-3) to (13,3) give
// Entry 1 and Leave 3; the lines (0,0)-(8,0) and (10,2)-(10,10) meet in the corner (10,0).
bool FindFrameCorner(const Records& r, const TWorldRect& frame, TFrameCorner& c) {
    const auto n = static_cast<int32_t>(r.size());
    int32_t start = -1;
    for (int32_t k = 0; k < n; ++k) {
        if (!Counts(r[static_cast<size_t>(k)].Op)) continue;
        if (r[static_cast<size_t>(k)].Op == op::ContourStart) start = k;
        // Points ahead of the first contour start belong to no contour and are passed over.
        if (start < 0 || !InFrame(r[static_cast<size_t>(k)], frame)) continue;
        int32_t end = start + 1;
        while (end < n && r[static_cast<size_t>(end)].Op != op::ContourStart) ++end;
        // k enters the frame; the first counted point outside after it leaves it.
        int32_t entry = k, leave = -1;
        for (int32_t j = k + 1; j < end && leave < 0; ++j)
            if (Counts(r[static_cast<size_t>(j)].Op) && !InFrame(r[static_cast<size_t>(j)], frame)) leave = j;
        // A start inside the frame means the corner lies round the start of the contour. The real
        // entry is then the first counted point back inside after the leave, so here Entry is
        // greater than Leave.
        const bool closed = entry == start;
        if (closed && leave >= 0) {
            entry = -1;
            for (int32_t j = leave + 1; j < end && entry < 0; ++j)
                if (Counts(r[static_cast<size_t>(j)].Op) && InFrame(r[static_cast<size_t>(j)], frame)) entry = j;
        }
        if (leave < 0 || entry < 0) {
            k = end - 1;  // this contour never leaves the frame (or never comes back): the next one
            continue;
        }
        c.Start = start;
        c.End = end;
        c.Entry = entry - start;
        c.Leave = leave - start;
        c.Closed = closed;
        const int32_t h = end - start;
        // At least two records must lie in the frame for an open contour and three for a closed
        // one, where start and closing point both count. With h = 9, Leave 2 and Entry 7 there are
        // 9 + 2 - 7 = 4. Entry >= 1 guarantees the record before it that the entering segment
        // needs. A contour failing here ends the search.
        if (c.Entry == c.Leave || (closed ? h + c.Leave - c.Entry <= 2 : c.Leave - c.Entry <= 1) || c.Entry < 1)
            return false;
        const TVectorRecord& e0 = r[static_cast<size_t>(entry - 1)];
        const TVectorRecord& e1 = r[static_cast<size_t>(entry)];
        const TVectorRecord& l0 = r[static_cast<size_t>(leave - 1)];
        const TVectorRecord& l1 = r[static_cast<size_t>(leave)];
        return LineIntersection(e0.X, e0.Y, e1.X, e1.Y, l0.X, l0.Y, l1.X, l1.Y, c.X, c.Y);
    }
    return false;
}

// Expects a corner filled in by a successful FindFrameCorner on the same records, since its
// indexes are used unchecked.
Records SharpenedContour(const Records& r, const TFrameCorner& c) {
    const auto first = r.begin() + c.Start;
    const int32_t h = c.End - c.Start;
    Records out;
    if (c.Closed) {
        const float z = first->Z;
        out.push_back(TVectorRecord{op::ContourStart, c.X, c.Y, z});
        // In the closed case the points to keep run from Leave up to, not including, Entry; the
        // records before and after them are the rounded corner and are dropped.
        out.insert(out.end(), first + c.Leave, first + c.Entry);
        out.push_back(TVectorRecord{op::Point, c.X, c.Y, z});
    } else {
        out.assign(first, first + c.Entry);
        out.push_back(TVectorRecord{op::Point, c.X, c.Y, 0.0f});
        out.insert(out.end(), first + c.Leave, first + h);
    }
    return out;
}

// The first and last points of the rectangle are the same corner; only the order of the points
// between them changes with ccw.
Records ShapeForBounds(uint8_t kind, float minX, float minY, float maxX, float maxY, bool ccw) {
    Records out;
    if (kind == kReplaceByRectangle) {
        out.push_back({op::ContourStart, minX, minY, 0});
        if (ccw) {
            out.push_back({op::Point, maxX, minY, 0});
            out.push_back({op::Point, maxX, maxY, 0});
            out.push_back({op::Point, minX, maxY, 0});
        } else {
            out.push_back({op::Point, minX, maxY, 0});
            out.push_back({op::Point, maxX, maxY, 0});
            out.push_back({op::Point, maxX, minY, 0});
        }
        out.push_back({op::Point, minX, minY, 0});
        return out;
    }
    const float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    float rx = (maxX - minX) / 2, ry = (maxY - minY) / 2;
    // The mean of the two half sizes: bounds of 30 by 10 give (30 + 10) / 4 = 10 as the radius,
    // where the ellipse keeps 15 and 5.
    if (kind == kReplaceByCircle) rx = ry = ((maxX - minX) + (maxY - minY)) / 4;
    out.push_back({op::ContourStart, cx + rx, cy, 0});
    AppendArcPoints(out, cx + rx, cy, rx, ry, ccw ? kTwoPi : -kTwoPi);
    return out;
}

Records DrillPointsOf(const Records& r) {
    Records out;
    bool any = false;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Closes the current group of points: the centre of its bounds goes out as two records on the
    // same place. Without a point since the last flush nothing is written, so empty input gives an
    // empty result.
    auto flush = [&] {
        if (!any) return;
        const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
        out.push_back({op::ContourStart, cx, cy, 0});
        out.push_back({op::Point, cx, cy, 0});
        any = false;
    };
    for (const TVectorRecord& p : r) {
        // A new start closes the previous contour before its own point is counted; the last
        // contour has no start behind it and is closed by the flush after the loop.
        if (p.Op == op::ContourStart) flush();
        if (p.Op != op::Point && p.Op != op::Point3D && p.Op != op::ContourStart) continue;
        const float x = p.X, y = p.Y;
        if (!any) {
            x1 = x2 = x;
            y1 = y2 = y;
            any = true;
        }
        x1 = std::min(x1, x);
        x2 = std::max(x2, x);
        y1 = std::min(y1, y);
        y2 = std::max(y2, y);
    }
    flush();
    return out;
}

// Works on the active-object buffer when that is in use and holds more than one record, otherwise
// on the layer file; source and colour follow that choice together.
void InsertCornerInFrame() {
    if (!ReturnActiveObjects(7)) return;
    const std::string buffer = ActiveBufferPath();
    const bool active = ActiveBufferInUse != 0 && GetRecordCount(buffer) > 1;
    const std::string source = active ? buffer : CurrentLayerFileName();
    const uint16_t colour = active ? kPickColour : CurrentLayerPen();
    if (!active && GetRecordCount(source) <= 0) {
        ShowErrorMessage(kMsgEmptyLayer);
        return;
    }
    CreateEmptyFile(WorkFilePath(kCornerWorkFile));
    HideSoftwareCursor();
    CursorShape = 3;
    TVectorRecord2D centre{};
    if (InputBox(centre)) {
        TakeUndoSnapshot(kUndoCurrentLayer);
        // Pixels become world units through the view scale: a half size of 20 pixels at 4 pixels
        // per unit reaches 5 units, so the same box covers less when zoomed in.
        const float hx = CursorBoxHalfWidth / ViewScaleX, hy = CursorBoxHalfHeight / ViewScaleY;
        const TWorldRect frame{0, centre.X - hx, centre.Y - hy, 0, centre.X + hx, centre.Y + hy};
        Records r = LoadVectorRecords(source);
        TFrameCorner corner;
        if (FindFrameCorner(r, frame, corner)) {
            // A corner more than three half heights from the box centre, 15 units for hy = 5,
            // comes from nearly parallel segments or a small box and is taken only after a yes.
            bool take = std::hypot(corner.X - centre.X, corner.Y - centre.Y) <= 3 * hy;
            if (!take) {
                SetDrawMode(platform::R2_XORPEN, kPickColour);
                MoveToWorld(centre.X, centre.Y);
                LineToWorld(corner.X, corner.Y);
                ShowStatusText(GetMessageText(kMsgFarCorner, -39));
                take = WaitForYesNo();
                // The same line in XOR a second time removes the hint; centre and corner must not
                // change in between.
                SetDrawMode(platform::R2_XORPEN, kPickColour);
                MoveToWorld(centre.X, centre.Y);
                LineToWorld(corner.X, corner.Y);
                SetCopyMode();
                ClearStatusLine();
            }
            if (take) {
                const Records old(r.begin() + corner.Start, r.begin() + corner.End);
                const Records sharp = SharpenedContour(r, corner);
                // The other contours keep their order and the rebuilt one goes to the end of the
                // file.
                Records out(r.begin(), r.begin() + corner.Start);
                out.insert(out.end(), r.begin() + corner.End, r.end());
                out.insert(out.end(), sharp.begin(), sharp.end());
                // The screen changes only after a successful write, the old contour being painted
                // over in the plate colour before the new one is drawn.
                if (WriteVectorRecords(source, out, false)) {
                    DrawRecords(old, platform::R2_COPYPEN, PlateColour);
                    DrawRecords(sharp, platform::R2_COPYPEN, colour);
                }
            }
        }
    }
    HideSoftwareCursor();
    CursorShape = 0;
}

// All taken contours together give one shape, from their common bounds. On a cancelled menu or a
// failed write the buffer is copied back to the layer, so ClearActiveObjects at the end loses
// nothing.
void ReplaceByShape(uint8_t kind) {
    if (!ReturnActiveObjects(7)) return;
    const std::string buffer = ActiveBufferPath();
    bool window = false;
    if (TakePicked(window)) {
        TExtentsPair2D bounds{};
        GetFileBoundsPair2D(buffer, true, bounds);
        bool ccw = true, cancelled = false;
        if (!window) {
            // A single contour hands its own direction on to the shape; a window may hold contours
            // of both directions, so there the user is asked.
            ccw = IsContourFileCounterClockwise(buffer);
        } else {
            const Records preview = ShapeForBounds(kind, bounds.Min.X, bounds.Min.Y, bounds.Max.X, bounds.Max.Y, true);
            DrawRecords(preview, platform::R2_COPYPEN, kPickColour);
            TChoiceMenu menu;
            InitChoiceMenu(menu);
            menu.X = CursorX;
            menu.Y = static_cast<int16_t>(CursorY - 32);
            menu.Title = GetMessageText(kMsgSenseTitle, -16);
            menu.Items[0] = GetMessageText(kMsgSenseItems[0], -8);
            menu.Items[1] = GetMessageText(kMsgSenseItems[1], -8);
            menu.ItemPictures[0] = "DrehPositiv";
            menu.ItemPictures[1] = "DrehNegativ";
            menu.Choice = 1;
            RunChoiceMenu(menu);
            WaitMouseButtonsUp();
            ccw = menu.Choice == 1;
            // Any choice other than 1 or 2 counts as cancelled.
            cancelled = menu.Choice != 1 && menu.Choice != 2;
            DrawRecords(preview, platform::R2_COPYPEN, PlateColour);
        }
        const Records shape = ShapeForBounds(kind, bounds.Min.X, bounds.Min.Y, bounds.Max.X, bounds.Max.Y, ccw);
        if (!cancelled && WriteVectorRecords(CurrentLayerFileName(), shape, true)) {
            DrawVectorFile(buffer, platform::R2_COPYPEN, PlateColour, 0);
            DrawRecords(shape, platform::R2_COPYPEN, CurrentLayerPen());
        } else {
            CopyVectorFile(buffer, CurrentLayerFileName(), kCopyDraw | kCopyDropHeaders, CurrentLayerPen());
        }
    }
    ClearActiveObjects();
    MouseButtons = kMouseLeft;
}

// Unlike ReplaceByShape, a window yields one drill point per contour, not one result for all of
// them.
void EditDrillHole() {
    if (!ReturnActiveObjects(7)) return;
    const std::string buffer = ActiveBufferPath();
    bool window = false;
    if (TakePicked(window)) {
        DrawVectorFile(buffer, platform::R2_COPYPEN, PlateColour, 0);
        const Records points = DrillPointsOf(LoadVectorRecords(buffer));
        if (WriteVectorRecords(CurrentLayerFileName(), points, true))
            DrawRecords(points, platform::R2_COPYPEN, CurrentLayerPen());
    }
    ClearActiveObjects();
    MouseButtons = kMouseLeft;
}

}  // namespace zevo
