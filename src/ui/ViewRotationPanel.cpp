/*
 * Runs a modal panel on which the user turns and tilts the view by steps, with a live preview of a
 * small block. LayOut computes the rectangles, DrawPanel paints them, and RunViewRotationPanel
 * then polls the mouse until result is set. Buttons are known by number throughout: 1 to 9 the
 * pad, 10 OK, 11 Esc, 12 to 15 the projection styles. Angles, style and mode are changed directly
 * in the caller's variables, also when the panel is left with Esc, so a caller that wants the old
 * values back must keep them.
 */
#include "ui/ViewRotationPanel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "ui/BitmapButtons.h"
#include "ui/CursorTracking.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"

namespace zevo {

namespace {

constexpr uint8_t kArrowShape = 4;
// Angles are rounded to whole degrees before they are limited, so a limit just under 90 keeps 90
// itself from occurring.
constexpr float kMostA = 89.99f;
constexpr float kMostB = 89.99f;
constexpr float kStep = 5.0f;
constexpr int kProjectionStrip = 62;
constexpr int kPadButtons = 11;   // the pad, OK and Esc
constexpr int kAllButtons = 15;   // and the four projection buttons
constexpr int kLightGreyStyle = 4;
constexpr char kDegreeSign = '\xF8';  // the DOS code page's degree sign
constexpr double kPi = 3.14159265358979323846;

int16_t Short(int v) { return static_cast<int16_t>(v); }

// Rounds down for negative values too, where plain division would go towards zero: 13 gives 8 and
// -5 gives -8 for a step of 8.
int FloorTo(int v, int step) { return (v >= 0 ? v / step : -((-v + step - 1) / step)) * step; }

// Symbol bitmaps of the pad's buttons 1 ... 9 (5 is the centre button with its caption).
constexpr std::array<const char*, 10> kPadBitmaps = {
    nullptr, "DrehenLiOb", "DrehenOben", "DrehenReOb", "DrehenLinks", nullptr,
    "DrehenRechts", "DrehenLiUn", "DrehenUnten", "DrehenReUn"};
constexpr std::array<const char*, 4> kProjectionBitmaps = {"ProjGitter", "ProjVektor", "ProjPunkt", "ProjFlaech"};

// One face of the preview block: its four corners and its colour number.
struct TFace {
    // The block measures 100 by 80 by 28; ProjectCorner turns it about (50, 40), the middle of its
    // base.
    float corners[4][3];
    uint16_t colour;
};
constexpr TFace kBottom{{{0, 0, 0}, {100, 0, 0}, {100, 80, 0}, {0, 80, 0}}, 9};
constexpr TFace kTop{{{0, 0, 28}, {100, 0, 28}, {100, 80, 28}, {0, 80, 28}}, 7};
constexpr TFace kBack{{{0, 80, 0}, {100, 80, 0}, {100, 80, 28}, {0, 80, 28}}, 3};
constexpr TFace kRight{{{100, 0, 0}, {100, 80, 0}, {100, 80, 28}, {100, 0, 28}}, 8};
constexpr TFace kLeft{{{0, 0, 0}, {0, 80, 0}, {0, 80, 28}, {0, 0, 28}}, 8};

struct TRotationPanel {
    TPopupPanel panel;
    int x1 = 0, x2 = 0, y1 = 0, y2 = 0;  // y1: the top below the projection strip
    int x0 = 0, y0 = 0;                  // the pad's top left corner
    int count = kPadButtons;
    // Slot 0 stays unused so that the button number is the index.
    std::array<TScreenRect, kAllButtons + 1> buttons{};  // 1 ... count
};

}  // namespace

// The pad's columns change a and its rows change b: button 1, upper left, gives (-5, 5) and button
// 8, lower middle, gives (0, -5). The centre button and numbers outside 1 to 9 give no step.
TAngleStep PadAngleStep(int padButton) {
    constexpr std::array<TAngleStep, 10> kPadSteps = {{{0, 0},
                                                       {-kStep, kStep},
                                                       {0, kStep},
                                                       {kStep, kStep},
                                                       {-kStep, 0},
                                                       {0, 0},
                                                       {kStep, 0},
                                                       {-kStep, -kStep},
                                                       {0, -kStep},
                                                       {kStep, -kStep}}};
    return padButton >= 1 && padButton <= 9 ? kPadSteps[static_cast<size_t>(padButton)] : TAngleStep{};
}

const char* PadArrowBitmap(int padButton) {
    return padButton >= 1 && padButton <= 9 ? kPadBitmaps[static_cast<size_t>(padButton)] : nullptr;
}

uint16_t CentreCaptionColour(uint8_t mode) {
    switch (mode) {
        case 1: return kColourBlack;
        case 2: return 3;
        case 3: return 12;
        default: return kColourFace;  // mode 0: the caption is not seen
    }
}

// The style must be 1 to 4, as it indexes the bitmap table without a check.
void DrawProjectionStyleButton(TScreenRect& button, int style, bool pressed) {
    DrawButton("", button, kColourFace, kColourBlack, pressed);
    DrawBitmapResource(button.X1 + 3, button.Y1 + 3, 72, 48, kProjectionBitmaps[static_cast<size_t>(style - 1)],
                       platform::SRCCOPY);
}

void LimitViewAngles(float& angleA, float& angleB) {
    // Rounding comes first: 95 is cut to 89.99, and a later step back gives 84.99, which rounds to
    // 85. The other way round, 89.99 would become 90.
    angleA = std::clamp(std::nearbyint(angleA), -kMostA, kMostA);
    angleB = std::clamp(std::nearbyint(angleB), 0.0f, kMostB);
}

namespace {

// A corner turned by -A about (50, 40), then tilted by B; within the preview window.
platform::Point ProjectCorner(const float (&c)[3], float angleA, float angleB) {
    // Turns the corner in polar form. With both angles 0, corner (100, 80, 28) has the offsets 50
    // and 40, so x1 = 152, y1 = 80 and y2 = 52 + 100 = 152. The height counts only through sin(b),
    // so it has no effect until the block is tilted.
    const double a = angleA * kPi / 180.0, b = angleB * kPi / 180.0;
    const double dx = c[0] - 50.0, dy = c[1] - 40.0;
    const double r = std::sqrt(dx * dx + dy * dy);
    double phi = 0;
    // A corner straight above or below the centre has no quotient dy / dx. For the others atan
    // covers only the right half, so half a turn is added when dx is negative.
    if (dx == 0)
        phi = dy > 0 ? kPi / 2 : (dy < 0 ? -kPi / 2 : 0.0);
    else
        phi = std::atan(dy / dx) + (dx < 0 ? kPi : 0.0);
    const double x1 = std::nearbyint(r * std::cos(phi - a)) + 102.0;
    const double y1 = std::nearbyint(r * std::sin(phi - a)) + 40.0;
    const double y2 = std::nearbyint((y1 - 28.0) * std::cos(b) - c[2] * std::sin(b)) + 100.0;
    return platform::Point{static_cast<int>(x1), static_cast<int>(y2)};
}

void DrawFace(const TFace& face, float angleA, float angleB) {
    platform::Point points[5];
    for (int i = 0; i < 4; ++i) points[i] = ProjectCorner(face.corners[i], angleA, angleB);
    // The first point is repeated to close the outline.
    points[4] = points[0];
    SetLineStyle(0, 0xFFFF, 1);
    SetFillStyle(0, face.colour);
    DrawPolygon(5, points);
}

void DrawPreview(const TRotationPanel& r, float angleA, float angleB) {
    const int left = r.x1 + 4, top = r.y1 + 4, right = r.x2 - 126, bottom = r.y2 - 4;
    // From here to ResetClipWindow, coordinates count from the window's corner, which is why the
    // fill starts at 0, 0 and ProjectCorner adds only small offsets.
    SetClipWindow(left, top, right, bottom);
    FillRectangleRgb(0, 0, right - left, bottom - top, kRgbWhite);
    // The faces are painted over one another, so their order matters. LimitViewAngles keeps angleB
    // below 90, so kBottom can appear only with an angle passed in by the caller.
    DrawFace(angleB < 90 ? kTop : kBottom, angleA, angleB);
    DrawFace(kBack, angleA, angleB);
    DrawFace(angleA < 0 ? kRight : kLeft, angleA, angleB);
    ResetClipWindow();
    SetFillStyle(0, kColourFace);
    SetCopyMode();
}

std::string AngleText(float angle) { return FormatNumber(6, 1, angle) + kDegreeSign; }

void DrawReadout(const TRotationPanel& r, float angleA, float angleB) {
    FillRectangleRgb(r.x0 + 4, r.y1 + 8, r.x0 + 96, r.y1 + 35, kGreyFaceColour);
    DrawBitmapResource(r.x0 + 4, r.y1 + 5, 32, 16, "_DrehenWiXY", platform::SRCCOPY);
    DrawBitmapResource(r.x0 + 4, r.y1 + 20, 32, 16, "_DrehenWiYZ", platform::SRCCOPY);
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    DrawDosText(r.x0 + 40, r.y1 + 5, AngleText(angleA));
    DrawDosText(r.x0 + 40, r.y1 + 20, AngleText(angleB));
}

void DrawPadButton(TRotationPanel& r, int i, bool pressed, uint8_t mode) {
    TScreenRect& button = r.buttons[static_cast<size_t>(i)];
    if (i == 5)
        DrawButton("PosA", button, kColourFace, CentreCaptionColour(mode), pressed);
    else if (i == 10)
        DrawBitmapButton("OK", "OK", button, kColourFace, kColourBlack, pressed);
    else if (i == 11)
        DrawBitmapButton("Esc", "Abbruch", button, kColourFace, kColourBlack, pressed);
    else
        DrawBitmapButton(" ", PadArrowBitmap(i), button, kColourFace, kColourBlack, pressed);
}

void DrawProjectionButton(TRotationPanel& r, int style, bool pressed) {
    DrawProjectionStyleButton(r.buttons[static_cast<size_t>(11 + style)], style, pressed);
}

// The strip is added above r.y1, so pad and preview stand at the same place with and without it.
// At ScreenWidth 1024 the left edge is 512 - 169 = 343, rounded down to 336.
void LayOut(TRotationPanel& r, bool projection) {
    r.x1 = FloorTo((ScreenWidth + 1) / 2 - 169, 8);
    r.x2 = r.x1 + 338;
    r.y1 = (ScreenHeight + 1) / 2 - 125;
    r.y2 = r.y1 + 202;
    const int top = projection ? r.y1 - kProjectionStrip : r.y1;
    r.count = projection ? kAllButtons : kPadButtons;
    TPopupPanel& p = r.panel;
    p.X1 = Short(r.x1);
    p.X2 = Short(r.x2);
    p.Y1 = Short(top);
    p.Y2 = Short(r.y2);
    // The height of 202 gives 202 / 16 + 1 = 13 rows; with the strip, 264 gives 17.
    p.Rows = Short((r.y2 - top) / 16 + 1);
    r.x0 = r.x2 - 123;
    r.y0 = r.y1 + 40;
    for (int i = 1; i <= 9; ++i) {
        // Button 6 has column 2 and row 1, so it starts at x0 + 80, y0 + 40.
        const int x = r.x0 + 40 * ((i - 1) % 3), y = r.y0 + 40 * ((i - 1) / 3);
        r.buttons[static_cast<size_t>(i)] = TScreenRect{1, Short(x), Short(y), Short(x + 40), Short(y + 40)};
    }
    r.buttons[10] = TScreenRect{1, Short(r.x0), Short(r.y0 + 120), Short(r.x0 + 60), Short(r.y0 + 160)};
    r.buttons[11] = TScreenRect{1, Short(r.x0 + 60), Short(r.y0 + 120), Short(r.x0 + 120), Short(r.y0 + 160)};
    // The width is (338 - 30) / 4 = 77: four buttons and five gaps of 6 fill the panel. Without
    // the strip these rectangles are marked invisible and lie beyond count, so ButtonUnderCursor
    // does not test them.
    const int width = (r.x2 - r.x1 - 30) / 4;
    for (int k = 0; k < 4; ++k) {
        const int x = r.x1 + 6 + k * (width + 6);
        r.buttons[static_cast<size_t>(12 + k)] =
            TScreenRect{static_cast<uint8_t>(projection ? 1 : 0), Short(x), Short(top + 6), Short(x + width),
                        Short(top + 60)};
    }
}

void DrawPanel(TRotationPanel& r, float angleA, float angleB, int16_t style, uint8_t mode) {
    const TPopupPanel& p = r.panel;
    DrawPanelFace(p.X1, p.Y1, p.X2, p.Y2, "", kLightGreyStyle);
    if (r.count == kAllButtons) {
        DrawSeparatorLine(r.x1 + 4, r.y1 + 2, r.x2 - 4);
        for (int s = 1; s <= 4; ++s) DrawProjectionButton(r, s, s == style);
    }
    for (int i = 1; i <= kPadButtons; ++i) DrawPadButton(r, i, false, mode);
    DrawReadout(r, angleA, angleB);
    DrawPreview(r, angleA, angleB);
}

int ButtonUnderCursor(const TRotationPanel& r) {
    for (int i = 1; i <= r.count; ++i)
        if (IsCursorInRect(r.buttons[static_cast<size_t>(i)])) return i;
    return 0;
}

}  // namespace

void RunViewRotationPanel(float& angleA, float& angleB, int16_t& projectionStyle, uint8_t& result,
                          uint8_t& positionMode) {
    const uint8_t savedShape = CursorShape;
    HideSoftwareCursor();
    CursorShape = kArrowShape;
    result = 0;
    TRotationPanel r;
    // Whether the strip appears is settled once, by the style on entry; 0 or less leaves it out.
    LayOut(r, projectionStyle > 0);
    OpenPanel(r.panel);
    DrawPanel(r, angleA, angleB, projectionStyle, positionMode);
    float shownA = angleA, shownB = angleB;
    // The click that opened the panel must end first, or it could count as a press on a button
    // here.
    WaitMouseButtonsUp();
    bool heldBefore = false;
    for (;;) {
        RunDialogTrackStep();
        const bool held = MouseButtons != 0;
        // Only the left button alone counts as a press; with a second button held down the value
        // differs and hit stays 0.
        const int hit = MouseButtons == kMouseLeft ? ButtonUnderCursor(r) : 0;
        if (hit > 0) {
            if (hit <= kPadButtons) DrawPadButton(r, hit, true, positionMode);
            if (hit <= 9) {
                angleA += PadAngleStep(hit).a;
                angleB += PadAngleStep(hit).b;
                // The mode runs 0, 1, 2, 3 and back to 0.
                if (hit == 5) positionMode = positionMode >= 3 ? 0 : static_cast<uint8_t>(positionMode + 1);
            } else if (hit == 10) {
                result = 2;
            } else if (hit == 11) {
                result = 3;
            } else if (hit - 11 != projectionStyle) {
                if (projectionStyle >= 1 && projectionStyle <= 4) DrawProjectionButton(r, projectionStyle, false);
                projectionStyle = static_cast<int16_t>(hit - 11);
                DrawProjectionButton(r, projectionStyle, true);
            }
            // The angles are compared again after limiting: at 89.99 a further step of 5 gives
            // 94.99 and ends at 89.99 once more, so nothing is redrawn.
            if (angleA != shownA || angleB != shownB) {
                LimitViewAngles(angleA, angleB);
                if (angleA != shownA || angleB != shownB) {
                    DrawReadout(r, angleA, angleB);
                    DrawPreview(r, angleA, angleB);
                    shownA = angleA;
                    shownB = angleB;
                    if (!heldBefore) SleepMs(200);
                    SleepMs(100);
                }
            }
            // Drawn after the mode has changed, so the centre button comes back up with the
            // caption colour of the new mode.
            if (hit <= kPadButtons) DrawPadButton(r, hit, false, positionMode);
            // Waiting for the release makes each press count once.
            WaitMouseButtonsUp();
        }
        heldBefore = held;
        if (result != 0) break;
        if (MouseButtons == kMouseRight) {
            result = 3;
            break;
        }
    }
    ClosePanel(r.panel);
    CursorShape = savedShape;
}

}  // namespace zevo
