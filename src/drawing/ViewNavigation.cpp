/*
 * Gives the user two ways to choose a new view: placing a frame on a small picture of the whole
 * plate, or dragging the plate's outline. Both run their own event loop on the shared cursor,
 * button and key globals, and both erase a moving shape by drawing it a second time in XOR. The
 * overview borrows the global view settings for its small picture and puts them back before the
 * accepted frame is shown. Either way the result is a world rectangle handed to ShowWorldRect.
 */
#include "drawing/ViewNavigation.h"

#include <algorithm>
#include <cmath>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/LayerVisibility.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/BitmapFiles.h"
#include "platform/Dc.h"
#include "platform/Window.h"
#include "text/SignTextDrawing.h"
#include "ui/BitmapButtons.h"
#include "ui/CursorTracking.h"
#include "ui/Markers.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"

namespace zevo {

int16_t LastPointerRequestX = -1, LastPointerRequestY = -1;

void ResetViewNavigation() { LastPointerRequestX = LastPointerRequestY = -1; }

namespace {

constexpr uint16_t kOverviewFace = 260;
constexpr uint16_t kOverviewText = 274;
constexpr uint16_t kOldViewColour = 12;
constexpr uint16_t kFrameColour = 13;
constexpr uint16_t kPanXorColour = 12;

// Keys of the overview (LastKeyCode).
constexpr uint8_t kKeyTab = 9, kKeySpace = 32, kKeyRight = 77, kKeyDown = 80, kKeyPgDn = 81;
constexpr uint8_t kKeyUp = 72, kKeyPgUp = 73, kKeyLeft = 75;
constexpr uint8_t kKeyNone = 255;

// One tracking step; waits for the next event when the step brought nothing new, so that
// the loop does not spin (and scripted input is handed over).
void TrackStepOrWait() {
    const int16_t x = CursorX, y = CursorY;
    const uint8_t buttons = MouseButtons;
    TrackCursor();
    // RunOverviewLoop sets LastKeyCode to kKeyNone (255) before it calls this, so 255 here means
    // that the step brought no key. A changed position or button, or a key still queued, returns
    // at once so that the caller can deal with it.
    if (LastKeyCode == 255 && CursorX == x && CursorY == y && MouseButtons == buttons && KeyQueueCount == 0)
        WaitForMessage();
}

bool IsForwardKey(uint8_t k) { return k == kKeyTab || k == kKeySpace || k == kKeyRight || k == kKeyDown || k == kKeyPgDn; }
bool IsBackKey(uint8_t k) { return k == kKeyUp || k == kKeyPgUp || k == kKeyLeft; }

TWorldRect WorldRect(double x1, double y1, double x2, double y2) {
    TWorldRect r{};
    r.Op1 = 10;
    r.Op2 = 10;
    r.X1 = static_cast<float>(x1);
    r.Y1 = static_cast<float>(y1);
    r.X2 = static_cast<float>(x2);
    r.Y2 = static_cast<float>(y2);
    return r;
}

// The frame is kept as centre and half sizes in double and rounded to float here. An unchanged
// frame therefore gives the same corners twice, which the XOR erase relies on. Centre 50 with half
// width 10 gives X from 40 to 60.
TWorldRect FrameRect(const TOverviewFrame& f) { return WorldRect(f.cx - f.hw, f.cy - f.hh, f.cx + f.hw, f.cy + f.hh); }

// Asks the platform to put the pointer at the client position and keeps the request.
void MovePointerTo(int x, int y) {
    LastPointerRequestX = static_cast<int16_t>(x);
    LastPointerRequestY = static_cast<int16_t>(y);
    platform::SetCursorPosition(x, y);
}

// Draws a vector file small: ops 10, 12 and 18 as lines, op 11 a move.
void DrawFileLines(const std::string& name, uint16_t colour) {
    DrawVectorFile(name, platform::R2_COPYPEN, colour, 0);
}

// The overview's content in the temporary view.
void DrawOverviewContent() {
    for (int layer = 0; layer <= MaxLayer; ++layer) {
        // The current layer is held back and drawn after the other layers and the sign texts, so
        // that it lies on top of them.
        if (layer == CurrentLayer || !IsLayerVisible(layer)) continue;
        DrawFileLines(LayerFileName(layer), GetPenColour(static_cast<int16_t>(layer)));
        // Escape cuts short the drawing, leaving out the sign texts, the current layer and the
        // active objects too. The overview itself goes on with what has been drawn so far.
        if (EscapePressed()) return;
    }
    DrawSignTexts();
    if (IsLayerVisible(CurrentLayer)) DrawFileLines(LayerFileName(CurrentLayer), GetPenColour(CurrentLayer));
    if (ActiveBufferInUse) DrawFileLines(WorkFilePath(kActiveObjectsFile), kOldViewColour);
}

// The overview loop; true when a frame was accepted into f.
bool RunOverviewLoop(const TScreenRect& area, const TScreenRect& cancel, TWorldRect& f) {
    PumpMessages();
    // The negated comparison also turns away a size that is not a number. Returning here is
    // harmless to the view because nothing has been saved or changed yet.
    if (!(PlateRect.X2 - PlateRect.X1 > 0) || !(PlateRect.Y2 - PlateRect.Y1 > 0)) return false;
    SetFillStyle(1, kOverviewFace);
    SetDrawMode(platform::R2_COPYPEN, kOverviewFace);
    DrawRectangle(area.X1, area.Y1, area.X2, area.Y2);
    DrawSunkenEdge(area.X1, area.Y1, area.X2, area.Y2);

    TViewState saved{};
    // From here to RestoreViewState the globals describe the small picture. An early return in
    // between would leave the main view with the overview's area, colour and precision.
    SaveViewState(saved);
    const uint16_t savedPlate = PlateColour;
    const int16_t savedArc = ArcPrecision;
    const uint8_t savedCurve = CurveResolution;

    SetClipWindow(area.X1 + 1, area.Y1 + 1, area.X2 - 1, area.Y2 - 1);
    // One pixel on each side is left for the sunken edge, matching the clip window. An area from
    // 100 to 300 gives w = 198 and a GraphicArea from 101 to 299.
    const int16_t w = static_cast<int16_t>(area.X2 - area.X1 - 2), h = static_cast<int16_t>(area.Y2 - area.Y1 - 2);
    GraphicArea = TScreenRect{1, static_cast<int16_t>(area.X1 + 1), static_cast<int16_t>(area.Y1 + 1),
                              static_cast<int16_t>(area.X1 + 1 + w), static_cast<int16_t>(area.Y1 + 1 + h)};
    PlateColour = kOverviewFace;
    ArcPrecision = 3;
    CurveResolution = 3;
    SetViewWindow(PlateRect);
    ViewRequestRect = f;
    DrawPlate(true);
    DrawOverviewContent();

    // Drawn once and not taken off, so it goes on marking the starting frame while the second
    // rectangle moves.
    XorWorldRect(f, kOldViewColour);
    TOverviewFrame fr{(static_cast<double>(f.X1) + f.X2) / 2, (static_cast<double>(f.Y1) + f.Y2) / 2,
                      (static_cast<double>(f.X2) - f.X1) / 2, (static_cast<double>(f.Y2) - f.Y1) / 2};
    XorWorldRect(FrameRect(fr), kFrameColour);
    // The loop below ends on a pressed button, so the click that opened the overview has to be
    // released first.
    WaitMouseButtonsUp();

    bool cancelled = false;
    uint8_t buttons = 0;
    // The frame follows the pointer only when the pointer moved: where the platform cannot
    // put the pointer on the frame after a key step, a resting pointer would undo the step.
    int16_t seenX = CursorX, seenY = CursorY;
    do {
        LastKeyCode = kKeyNone;
        TrackStepOrWait();
        buttons = MouseButtons;
        const uint8_t key = LastKeyCode;
        if (IsForwardKey(key) || IsBackKey(key) || key == '+' || key == '-') {
            // The frame is erased with its old values before the step changes them; the other
            // order would leave the old outline on the picture.
            XorWorldRect(FrameRect(fr), kFrameColour);
            StepOverviewFrame(fr, PlateRect, key);
            XorWorldRect(FrameRect(fr), kFrameColour);
            int16_t sx = 0, sy = 0;
            WorldToScreen(static_cast<float>(fr.cx), static_cast<float>(fr.cy), sx, sy);
            // The pointer is sent to the new centre so that the next mouse movement carries on
            // from the stepped frame.
            MovePointerTo(sx, sy);
        } else if (buttons == kMouseLeft && IsCursorInRect(cancel)) {
            cancelled = true;
        } else if ((CursorX != seenX || CursorY != seenY) && CursorX >= GraphicArea.X1 && CursorX <= GraphicArea.X2 &&
                   CursorY >= GraphicArea.Y1 && CursorY <= GraphicArea.Y2) {
            // Inverse of the view transform. Screen Y grows downwards and world Y upwards, so Y is
            // measured from the lower edge: with Y2 = 400, CursorY = 300, a scale of 2 and
            // ViewMinY = 10, cy is 100 / 2 + 10 = 60.
            const double cx = (CursorX - GraphicArea.X1) / static_cast<double>(ViewScaleX) + ViewMinX;
            const double cy = (GraphicArea.Y2 - CursorY) / static_cast<double>(ViewScaleY) + ViewMinY;
            CursorWorldPos.X = static_cast<float>(cx);
            CursorWorldPos.Y = static_cast<float>(cy);
            if (cx != fr.cx || cy != fr.cy) {
                XorWorldRect(FrameRect(fr), kFrameColour);
                fr.cx = cx;
                fr.cy = cy;
                XorWorldRect(FrameRect(fr), kFrameColour);
            }
        }
        seenX = CursorX;
        seenY = CursorY;
    } while (!cancelled && buttons == 0);

    // A button other than the left one also ends the loop, but leaves f as the caller passed it.
    const bool accepted = !cancelled && buttons == kMouseLeft;
    if (accepted) f = FrameRect(fr);
    RestoreViewState(saved);
    PlateColour = savedPlate;
    ArcPrecision = savedArc;
    CurveResolution = savedCurve;
    ResetClipWindow();
    return accepted;
}

// Draws the outline and both diagonals in one XOR pass. A second call with the same rectangle
// removes it, so calls have to come in pairs.
void DrawPanRect(const TWorldRect& r) {
    SetDrawMode(platform::R2_XORPEN, kPanXorColour);
    MoveToWorld(r.X1, r.Y1);
    LineToWorld(r.X2, r.Y1);
    LineToWorld(r.X2, r.Y2);
    LineToWorld(r.X1, r.Y2);
    LineToWorld(r.X1, r.Y1);
    LineToWorld(r.X2, r.Y2);
    MoveToWorld(r.X1, r.Y2);
    LineToWorld(r.X2, r.Y1);
}

// Points on the edge count as inside. The corners must be ordered, X1 below X2 and Y1 below Y2.
bool Inside(const TWorldRect& r, float x, float y) { return x >= r.X1 && x <= r.X2 && y >= r.Y1 && y <= r.Y2; }

}  // namespace

void StepOverviewFrame(TOverviewFrame& f, const TWorldRect& plate, uint8_t key) {
    const double pw = (static_cast<double>(plate.X2) - plate.X1) / 2, ph = (static_cast<double>(plate.Y2) - plate.Y1) / 2;
    if (IsForwardKey(key)) {
        f.cx += 2 * f.hw;
        // A new row starts when the frame's left edge is past the plate's right edge or short of
        // it by at most a tenth of the half width, so no step is spent on a thin strip. With a
        // plate from 0 to 100 and hw = 20, cx goes 20, 60, 100, and the next step wraps to 20, one
        // row lower.
        if (f.cx - f.hw + 0.1 * f.hw >= plate.X2) {
            f.cx = plate.X1 + f.hw;
            f.cy -= 2 * f.hh;
            // Below the last row the frame goes back to the top one, so forward steps run round
            // the plate without end.
            if (f.cy + f.hh - 0.1 * f.hh <= plate.Y1) f.cy = plate.Y2 - f.hh;
        }
    } else if (IsBackKey(key)) {
        f.cx -= 2 * f.hw;
        if (f.cx + f.hw - 0.1 * f.hw <= plate.X1) {
            // Going back, a row is entered flush with the right edge. On the plate from 0 to 100
            // with hw = 20 that is cx = 80, which need not be a position the forward steps used.
            f.cx = plate.X2 - f.hw;
            f.cy += 2 * f.hh;
            if (f.cy - f.hh + 0.1 * f.hh >= plate.Y2) f.cy = plate.Y1 + f.hh;
        }
    } else if (key == '+') {
        // Width and height are limited separately, so the frame's proportions change once one of
        // them reaches its limit. '+' and '-' do not cancel out: 10 becomes 11 and then 9.9.
        f.hw = std::min(f.hw * 1.1, 2 * pw);
        f.hh = std::min(f.hh * 1.1, 2 * ph);
    } else if (key == '-') {
        // The lower limit keeps the half sizes above zero, without which the key steps would no
        // longer move the frame.
        f.hw = std::max(f.hw * 0.9, 0.05 * pw);
        f.hh = std::max(f.hh * 0.9, 0.05 * ph);
    }
}

TWorldRect OverviewStartFrame(const TWorldRect& request, const TWorldRect& plate) {
    const double pw = static_cast<double>(plate.X2) - plate.X1, ph = static_cast<double>(plate.Y2) - plate.Y1;
    // Too much in one direction is enough. On a plate of 500 by 250 a request 420 wide exceeds
    // 400, and the frame starts at X 0 to 200 and Y 150 to 250.
    if (static_cast<double>(request.X2) - request.X1 > 0.8 * pw || static_cast<double>(request.Y2) - request.Y1 > 0.8 * ph)
        return WorldRect(plate.X1, plate.Y2 - ph / 2.5, plate.X1 + pw / 2.5, plate.Y2);
    return request;
}

void ShowOverviewWindow() {
    const int w = static_cast<int>(std::nearbyint((GraphicArea.X2 - GraphicArea.X1) / 4.0));
    const int h = static_cast<int>(std::nearbyint((GraphicArea.Y2 - GraphicArea.Y1) / 4.0));
    // Tested before the panel opens, so with a very small graphics area the command does nothing.
    if (w <= 10 || h <= 10) return;
    HideSoftwareCursor();
    CursorShape = 4;
    TPopupPanel panel;
    panel.X1 = static_cast<int16_t>((GraphicArea.X1 + GraphicArea.X2) / 2 - w / 2 - 4);
    // Leaves 4 pixels on the left, right and bottom and 28 at the top for the title and the cancel
    // button. The picture area computed further down is thus w by h again.
    panel.X2 = static_cast<int16_t>(panel.X1 + w + 8);
    panel.Y1 = static_cast<int16_t>((GraphicArea.Y1 + GraphicArea.Y2) / 2 - h / 2);
    panel.Y2 = static_cast<int16_t>(panel.Y1 + h + 32);
    int rows = h / 16 + 3;
    if (rows % 16 != 0) ++rows;
    panel.Rows = static_cast<int16_t>(rows);
    OpenPanel(panel);
    DrawPanelBox(panel.X1, panel.Y1, panel.X2, panel.Y2, GetMessageText(kMsgOverviewTitle, -20));
    TScreenRect cancel{1, static_cast<int16_t>(panel.X2 - 26), static_cast<int16_t>(panel.Y1 + 4),
                       static_cast<int16_t>(panel.X2 - 3), static_cast<int16_t>(panel.Y1 + 26)};
    DrawButton("", cancel, kOverviewFace, kOverviewText, false);
    DrawBitmapResource(cancel.X1 + 3, cancel.Y1 + 3, 16, 16, "Abbruch", platform::SRCCOPY);

    // Read before RunOverviewLoop, which overwrites ViewRequestRect with the start frame.
    TWorldRect f = OverviewStartFrame(ViewRequestRect, PlateRect);
    const TScreenRect area{1, static_cast<int16_t>(panel.X1 + 4), static_cast<int16_t>(panel.Y1 + 28),
                           static_cast<int16_t>(panel.X2 - 4), static_cast<int16_t>(panel.Y2 - 4)};
    const bool accepted = RunOverviewLoop(area, cancel, f);
    // The panel is closed before the new view is shown, because the view also covers the place
    // where the panel stood.
    ClosePanel(panel);
    if (accepted) ShowWorldRect(f, 2);
    // The click that ended the overview may still be held down and must not count as input for the
    // next command.
    WaitMouseButtonsUp();
}

void PanViewWithMouse(uint8_t fromButton) {
    if (fromButton == 0) WaitMouseButtonsUp();
    for (;;) {
        TrackCursorWithReadoutOrWait();
        if (MouseButtons != 0 && IsCursorInRect(GraphicArea)) break;
    }
    const TWorldRect plate = PlateRect;
    const float sx = CursorWorldPos.X, sy = CursorWorldPos.Y;
    float cx = sx, cy = sy;
    // Shifts the untouched plate copy by the whole distance from the grip point, so rounding does
    // not add up over many small moves. It reads cx and cy by reference, so the outline has to be
    // erased before they change.
    auto moved = [&] {
        return WorldRect(plate.X1 + (cx - sx), plate.Y1 + (cy - sy), plate.X2 + (cx - sx), plate.Y2 + (cy - sy));
    };
    bool dragging = false;
    // A press beside the plate can still become a drag by sliding onto it. Releasing first, or
    // pressing the right button, ends the command with the view unchanged.
    while (MouseButtons != 0) {
        if (MouseButtons == kMouseRight) {
            WaitMouseButtonsUp();
            return;
        }
        if (MouseButtons == kMouseLeft && Inside(plate, CursorWorldPos.X, CursorWorldPos.Y)) {
            dragging = true;
            break;
        }
        TrackStepOrWait();
    }
    if (!dragging) return;
    DrawPanRect(moved());
    while (MouseButtons != 0) {
        TrackStepOrWait();
        // The outline follows while the pointer is on it in its present position. If the pointer
        // jumps off it, the outline waits until the pointer is back.
        if (Inside(moved(), CursorWorldPos.X, CursorWorldPos.Y) &&
            (CursorWorldPos.X != cx || CursorWorldPos.Y != cy)) {
            DrawPanRect(moved());
            cx = CursorWorldPos.X;
            cy = CursorWorldPos.Y;
            DrawPanRect(moved());
        }
    }
    DrawPanRect(moved());
    const float dx = cx - sx, dy = cy - sy;
    // The view window moves against the drag: pulling the plate 20 mm to the right turns a view
    // from 0 to 200 into one from -20 to 180.
    ShowWorldRect(WorldRect(ViewMinX - dx, ViewMinY - dy, ViewMaxX - dx, ViewMaxY - dy), 2);
}

}  // namespace zevo
