/*
 * Lays out and draws the control panel with which a 3D view is turned and tipped, and runs its
 * mouse loop. A call loads angles, display state and form from the projection record, computes the
 * button rectangles, draws them and then polls the mouse until a result is set. In the compact
 * form an angle step ends the call, so the caller can redraw its view and call again. The heap
 * state behind View3DDialogState carries the open panel and the repeat timing from one such call
 * to the next. Because the angles are read afresh on entry, they must be stored before a call ends
 * that is to be continued.
 */
#include "drawing/View3DDialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "platform/Dc.h"
#include "ui/BitmapButtons.h"
#include "ui/CursorTracking.h"
#include "ui/DialogLayout.h"
#include "ui/PanelFaces.h"
#include "ui/ViewRotationPanel.h"

namespace zevo {

TView3DDialogState* View3DDialogState = nullptr;

namespace {

constexpr uint8_t kArrowShape = 4;
constexpr int kButtons = 13;
constexpr int kModeButtons = 4;
constexpr uint32_t kFirstRepeat = 500;
constexpr uint32_t kRepeat = 70;
// Code 0xF8 is the degree sign in DOS code pages 437 and 850; the text goes out through
// DrawDosText.
constexpr char kDegreeSign = '\xF8';
constexpr uint32_t kReadoutFace = 0xC8C0C0;  // RGB (192, 192, 200) as 0x00BBGGRR
// The caption of the large form's first button, beside its picture: the view.
constexpr int16_t kMsgViewCaption = 5502;
// The first two buttons share 120 pixels; the second shows a picture only.
constexpr int kTopPairWidth = 120;
constexpr int kPictureOnlyWidth = 40;

int16_t Short(int v) { return static_cast<int16_t>(v); }
// Rounds down to a multiple of 8 for negative values too, where plain division would round towards
// zero: 471 gives 464 and -3 gives -8.
int FloorTo8(int v) { return (v >= 0 ? v / 8 : -((-v + 7) / 8)) * 8; }

std::string ViewCaption() { return GetMessageText(kMsgViewCaption, -39); }

// Geometry of the dialog for one call. Button numbers are used directly as indices, so entry 0
// stays unused: 1 is the form switch, 2 zoom, 3 to 11 the 3 x 3 pad with 7 in its centre, 12 OK,
// 13 Esc and 14 to 17 the projection modes.
struct TDialog {
    bool large = false;
    bool modes = false;
    TPopupPanel panel;
    int readoutX = 0, readoutY = 0;
    std::array<TScreenRect, kButtons + kModeButtons + 1> buttons{};  // 1 .. 17
    int count = kButtons;
};

// Computes panel, readout and button positions from d.large and d.modes, so it must run again
// after either changes. It leaves the saved screen area of the panel alone. In the large form the
// mode strip adds 62 pixels at the top and the offsets below grow by the same 62, so the button
// block starts at cy - 106 with or without the strip.
void LayOut(TDialog& d) {
    int16_t cx = 0, cy = 0;
    GetScreenCentre(cx, cy);
    TPopupPanel& p = d.panel;
    int blockX = 0, blockY = 0;
    if (d.large) {
        p.X1 = Short(FloorTo8(cx - 169));
        p.X2 = Short(p.X1 + 338);
        p.Y1 = Short(cy - (d.modes ? 208 : 146));
        p.Y2 = Short(cy + 98);
        blockX = p.X2 - 123;
        blockY = p.Y1 + (d.modes ? 102 : 40);
        d.readoutX = p.X1 + 8;
        d.readoutY = p.Y1 + (d.modes ? 70 : 8);
    } else {
        p.X1 = MenuPanelLeft;
        p.X2 = Short(ScreenWidth - 1);
        p.Y1 = Short(GraphicArea.Y1 + 160);
        p.Y2 = Short(GraphicArea.Y1 + 412);
        blockX = (p.X1 + p.X2) / 2 - 62;
        blockY = p.Y1 + 44;
        d.readoutX = blockX;
        d.readoutY = p.Y1 + 12;
    }
    p.Rows = Short((p.Y2 - p.Y1) / 16 + 1);
    auto set = [&](int i, int x, int y, int w, int h) {
        d.buttons[static_cast<size_t>(i)] = TScreenRect{1, Short(x), Short(y), Short(x + w), Short(y + h)};
    };
    // The large form's first button is as wide as its caption beside its picture needs.
    const int first = d.large ? std::clamp(PictureButtonWidth(ViewCaption()), 60, kTopPairWidth - kPictureOnlyWidth)
                              : 60;
    set(1, blockX, blockY, first, 40);
    set(2, blockX + first, blockY, kTopPairWidth - first, 40);
    // Column is (i - 3) % 3 and row (i - 3) / 3 in steps of 40 pixels. Button 8 gives column 2,
    // row 1, thus 80 right of the block's left edge and 80 below its top.
    for (int i = 3; i <= 11; ++i) set(i, blockX + 40 * ((i - 3) % 3), blockY + 40 + 40 * ((i - 3) / 3), 40, 40);
    set(12, blockX, blockY + 160, 60, 40);
    set(13, blockX + 60, blockY + 160, 60, 40);
    // The count bounds the hit test, so the mode rectangles can be hit only when they are laid out
    // and drawn.
    d.count = kButtons;
    if (d.large && d.modes) {
        // Four buttons and five gaps of 6 pixels fill the panel width: (338 - 30) / 4 = 77, and 4
        // * 77 + 30 = 338.
        const int width = (p.X2 - p.X1 - 30) / 4;
        for (int k = 0; k < kModeButtons; ++k) set(14 + k, p.X1 + 6 + k * (width + 6), p.Y1 + 6, width, 54);
        d.count = kButtons + kModeButtons;
    }
}

std::string AngleText(float angle) { return FormatNumber(6, 1, angle) + kDegreeSign; }

// Fills the background first so that the digits of the previous angles do not show through.
void DrawReadout(const TDialog& d, float rotation, float tilt) {
    FillRectangleRgb(d.readoutX + 6, d.readoutY, d.readoutX + 114, d.readoutY + 35, kReadoutFace);
    DrawBitmapResource(d.readoutX + 8, d.readoutY + 2, 32, 16, "_DrehenWiXY", platform::SRCCOPY);
    DrawBitmapResource(d.readoutX + 8, d.readoutY + 18, 32, 16, "_DrehenWiYZ", platform::SRCCOPY);
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    DrawDosText(d.readoutX + 44, d.readoutY + 2, AngleText(rotation));
    DrawDosText(d.readoutX + 44, d.readoutY + 18, AngleText(tilt));
}

// The orientation preview of the large form: a block of 100 x 80 x 28 pixels.
void DrawPreview(const TDialog& d, float rotation, float tilt) {
    const TPopupPanel& p = d.panel;
    const int left = p.X1 + 4, top = d.readoutY + 36 + 4;
    const int right = d.buttons[1].X1 - 3, bottom = p.Y2 - 4;
    // Leaves before the clip window is set when no room remains, so nothing has to be undone on
    // this path.
    if (right <= left || bottom <= top) return;
    SetClipWindow(left, top, right, bottom);
    SetFillStyle(0, 261);
    SetPenColourNumber(261);
    DrawRectangle(left, top, right, bottom);
    const float a = -rotation * std::numbers::pi_v<float> / 180.0f;
    const float b = tilt * std::numbers::pi_v<float> / 180.0f;
    // Projects a block corner to the screen: it turns x and y about the block's centre (50, 40),
    // then tips the result. At tilt 0 the height z drops out and the view is straight from above;
    // towards 90 degrees z alone sets the vertical position. With both angles 0, corner (0, 0, 28)
    // lands at left + 52, top + 72, and (0, 80, 28) at left + 52, top + 152.
    auto corner = [&](float x, float y, float z) {
        const float dx = x - 50.0f, dy = y - 40.0f;
        const float xr = 50.0f + dx * std::cos(a) - dy * std::sin(a) + 52.0f;
        const float yr = 40.0f + dx * std::sin(a) + dy * std::cos(a);
        return platform::Point{left + static_cast<int>(std::nearbyint(xr)),
                               top + static_cast<int>(std::nearbyint((yr - 28.0f) * std::cos(b) - z * std::sin(b))) +
                                   100};
    };
    auto face = [&](std::array<std::array<float, 3>, 4> c, uint16_t colour) {
        platform::Point points[5];
        for (int i = 0; i < 4; ++i) points[i] = corner(c[static_cast<size_t>(i)][0], c[static_cast<size_t>(i)][1],
                                                        c[static_cast<size_t>(i)][2]);
        // The first point is repeated to close the outline, hence five points for four corners.
        points[4] = points[0];
        SetFillStyle(0, colour);
        DrawPolygon(5, points);
    };
    face({{{0, 0, 28}, {100, 0, 28}, {100, 80, 28}, {0, 80, 28}}}, 7);
    face({{{0, 80, 0}, {100, 80, 0}, {100, 80, 28}, {0, 80, 28}}}, 3);
    // Of the two sides just the one turned towards the viewer is drawn. A positive rotation moves
    // the x = 0 side down the screen, to the front; a negative one does so with the x = 100 side.
    const float sideX = rotation >= 0 ? 0.0f : 100.0f;
    face({{{sideX, 0, 0}, {sideX, 80, 0}, {sideX, 80, 28}, {sideX, 0, 28}}}, 8);
    // Clip window, fill style and draw mode are shared drawing settings; they are set back here so
    // that later button and readout drawing is not cut off or filled in a preview colour.
    ResetClipWindow();
    SetFillStyle(0, kColourFace);
    SetCopyMode();
}

// Draws one of the buttons 1 to 13; higher numbers draw nothing here and go through
// DrawModeButton. Pad buttons pass i - 2, so the pad counts 1 to 9 with the centre at 5, the same
// numbering PadAngleStep gets.
void DrawDialogButton(TDialog& d, int i, bool pressed, uint8_t state) {
    TScreenRect& b = d.buttons[static_cast<size_t>(i)];
    switch (i) {
        case 1:
            if (d.large) {
                const std::string caption = ViewCaption();
                DrawBitmapButton(caption, "ProjNormZoom", b, kColourFace, kColourBlack, pressed);
                DialogLaidOutTestSeam(TDialogLayout{{PictureButtonCaption(caption, b)}, b});
            } else
                DrawBitmapButton("Norm", "_ProjNorm1", b, kColourFace, kColourBlack, pressed);
            break;
        case 2: DrawPictureButton("ProjNZoom", b, kColourFace, pressed); break;
        case 7: DrawButton("PosA", b, kColourFace, CentreCaptionColour(state), pressed); break;
        case 12: DrawBitmapButton("OK", "OK", b, kColourFace, kColourBlack, pressed); break;
        case 13: DrawBitmapButton("Esc", "Abbruch", b, kColourFace, kColourBlack, pressed); break;
        default:
            if (i <= 11) DrawPictureButton(PadArrowBitmap(i - 2), b, kColourFace, pressed);
            break;
    }
}

void DrawModeButton(TDialog& d, int mode, bool pressed) {
    DrawProjectionStyleButton(d.buttons[static_cast<size_t>(13 + mode)], mode, pressed);
}

void DrawDialog(TDialog& d, float rotation, float tilt, int16_t mode, uint8_t state) {
    const TPopupPanel& p = d.panel;
    DrawPanelFace(p.X1, p.Y1, p.X2, p.Y2, "", d.large ? 1 : 10);
    if (d.large && d.modes) {
        DrawSeparatorLine(p.X1 + 4, p.Y1 + 2, p.X2 - 4);
        for (int m = 1; m <= kModeButtons; ++m) DrawModeButton(d, m, m == mode);
    }
    for (int i = 1; i <= kButtons; ++i) DrawDialogButton(d, i, false, i == 7 ? 1 : state);
    DrawReadout(d, rotation, tilt);
    if (d.large) DrawPreview(d, rotation, tilt);
}

// Returns the number of the first button containing the cursor, or 0 when there is none.
int ButtonUnderCursor(const TDialog& d) {
    for (int i = 1; i <= d.count; ++i)
        if (IsCursorInRect(d.buttons[static_cast<size_t>(i)])) return i;
    return 0;
}

// Reads the whole record before changing four fields, because the section is written back as a
// whole and its other fields must survive.
void StoreSettings(float rotation, float tilt, uint8_t state, bool large) {
    TProjectionRecord record{};
    ReadParamSection(kProjectionSection, &record, sizeof record);
    record.ViewRotation = rotation;
    record.ViewTilt = tilt;
    record.ViewMode3D = state;
    record.ViewDrawFirst = large ? 1 : 0;
    WriteParamSection(kProjectionSection, &record, sizeof record);
}

// Frees the memory and clears the pointer but does not touch the screen; the panel or its saved
// area must be dealt with first.
void FreeState() {
    delete View3DDialogState;
    View3DDialogState = nullptr;
}

}  // namespace

// Rotation, tilt and displayState are outputs: whatever the caller passes is replaced by the
// stored record. The projectionMode argument is a true input; a value above 0 adds the mode strip
// to the large form and makes a zoom request close the panel. On cancel the arguments keep the
// values reached so far.
void Run3DViewDialog(float& rotation, float& tilt, int16_t& projectionMode, uint8_t& displayState,
                     uint8_t& result) {
    const uint8_t savedShape = CursorShape;
    CursorShape = kArrowShape;
    TProjectionRecord record{};
    ReadParamSection(kProjectionSection, &record, sizeof record);
    rotation = record.ViewRotation;
    tilt = record.ViewTilt;
    displayState = record.ViewMode3D;
    TDialog d;
    d.large = record.ViewDrawFirst == 1;
    d.modes = projectionMode > 0;
    LayOut(d);
    // A panel left open in the same form is taken over with its saved screen area and slot instead
    // of being opened again. Delay, LastTick and FreshPress stay as they were, so a pad button
    // held down across calls goes on repeating.
    if (View3DDialogState != nullptr && View3DDialogState->Active != 0 && View3DDialogState->Large == d.large) {
        d.panel.SavedScreen = View3DDialogState->SavedPanel.SavedScreen;
        d.panel.PanelSlot = View3DDialogState->SavedPanel.PanelSlot;
    } else {
        // A panel left open in the other form has a different rectangle, so it is closed before
        // the new one opens. The state is then reset, which also clears the repeat delay.
        if (View3DDialogState != nullptr && View3DDialogState->Active != 0) ClosePanel(View3DDialogState->SavedPanel);
        OpenPanel(d.panel);
        if (View3DDialogState == nullptr) View3DDialogState = new TView3DDialogState;
        *View3DDialogState = TView3DDialogState{};
        View3DDialogState->Active = 1;
    }
    View3DDialogState->Large = d.large;
    TView3DDialogState& s = *View3DDialogState;
    DrawDialog(d, rotation, tilt, projectionMode, displayState);
    result = 0;
    float shownRotation = rotation, shownTilt = tilt;
    while (result == 0) {
        // Once the button is up, a pending 500 ms delay is cut to 70, so the next click is not
        // held back by the last one. The wait below ends early when the button is released.
        if (MouseButtons == 0) s.Delay = std::min<uint32_t>(s.Delay, kRepeat);
        while (MouseButtons != 0 && GetTickCountMs() - s.LastTick < s.Delay) SleepMs(10);
        RunDialogTrackStep();
        if (MouseButtons == kMouseRight) {
            result = kView3DCancel;
            break;
        }
        const int hit = MouseButtons == kMouseLeft ? ButtonUnderCursor(d) : 0;
        bool angleButton = false;
        if (hit >= 1 && hit <= kButtons) DrawDialogButton(d, hit, true, displayState);
        // The eight outer pad buttons change the angles without regard to the limits;
        // LimitViewAngles corrects them further down, before they are shown or stored.
        if (hit >= 3 && hit <= 11 && hit != 7) {
            rotation += PadAngleStep(hit - 2).a;
            tilt += PadAngleStep(hit - 2).b;
            angleButton = true;
        } else if (hit == 7) {
            // Cycles 0, 1, 2, 3 and back to 0; a larger value also returns to 0.
            displayState = displayState >= 3 ? 0 : static_cast<uint8_t>(displayState + 1);
        } else if (hit == 12) {
            result = d.large ? kView3DOkLarge : kView3DOkCompact;
        } else if (hit == 13) {
            result = kView3DCancel;
        } else if (hit > kButtons) {
            // The old mode can lie outside 1 to 4 when the caller passed such a value, and then
            // there is no button to release. Button 14 stands for mode 1.
            if (projectionMode >= 1 && projectionMode <= kModeButtons) DrawModeButton(d, projectionMode, false);
            projectionMode = static_cast<int16_t>(hit - kButtons);
            DrawModeButton(d, projectionMode, true);
        }
        // Buttons 1 and 2 are left out because the form switch redraws the whole dialog, as zoom
        // does from the large form; after a compact zoom the next call redraws it.
        if (hit >= 1 && hit <= kButtons && result == 0 && hit != 1 && hit != 2)
            DrawDialogButton(d, hit, false, displayState);
        if (hit == 7) {
            TScreenRect& b = d.buttons[7];
            DrawButton("PosA", b, kColourFace, CentreCaptionColour(displayState), false);
        }
        if (angleButton) {
            LimitViewAngles(rotation, tilt);
            // At a limit the step changes nothing, so there is no redraw and the compact form does
            // not return to its caller.
            if (rotation != shownRotation || tilt != shownTilt) {
                shownRotation = rotation;
                shownTilt = tilt;
                DrawReadout(d, rotation, tilt);
                if (d.large) {
                    DrawPreview(d, rotation, tilt);
                } else {
                    result = kView3DAngleChanged;
                    // The next call reads its angles from the record; without this write it would
                    // start from the old ones and the step would be lost.
                    StoreSettings(rotation, tilt, displayState, d.large);
                }
            }
            // In the large form the repeat interval starts after the preview is drawn. In the
            // compact form it starts when the call ends, so the time the caller spends redrawing
            // counts towards it.
            if (d.large) s.LastTick = GetTickCountMs();
            // The first step of a press is followed by a 500 ms pause, further steps by 70 ms, so
            // a short click gives a single step.
            s.Delay = s.FreshPress != 0 ? kFirstRepeat : kRepeat;
        }
        if (hit == 1) {
            // The panel must be closed while d.panel still holds the old rectangle, which LayOut
            // overwrites. Going to the compact form ends the call; going to the large form stays
            // in the loop.
            ClosePanel(d.panel);
            d.large = !d.large;
            LayOut(d);
            OpenPanel(d.panel);
            s.Large = d.large;
            DrawDialog(d, rotation, tilt, projectionMode, displayState);
            if (!d.large) {
                result = kView3DCompact;
                StoreSettings(rotation, tilt, displayState, d.large);
            }
            // Without waiting for the release, the same press would be tested against the new
            // layout and could set off another button.
            WaitMouseButtonsUp();
        } else if (hit == 2) {
            result = kView3DZoom;
            // Zoom from the large form first shrinks to the compact one, and that form is what
            // gets stored for the next call.
            if (d.large) {
                ClosePanel(d.panel);
                d.large = false;
                LayOut(d);
                OpenPanel(d.panel);
                s.Large = false;
                DrawDialog(d, rotation, tilt, projectionMode, displayState);
            }
            StoreSettings(rotation, tilt, displayState, d.large);
            WaitMouseButtonsUp();
        } else if (hit != 0 && !angleButton && result == 0) {
            WaitMouseButtonsUp();
        }
        // Marks whether the next angle step begins a new press, which chooses between the long and
        // the short repeat delay.
        s.FreshPress = MouseButtons == 0 ? 1 : 0;
        if (ViewEvent != 0 && result == 0) {
            DrawDialog(d, rotation, tilt, projectionMode, displayState);
            // The event is cleared here so that it is not handled again on the next pass.
            ViewEvent = 0;
            if (!d.large) result = kView3DCompact;
        }
    }
    // These results expect another call, so the panel stays on the screen. A zoom with a
    // projection mode above 0 closes it instead.
    const bool keep = result == kView3DAngleChanged || result == kView3DCompact ||
                      (result == kView3DZoom && projectionMode <= 0);
    if (keep) {
        s.LastTick = GetTickCountMs();
        // Hands the open panel with its saved screen area to the next call, or to
        // ResetView3DDialog.
        s.SavedPanel = d.panel;
        s.Active = 1;
    } else {
        ClosePanel(d.panel);
        // From here on s refers to freed memory; just d and the arguments may still be used.
        // Cancel skips the write below, but angles stored by earlier compact steps remain in the
        // record.
        FreeState();
        if (result != kView3DCancel) StoreSettings(rotation, tilt, displayState, d.large);
    }
    CursorShape = savedShape;
}

// The saved screen area is released before the state, which holds the pointer to it. Without a
// state the call does nothing, so it may be repeated.
void ResetView3DDialog() {
    if (View3DDialogState != nullptr) FreeScreenRect(View3DDialogState->SavedPanel.SavedScreen);
    FreeState();
}

}  // namespace zevo
