#include "ui/CursorTracking.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/ErrorNumbers.h"
#include "core/EventLog.h"
#include "core/GeneralSettings.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/TimeFormat.h"
#include "platform/ButtonHandBack.h"
#include "ui/Panels.h"
#include "ui/ProgressBar.h"
#include "ui/RedrawModes.h"
#include "ui/ViewFurniture.h"

namespace zevo {

TVectorRecord CursorWorldPos{};
uint8_t LastKeyCode = 255;
uint8_t LastKeyExtended = 0;
uint8_t WheelZoomEnabled = 1;
uint8_t WheelKeptForCommand = 0;
TestSeam<void()> RedrawHandler{RedrawForCursorMode};
Hook<void()> HelpHandler;
int16_t ToolTipIndex = -1;

void TrackUntilButtonsReleased() {
    // A click that comes once the buttons are up is left for the loop after the wait.
    const platform::ButtonReleaseWait releaseWait;
    TrackCursor();
    while (MouseButtons != 0) {
        // Nothing moves until the desktop (or the script) sends the release.
        WaitForMessage();
        TrackCursor();
    }
}

void ResetCursorTracking() {
    CursorWorldPos = TVectorRecord{};
    LastKeyCode = 255;
    LastKeyExtended = 0;
    WheelZoomEnabled = 1;
    WheelKeptForCommand = 0;
    ToolTipIndex = -1;
}

namespace {

constexpr uint8_t kNone = 255;
constexpr uint8_t kArrowShape = 4;  // the platform's arrow: no software cursor, no snap
constexpr uint32_t kReadoutFill = 0xFFDCDC;  // red 220, green 220, blue 255
constexpr double kZoomFactor = 1.5;
constexpr double kSmallestHalfSize = 0.001;  // mm

// The Alt codes of the letters A ... Z by their keyboard scan codes.
constexpr uint8_t kAltLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

uint8_t UpperCaseLetter(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

// "dd.mm.yyhh:mm:ss" of the clock: the date and the time written together.
std::string MarkTimeStamp() {
    const ClockMoment m = CurrentMoment();
    char text[24];
    std::snprintf(text, sizeof text, "%02d.%02d.%02d%02d:%02d:%02d", m.day, m.month, m.year % 100, m.hour, m.minute,
                  m.second);
    return text;
}

// The code of an extended key as the command loops see it: LastKeyCode for the second
// byte c of an extended key.
void MapExtendedKey(uint8_t c) {
    LastKeyCode = c;
    switch (c) {
        case 8: case 59: case 61: case 62: case 64: case 71: case 72:
        case 73: case 75: case 77: case 79: case 80: case 81: case 83:
            return;  // cursor block and the function keys the loops read themselves
        case 60: MouseButtons = 1; return;  // F2
        case 63: MouseButtons = 8; return;  // F5
        case 65:                            // F7
            ZoomAtCursor(true);
            LastKeyCode = kNone;
            return;
        case 66:  // F8
            ZoomAtCursor(false);
            LastKeyCode = kNone;
            return;
        case 67:  // F9: help only while a command is chosen
            if (CommandReady != 0) CallFunctionKeyHook();
            return;
        default: break;
    }
    for (int letter = 0; letter < 26; ++letter)
        if (kAltLetterScanCodes[letter] == c) {
            LastKeyCode = static_cast<uint8_t>(128 + 'A' + letter);
            return;
        }
    if (c >= 120 && c <= 128) {
        LastKeyCode = static_cast<uint8_t>(128 + '1' + (c - 120));
        return;
    }
    if (c == 129) {
        LastKeyCode = static_cast<uint8_t>(128 + '0');
        return;
    }
    LastKeyCode = kNone;
}

// The point (x, y) rounded to the nearest multiples of the grid steps. A step that is not
// positive leaves its coordinate alone (the grid is drawn only with positive steps, but
// the settings may have changed since).
void SnapToGrid(float& x, float& y) {
    if (GridStepX > 0.0f) x = static_cast<float>(std::nearbyint(x / static_cast<double>(GridStepX)) * GridStepX);
    if (GridStepY > 0.0f) y = static_cast<float>(std::nearbyint(y / static_cast<double>(GridStepY)) * GridStepY);
}

// The view keeps its size and its centre moves to CursorWorldPos when Shift is held and
// the pointer touches an edge of the area beyond which the plate goes on.
void PanAtEdges(int16_t mx, int16_t my) {
    if (IsShiftUp()) return;
    const bool pan = (mx <= GraphicArea.X1 + 2 && PlateRect.X1 < ViewMaxX) ||
                     (mx >= GraphicArea.X2 - 2 && PlateRect.X2 > ViewMinX) ||
                     (my >= GraphicArea.Y2 - 2 && PlateRect.Y1 < ViewMaxY) ||
                     (my <= GraphicArea.Y1 + 2 && PlateRect.Y2 > ViewMinY);
    if (pan) CentreViewOnCursor();
}

// The X and Y of CursorWorldPos in the readout box, each only when its pixel coordinate
// moved or the cursor is not on the screen (a fresh box after a redraw).
void UpdateReadout(int16_t mx, int16_t my) {
    if (ToolTipIndex >= 0 || CursorShape == kArrowShape) return;
    const int t = MenuPanelRect.Y1;
    if (CursorVisible == 0) DrawCoordinateBox(true);
    if (mx != CursorX || CursorVisible == 0) {
        HideSoftwareCursor();
        SetDrawColour(kColourBlack);
        DrawTextOpaqueSmall(MenuPanelLeft + 16, t + 4, FormatCoordinate(CursorWorldPos.X));
    }
    if (my != CursorY || CursorVisible == 0) {
        HideSoftwareCursor();
        SetDrawColour(kColourBlack);
        DrawTextOpaqueSmall(MenuPanelLeft + 88, t + 4, FormatCoordinate(CursorWorldPos.Y));
    }
    SetCopyMode();
}

// The screen point moved into GraphicArea, edges included (to X1, Y1 for an empty area).
void LimitToGraphicArea(int16_t& sx, int16_t& sy) {
    const int16_t x1 = GraphicArea.X1, x2 = GraphicArea.X2, y1 = GraphicArea.Y1, y2 = GraphicArea.Y2;
    sx = std::max(x1, std::min(sx, x2));
    sy = std::max(y1, std::min(sy, y2));
}

// Takes the XOR cursor off its old place and draws it at (mx, my).
void MoveSoftwareCursor(int16_t mx, int16_t my) {
    if (mx == CursorX && my == CursorY && CursorVisible != 0) return;
    if (CursorVisible != 0) DrawSoftwareCursor(CursorX, CursorY);
    DrawSoftwareCursor(mx, my);
    CursorX = mx;
    CursorY = my;
}

// One tracking step; withReadout adds the wheel zoom, edge panning and the readout, and
// snaps inside the graphics area instead of left of the side menu and below the header.
void TrackStep(bool withReadout) {
    int16_t mx = 0, my = 0;
    ReadMouse(mx, my);
    if (ViewEvent == 1) MouseButtons = kMouseRight;
    LastKeyExtended = 0;
    if (KeyPressed())
        ReadTrackKey(mx, my);
    else
        LastKeyCode = kNone;
    if (withReadout) HandleWheelZoom();

    CursorWorldPos.Op = 0;
    float x = static_cast<float>((mx - GraphicArea.X1) / static_cast<double>(ViewScaleX) + ViewMinX);
    float y = static_cast<float>((GraphicArea.Y2 - my) / static_cast<double>(ViewScaleY) + ViewMinY);
    const bool snap = withReadout ? GridVisible == 1 && CursorShape != kArrowShape && mx < GraphicArea.X2 &&
                                        my >= GraphicArea.Y1
                                  : GridVisible == 1 && (CursorShape & 0x7F) != kArrowShape && mx < MenuPanelLeft &&
                                        my >= HeaderHeight;
    if (snap) {
        SnapToGrid(x, y);
        WorldToScreen(x, y, mx, my);
    }
    CursorWorldPos.X = x;
    CursorWorldPos.Y = y;

    if (withReadout) {
        PanAtEdges(mx, my);
        UpdateReadout(mx, my);
    }
    MoveSoftwareCursor(mx, my);
}

}  // namespace

// ---- Tracking steps --------------------------------------------------------------------

void TrackCursor() { TrackStep(false); }

void TrackCursorWithReadout() { TrackStep(true); }

// A view event that a caller left standing is not new: only one this step set, or a view
// this step changed, ends the step without a wait. (A wheel zoom leaves ViewEvent 2; loops
// that never look at it would otherwise poll without a pause from then on.)
void TrackCursorWithReadoutOrWait() {
    const int16_t x = CursorX, y = CursorY;
    const uint8_t buttons = MouseButtons, event = ViewEvent;
    const float minX = ViewMinX, minY = ViewMinY, maxX = ViewMaxX, maxY = ViewMaxY;
    TrackStep(true);
    const bool viewKept = ViewMinX == minX && ViewMinY == minY && ViewMaxX == maxX && ViewMaxY == maxY;
    const bool nothingNew = LastKeyCode == kNone && CursorX == x && CursorY == y && MouseButtons == buttons &&
                            (ViewEvent == 0 || (ViewEvent == event && viewKept)) && KeyQueueCount == 0;
    if (nothingNew) WaitForMessage();
}

void CallFunctionKeyHook() {
    HelpHandler();
    LastKeyCode = kNone;
}

// The key map:
//   Enter, J, O, Y       MouseButtons := 2 (accept)
//   Esc, N               MouseButtons := 4 and CalcErrorCode := 1 (cancelled)
//   Ctrl+B               an event-log mark with the date and time
//   0 (extended key)     LastKeyExtended := 1; the code that follows as MapExtendedKey
//   other characters     LastKeyCode only (letters upper-cased)
// The code of an extended key is taken as it comes: upper-casing it would turn the codes
// 120 ... 122 of Alt+1 ... Alt+3 into those of other keys.
void ReadTrackKey(int16_t& x, int16_t& y) {
    const uint8_t key = UpperCaseLetter(ReadKey());
    LastKeyCode = key;
    LastKeyExtended = 0;
    switch (key) {
        case 13:
        case 'J':
        case 'O':
        case 'Y': MouseButtons = kMouseLeft; break;
        case 27:
        case 'N':
            MouseButtons = kMouseRight;
            CalcErrorCode = kErrCancelled;
            break;
        case 2: WriteEventLog(0, "***MARKE*** " + MarkTimeStamp()); break;
        case 0:
            LastKeyExtended = 1;
            MapExtendedKey(ReadKey());
            break;
        default: break;
    }
    const int16_t limitedX = std::clamp<int16_t>(x, -5, ScreenWidth);
    const int16_t limitedY = std::clamp<int16_t>(y, -5, static_cast<int16_t>(GraphicArea.Y2 + 5));
    if (limitedX != x || limitedY != y) {
        x = limitedX;
        y = limitedY;
        SetMousePosition(x, y);
    }
}

// ---- Zoom and pan at the cursor -----------------------------------------------------------

void ZoomAtCursor(bool zoomIn) {
    if (WheelZoomEnabled == 0) return;
    if (WorkspaceMode == 2 || WorkspaceMode == 4 || WorkspaceMode == 99) return;
    if (ViewMode == 6) return;

    double hx = (static_cast<double>(ViewMaxX) - ViewMinX) / 2.0;
    double hy = (static_cast<double>(ViewMaxY) - ViewMinY) / 2.0;
    if (zoomIn) {
        hx = std::max(hx / kZoomFactor, kSmallestHalfSize);
        hy = std::max(hy / kZoomFactor, kSmallestHalfSize);
    } else {
        hx *= kZoomFactor;
        hy *= kZoomFactor;
    }
    const double cx = CursorWorldPos.X, cy = CursorWorldPos.Y;
    SetViewWindow(TWorldRect{0, static_cast<float>(cx - hx), static_cast<float>(cy - hy), 0,
                             static_cast<float>(cx + hx), static_cast<float>(cy + hy)});

    switch (ViewMode) {
        case 0: case 2: case 3: case 5: case 7: case 8: case 14: case 23:
            RedrawHandler();
            break;
        case 1:
        case 4: break;
        default: return;  // the view stays cleared; the command redraws it itself
    }

    int16_t sx = 0, sy = 0;
    WorldToScreen(CursorWorldPos.X, CursorWorldPos.Y, sx, sy);
    sy = static_cast<int16_t>(sy + ViewMargin / 2 + 1);
    LimitToGraphicArea(sx, sy);
    int16_t left = 0, top = 0;
    GetWindowPosition(left, top);
    SetMousePosition(sx + left + 2, sy + top - 2);
    ViewEvent = 2;
}

void HandleWheelZoom() {
    if (MouseWheelDelta == 0 || MouseWheelDelta == -32768 || WheelKeptForCommand != 0) return;
    ZoomAtCursor(MouseWheelDelta > 0);
    MouseWheelDelta = 0;
}

void CentreViewOnCursor() {
    const double hx = (static_cast<double>(ViewMaxX) - ViewMinX) / 2.0;
    const double hy = (static_cast<double>(ViewMaxY) - ViewMinY) / 2.0;
    const double cx = CursorWorldPos.X, cy = CursorWorldPos.Y;
    HideSoftwareCursor();
    SetViewWindow(TWorldRect{0, static_cast<float>(cx - hx), static_cast<float>(cy - hy), 0,
                             static_cast<float>(cx + hx), static_cast<float>(cy + hy)});
    RedrawHandler();
    int16_t sx = 0, sy = 0;
    WorldToScreen(CursorWorldPos.X, CursorWorldPos.Y, sx, sy);
    LimitToGraphicArea(sx, sy);
    SetMousePosition(sx, sy);
    SleepMs(100);
}

// ---- Coordinate readout ----------------------------------------------------------------------

void DrawCoordinateBox(bool withLabels) {
    const int left = MenuPanelLeft;
    const int right = ScreenWidth;
    const int t = MenuPanelRect.Y1;
    FillRectangleRgb(left, t, right, t + 16, kReadoutFill);
    ProgressStripCovered = 0;
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawMode(platform::R2_COPYPEN, kColourWhite);
    MoveToPoint(left + 1, t + 15);
    LineToPoint(left + 1, t);
    LineToPoint(right - 1, t);
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    MoveToPoint(left + 2, t + 17);
    LineToPoint(right, t + 17);
    LineToPoint(right, t + 1);
    if (withLabels) {
        DrawTextOpaqueSmall(left + 8, t + 4, "X");
        DrawTextOpaqueSmall(left + 80, t + 4, "Y");
    }
}

std::string FormatCoordinate(float value) {
    const double n = std::nearbyint(static_cast<double>(value));
    const int decimals = n >= 1000 ? 2 : n >= 100 ? 3 : n >= 10 ? 4 : 5;
    std::string text = FixedPointText(value, 8, decimals);
    if (text.size() > 10) text.resize(10);
    return text;
}

// ---- Menu area -----------------------------------------------------------------------------------

namespace {

// The rectangle without its left 10 pixels, edges included.
bool CursorInMenuRect(const TScreenRect& r) {
    return CursorX >= r.X1 + 10 && CursorX <= r.X2 && CursorY >= r.Y1 && CursorY <= r.Y2;
}

}  // namespace

bool IsCursorOverMenu() {
    const bool overIcons = CursorInMenuRect(IconPanelRect);
    const bool overMenu = CursorInMenuRect(MenuPanelRect);
    switch (MenuPanelStyle) {
        case 1: return overMenu;
        case 2: return overIcons;
        case 3: return overIcons || overMenu;
        default: return false;
    }
}

void CheckCursorOverMenu(int16_t& state) {
    if (IsCursorOverMenu()) {
        if (state == 0) state = 2;
    } else {
        state = 0;
    }
}

// ---- Cursor circle ------------------------------------------------------------------------------

void PrepareCircleTable() {
    constexpr float kStep = 0.15707964f;  // pi / 20, added up in 32-bit float
    const double r = CursorCircleRadiusPx;
    CursorCircleTable[0] = TCirclePoint{CursorCircleRadiusPx, 0};
    float a = 0.0f;
    for (int k = 1; k < 40; ++k) {
        a += kStep;
        CursorCircleTable[k] = TCirclePoint{static_cast<int32_t>(std::nearbyint(std::cos(static_cast<double>(a)) * r)),
                                            static_cast<int32_t>(std::nearbyint(std::sin(static_cast<double>(a)) * r))};
    }
}

}  // namespace zevo
