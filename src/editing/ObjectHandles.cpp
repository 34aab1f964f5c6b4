/*
 * Shows grab handles around the active objects and lets the mouse move or stretch them. A frame in
 * world coordinates is turned into a 3 x 3 grid of small screen boxes plus the frame itself; a
 * click is tested against these, and a drag shows only a dotted outline until the button is
 * released. Then the records are transformed once, and frame and handles are computed afresh from
 * the result. Handles and outlines are drawn in XOR, so each drawing must be matched by a second
 * one at the same coordinates, before the frame or the view changes.
 */
#include "editing/ObjectHandles.h"

#include <cmath>
#include <string>

#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "drawing/GuideLines.h"
#include "editing/RecordTransforms.h"
#include "editing/TransformPanel.h"
#include "platform/Dc.h"
#include "ui/CursorTracking.h"
#include "ui/Markers.h"
#include "ui/Panels.h"
#include "ui/PointSnapping.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

// The set used by the entries without parameters; RunTransformPanelLoop works on a set of its own.
TObjectHandles ObjectHandles{};
TWorldRect HandlesFrame{};

namespace {

// Stretching divides by the frame's width and height, so a frame thinner than this either way can
// only be moved.
constexpr float kThinFrame = 0.0001f;
constexpr uint16_t kDottedPattern = 0x3333;

int16_t Short(int v) { return static_cast<int16_t>(v); }

// The frame's flag stands for the whole set, since the handles are computed and hidden together
// with it.
bool Shown(const TObjectHandles& handles) { return handles[kHandleFrame].Visible != 0; }

void HideAll(TObjectHandles& handles) {
    // Only the flags change; pixels already drawn have to be taken away separately.
    for (TScreenRect& r : handles) r.Visible = 0;
}

// The eight outer handles filled in the drawing mode in force.
void FillOuterHandles(const TObjectHandles& handles) {
    // Index 4, the centre, is left out of the drawing but still reacts to clicks as a place to
    // move from.
    for (int i = 0; i < 9; ++i)
        if (i != 4 && handles[i].Visible) FillRectByLines(handles[i].X1, handles[i].Y1, handles[i].X2, handles[i].Y2);
}

// The dotted XOR outline of a world rectangle (corners in any order).
void XorDottedFrame(float x1, float y1, float x2, float y2) {
    // A stretch past the fixed edge gives corners in reverse order, so they are sorted before the
    // conversion to the screen.
    const TWorldRect rect{op::ExtentsMin, std::fmin(x1, x2), std::fmin(y1, y2), op::ExtentsMax, std::fmax(x1, x2),
                          std::fmax(y1, y2)};
    const TScreenRect s = FrameToScreenRect(rect);
    HideSoftwareCursor();
    // XOR stays in force on return; only the line style is set back to solid below.
    SetDrawMode(platform::R2_XORPEN, XorColour);
    SetLineStyle(0, kDottedPattern, 1);
    const platform::Point points[5] = {{s.X1, s.Y1}, {s.X2, s.Y1}, {s.X2, s.Y2}, {s.X1, s.Y2}, {s.X1, s.Y1}};
    DrawPolyline(5, points);
    SetLineStyle(0, 0xFFFF, 1);
}

void XorDottedFrame(const TWorldRect& r) { XorDottedFrame(r.X1, r.Y1, r.X2, r.Y2); }

// Draws the handles again (XOR) so that they disappear; the elements stay as they are.
void EraseHandles(const TObjectHandles& handles) {
    // With the handles switched off nothing was drawn, and an XOR pass would make them appear.
    if (!ShowObjectHandles) return;
    HideSoftwareCursor();
    SetDrawMode(platform::R2_XORPEN, XorColour);
    FillOuterHandles(handles);
    SetCopyMode();
}

// ---- Stretching -------------------------------------------------------------------------------

// Which axes a handle (1 ... 9) changes and which edges stay.
struct TStretch {
    bool changesX = false, changesY = false;
    bool fixedXmin = false, fixedYmin = false;  // else Xmax, Ymax stay
};

// Handles count from 1 at the top left, row by row. Handle 3, top right, changes both axes and
// keeps the left and bottom edges; handle 4, middle left, changes X only and keeps the right edge.
TStretch StretchOf(int handle) {
    const int column = (handle - 1) % 3, row = (handle - 1) / 3;
    TStretch s;
    s.changesX = column != 1;
    s.changesY = row != 1;
    s.fixedXmin = column == 2;  // right column: the left edge stays
    s.fixedYmin = row == 0;     // top row: the bottom edge stays
    return s;
}

// The stretched frame's corners: the fixed edge plus the extent times the factor.
void StretchedFrame(const TWorldRect& f, const TStretch& s, double fx, double fy, float& x1, float& y1, float& x2,
                    float& y2) {
    const double w = double{f.X2} - f.X1, h = double{f.Y2} - f.Y1;
    x1 = f.X1;
    x2 = f.X2;
    y1 = f.Y1;
    y2 = f.Y2;
    // For X from 10 to 30 and a factor of 1.5, a fixed left edge gives x2 = 40 and a fixed right
    // edge gives x1 = 0. A negative factor carries the moving edge across the fixed one.
    if (s.changesX) {
        if (s.fixedXmin)
            x2 = static_cast<float>(f.X1 + w * fx);
        else
            x1 = static_cast<float>(f.X2 - w * fx);
    }
    if (s.changesY) {
        if (s.fixedYmin)
            y2 = static_cast<float>(f.Y1 + h * fy);
        else
            y1 = static_cast<float>(f.Y2 - h * fy);
    }
}

void DragStretchHandle(TObjectHandles& handles, TWorldRect& frame, int handle) {
    const TStretch s = StretchOf(handle);
    // Factors refer to the frame at the start of the drag, so the passes of the loop do not add up
    // rounding errors.
    const TWorldRect f = frame;
    const double w = double{f.X2} - f.X1, h = double{f.Y2} - f.Y1;
    EraseHandles(handles);
    double fx = 1.0, fy = 1.0;
    float ox1 = 0, oy1 = 0, ox2 = 0, oy2 = 0;
    StretchedFrame(f, s, fx, fy, ox1, oy1, ox2, oy2);
    XorDottedFrame(ox1, oy1, ox2, oy2);
    ClearKeyQueue();
    int16_t lastX = CursorX, lastY = CursorY;
    while (MouseButtons == kMouseLeft) {
        TrackCursorWithReadoutOrWait();
        TVectorRecord2D p{op::Point, CursorWorldPos.X, CursorWorldPos.Y};
        SnapPointToGuideLines(p);
        int16_t sx = CursorX, sy = CursorY;
        // On a guide line the snapped point's screen position replaces the cursor's, so moving the
        // mouse while the point stays on the same guide causes no redraw.
        if (p.X != CursorWorldPos.X || p.Y != CursorWorldPos.Y) {
            int16_t px = 0, py = 0;
            WorldToScreen(p.X, p.Y, px, py);
            if (s.changesX) sx = px;
            if (s.changesY) sy = py;
        }
        // Movement along an axis the handle does not change is ignored.
        if (!((s.changesX && sx != lastX) || (s.changesY && sy != lastY))) continue;
        lastX = sx;
        lastY = sy;
        const double wx = p.X, wy = p.Y;
        // With the left edge fixed at 10 and a width of 20, a pointer at X 25 gives 0.75 and one
        // at X 0 gives -0.5, which mirrors the objects about that edge.
        if (s.changesX) fx = s.fixedXmin ? (wx - f.X1) / w : (f.X2 - wx) / w;
        if (s.changesY) fy = s.fixedYmin ? (wy - f.Y1) / h : (f.Y2 - wy) / h;
        if (s.changesX && s.changesY) {
            // A corner scales uniformly: the factor of the smaller magnitude, sign included.
            const double k = std::fabs(fx) <= std::fabs(fy) ? fx : fy;
            // Factors 1.5 and -0.5 both become -0.5, so a corner drag keeps the proportions.
            fx = fy = k;
        }
        // The old outline has to be erased before StretchedFrame overwrites the corners it was
        // drawn with.
        XorDottedFrame(ox1, oy1, ox2, oy2);
        StretchedFrame(f, s, fx, fy, ox1, oy1, ox2, oy2);
        XorDottedFrame(ox1, oy1, ox2, oy2);
    }
    TakeUndoSnapshot(kUndoActiveObjects);
    XorDottedFrame(ox1, oy1, ox2, oy2);
    // The exact comparison works because both factors start at 1.0 and change only when the
    // pointer moves; a plain click transforms nothing.
    if (fx != 1.0 || fy != 1.0) {
        // The edge that stays is the fixed point of the scaling. On an axis that does not change
        // the factor is 1, so the choice there has no effect.
        const double fixedX = s.fixedXmin ? f.X1 : f.X2, fixedY = s.fixedYmin ? f.Y1 : f.Y2;
        TransformActiveObjects(ScaleMapAbout(fixedX, fixedY, s.changesX ? fx : 1.0, s.changesY ? fy : 1.0), true);
    }
    frame = ActiveObjectsFrame();
    ComputeObjectHandles(handles, frame);
}

// ---- Moving -------------------------------------------------------------------------------------

void DragMoveFrame(TObjectHandles& handles, TWorldRect& frame, bool takeUndo) {
    // Every pass measures from this point and from the old frame, so an earlier snap does not
    // carry over into the next position.
    const float startX = CursorWorldPos.X, startY = CursorWorldPos.Y;
    const TWorldRect old = frame;
    TWorldRect moved = old;
    EraseHandles(handles);
    XorDottedFrame(moved);
    int16_t lastX = CursorX, lastY = CursorY;
    while (MouseButtons == kMouseLeft) {
        TrackCursorWithReadoutOrWait();
        if (CursorX == lastX && CursorY == lastY) continue;
        lastX = CursorX;
        lastY = CursorY;
        XorDottedFrame(moved);
        float dx = CursorWorldPos.X - startX, dy = CursorWorldPos.Y - startY;
        // Decided anew at each movement: with Control held, (8, 3) becomes (8, 0), and further on
        // (8, 9) becomes (0, 9).
        if (!IsControlUp()) {
            // Along the dominant axis only; equal magnitudes keep dy.
            if (std::fabs(dx) <= std::fabs(dy))
                dx = 0.0f;
            else
                dy = 0.0f;
        }
        moved = TWorldRect{old.Op1, old.X1 + dx, old.Y1 + dy, old.Op2, old.X2 + dx, old.Y2 + dy};
        SnapRectangleToGuideLines(moved);
        XorDottedFrame(moved);
    }
    if (takeUndo) TakeUndoSnapshot(kUndoActiveObjects);
    XorDottedFrame(moved);
    SetCopyMode();
    // The distance is read from the outline and not from the pointer, so the axis lock and the
    // snap to guide lines are included.
    MoveActiveObjects(true, moved.X1 - old.X1, moved.Y1 - old.Y1);
    frame = ActiveObjectsFrame();
    ComputeObjectHandles(handles, frame);
}

}  // namespace

// ---- Layout ---------------------------------------------------------------------------------------

TScreenRect FrameToScreenRect(const TWorldRect& frame) {
    // Screen Y runs downwards, so the lower world edge Y1 supplies the screen's Y2 and the upper
    // edge Y2 supplies Y1.
    int16_t sx = 0, sy = 0;
    TScreenRect r{1, 0, 0, 0, 0};
    auto insideX = [](float x) { return x >= ViewMinX && x <= ViewMaxX; };
    auto insideY = [](float y) { return y >= ViewMinY && y <= ViewMaxY; };
    if (insideX(frame.X1)) {
        // Only sx is used; ViewMinY is just a valid partner for the conversion.
        WorldToScreen(frame.X1, ViewMinY, sx, sy);
        r.X1 = sx;
    } else {
        // An edge beyond the view is put one pixel outside the graphic area, so its line does not
        // appear as if the frame ended there.
        r.X1 = frame.X1 < ViewMinX ? Short(GraphicArea.X1 - 1) : Short(GraphicArea.X2 + 1);
    }
    if (insideX(frame.X2)) {
        WorldToScreen(frame.X2, ViewMinY, sx, sy);
        r.X2 = sx;
    } else {
        r.X2 = frame.X2 < ViewMinX ? GraphicArea.X1 : GraphicArea.X2;
    }
    if (insideY(frame.Y1)) {
        WorldToScreen(ViewMinX, frame.Y1, sx, sy);
        r.Y2 = sy;
    } else {
        r.Y2 = frame.Y1 < ViewMinY ? Short(GraphicArea.Y2 + 1) : Short(GraphicArea.Y1 - 1);
    }
    if (insideY(frame.Y2)) {
        WorldToScreen(ViewMinX, frame.Y2, sx, sy);
        r.Y1 = sy;
    } else {
        r.Y1 = frame.Y2 < ViewMinY ? GraphicArea.Y2 : GraphicArea.Y1;
    }
    return r;
}

void ComputeObjectHandles(TObjectHandles& handles, const TWorldRect& frame) {
    const float xs[3] = {frame.X1, (frame.X1 + frame.X2) / 2.0f, frame.X2};
    // From top to bottom, so that row 0 of the grid is the upper edge.
    const float ys[3] = {frame.Y2, (frame.Y1 + frame.Y2) / 2.0f, frame.Y1};
    // Left column and top row outside the frame, the middle ones centred, the right column
    // and bottom row outside on their side.
    const int lows[3] = {-7, -3, 1};
    for (int i = 0; i < 9; ++i) {
        const int column = i % 3, row = i / 3;
        const float x = xs[column], y = ys[row];
        // A handle whose point is not strictly inside the view keeps this position, so its box
        // ends at negative coordinates where the pointer should not hit it.
        int16_t sx = -10, sy = -10;
        if (x > ViewMinX && x < ViewMaxX && y > ViewMinY && y < ViewMaxY) WorldToScreen(x, y, sx, sy);
        // Every box spans 7 pixels each way. The top right handle, column 2 and row 0, covers sx +
        // 1 ... sx + 7 and sy - 7 ... sy - 1, just outside the corner.
        handles[i] = TScreenRect{1, Short(sx + lows[column]), Short(sy + lows[row]), Short(sx + lows[column] + 6),
                                 Short(sy + lows[row] + 6)};
    }
    handles[kHandleFrame] = FrameToScreenRect(frame);
    // The boxes above are filled in even when the display is off, so clicks can still be matched
    // to them.
    if (ShowObjectHandles) {
        HideSoftwareCursor();
        SetDrawMode(platform::R2_XORPEN, XorColour);
        FillOuterHandles(handles);
        SetCopyMode();
    }
}

// ---- The command wait's handles ----------------------------------------------------------------

void OpenTransformPanel(TObjectHandles& handles, TWorldRect& frame) {
    if (!ActiveObjectsPresent()) {
        HideAll(handles);
        return;
    }
    // Handles still shown are taken away first, so that XOR never leaves a stray pair.
    if (Shown(handles)) CloseTransformPanel(handles, frame);
    frame = ActiveObjectsFrame();
    ComputeObjectHandles(handles, frame);
    HandlesPending = 0;
}

void CloseTransformPanel(TObjectHandles& handles, const TWorldRect& frame) {
    if (!Shown(handles)) return;
    // Computing the handles also draws them, and this second XOR pass erases them. It needs the
    // frame they were first drawn with.
    ComputeObjectHandles(handles, frame);
    HideAll(handles);
}

void OpenTransformPanel() { OpenTransformPanel(ObjectHandles, HandlesFrame); }

void CloseTransformPanel() { CloseTransformPanel(ObjectHandles, HandlesFrame); }

// Sets no drawing mode itself, so the caller's mode decides how the handles are filled. Afterwards
// they count as hidden, and a second call does nothing.
void RedrawTransformPanel() {
    if (!Shown(ObjectHandles)) return;
    // Only handles that were drawn are drawn again.
    if (ShowObjectHandles) FillOuterHandles(ObjectHandles);
    HideAll(ObjectHandles);
}

// True means that the click belonged to the handles and is used up, even when no drag followed.
bool HandleTransformPanelClick(TObjectHandles& handles, TWorldRect& frame, bool takeUndo) {
    if (MouseButtons != kMouseLeft || !IsShiftUp() || !Shown(handles)) return false;
    int hit = -1;
    // The first hit wins. The frame comes after the nine boxes in the array, so it takes only
    // clicks that none of them claims.
    for (int i = 0; i < kObjectHandleCount && hit < 0; ++i)
        if (IsCursorInRect(handles[i])) hit = i;
    if (hit < 0) return false;
    // With the display off, a click on the frame is still used up but changes nothing.
    if (!ShowObjectHandles) return true;
    const bool thin = std::fabs(frame.X2 - frame.X1) < kThinFrame || std::fabs(frame.Y2 - frame.Y1) < kThinFrame;
    // The array index starts at 0 and StretchOf counts from 1, hence the hit + 1 for a stretch.
    if (thin || hit == 4 || hit == kHandleFrame)
        DragMoveFrame(handles, frame, takeUndo);
    else
        DragStretchHandle(handles, frame, hit + 1);
    return true;
}

bool HandleTransformPanelClick() { return HandleTransformPanelClick(ObjectHandles, HandlesFrame, true); }

void RunTransformPanelLoop() {
    TObjectHandles handles{};
    TWorldRect frame{};
    OpenTransformPanel(handles, frame);
    for (;;) {
        TrackCursorWithReadoutOrWait();
        if (MouseButtons == kMouseRight) break;
        // Tab or space. The handles are erased with the old frame before ApplyTransformPanel can
        // change the objects, and opening them again fetches the new frame.
        if (!LastKeyExtended && (LastKeyCode == 9 || LastKeyCode == 32)) {
            CloseTransformPanel(handles, frame);
            ApplyTransformPanel(frame, false);
            OpenTransformPanel(handles, frame);
        }
        HandleTransformPanelClick(handles, frame, false);
    }
    CloseTransformPanel(handles, frame);
}

void ResetObjectHandles() {
    // Resets the state without drawing, so handles still on the screen are not erased by this.
    for (TScreenRect& r : ObjectHandles) r = TScreenRect{};
    HandlesFrame = TWorldRect{};
}

}  // namespace zevo
