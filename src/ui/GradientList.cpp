/*
 * Shows the stored gradients as strips with buttons and turns clicks into previews, reversals and
 * edits. ChooseGradient reads the section into a local copy, RunGradientListPanel changes that
 * copy, and only a true result leads to the two writes and ApplyReliefPalette. The palette is
 * shared state: each strip and each preview loads its own gradient into it before drawing. The
 * panel is closed before an action and drawn anew afterwards, which also rebuilds the button
 * rectangles.
 */
#include "ui/GradientList.h"

#include <string>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "ui/BitmapButtons.h"
#include "ui/GradientEditor.h"
#include "ui/PanelFaces.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr int16_t kMsgCaption = 3367;
constexpr int kCancelButton = 0;
constexpr int kOkButton = 1;
constexpr uint16_t kNumberColour = 12;
constexpr int kRowHeight = 24;

int16_t Short(int v) { return static_cast<int16_t>(v); }

TScreenRect Rect(int x1, int y1, int x2, int y2) { return TScreenRect{1, Short(x1), Short(y1), Short(x2), Short(y2)}; }

// All four edges count, so neighbouring buttons share a line of pixels; FirstButtonAt settles this
// by taking the lower index.
bool Inside(const TScreenRect& r, int x, int y) { return r.X1 <= x && x <= r.X2 && r.Y1 <= y && y <= r.Y2; }

TUserGradients ReadStoredGradients() {
    // Zeroed first, so bytes that the read does not fill are 0 and not chance values.
    TUserGradients gradients{};
    ReadParamSection(kUserGradientSection, &gradients, sizeof gradients);
    return gradients;
}

// The relief colour scheme := the kind of the chosen gradient (nothing for none).
void StoreGradientChoice(int16_t chosen) {
    if (chosen < 0 || chosen >= kUserGradientCount) return;
    // The whole section is read, one field changed and all of it written back, so the other screen
    // settings survive.
    TScreenSettings screen{};
    ReadParamSection(kScreenSection, &screen, sizeof screen);
    screen.ReliefColourScheme = static_cast<int16_t>(kReliefGradient0 + chosen);
    WriteParamSection(kScreenSection, &screen, sizeof screen);
}

// A plain button with a 16 x 16 bitmap 5 pixels in.
void DrawSmallPictureButton(TScreenRect& button, const char* bitmap) {
    DrawButton("", button, kColourFace, kColourBlack, false);
    DrawBitmapResource(button.X1 + 5, button.Y1 + 5, 16, 16, bitmap, platform::SRCCOPY);
}

int FirstButtonAt(const TGradientListButtons& buttons, int x, int y) {
    for (int i = 0; i < kGradientListButtons; ++i) {
        // Rectangles cleared by DrawGradientListPanel have Visible 0 and are passed over here.
        const TScreenRect& b = buttons[static_cast<size_t>(i)];
        if (b.Visible != 0 && Inside(b, x, y)) return i;
    }
    return -1;
}

}  // namespace

void LoadStoredGradient(int16_t n) {
    if (n < 0 || n >= kUserGradientCount) return;
    LoadGradientPalette(ReadStoredGradients().Gradients[n]);
}

void PreviewGradient(const TGradientRecord& gradient, TReliefRedrawRoutine redraw, uint8_t viewMode) {
    LoadGradientPalette(gradient);
    if (redraw) redraw("", viewMode);
}

void ToggleGradientReversed(TGradientRecord& gradient, TReliefRedrawRoutine redraw, uint8_t viewMode) {
    // The flag changes in the caller's record itself; any non-zero value counts as set and becomes
    // 0.
    gradient.Reversed = gradient.Reversed != 0 ? 0 : 1;
    PreviewGradient(gradient, redraw, viewMode);
}

void DrawGradientButton(const TScreenRect& button, const TGradientRecord& gradient) {
    // DrawPaletteStrip receives only a rectangle, so its colours come from the palette loaded
    // here. That palette stays loaded after the strip is drawn.
    LoadGradientPalette(gradient);
    SetFillStyle(0, kColourFace);
    DrawPaletteStrip(Short(button.X1 + 2), Short(button.Y1 + 2), Short(button.X2 - 2), Short(button.Y2 - 2));
}

void DrawGradientListPanel(int16_t count, TPopupPanel& panel, TGradientListButtons& buttons,
                           const TUserGradients& gradients) {
    SwitchToArrowCursor();
    int top = CursorY - 64, bottom = CursorY + 160;
    if (bottom > GraphicArea.Y2) {
        // The panel moves up as a whole and keeps its height of 224: with CursorY 700 and a lower
        // limit of 767, 636 to 860 becomes 543 to 767.
        top -= bottom - GraphicArea.Y2;
        bottom = GraphicArea.Y2;
    }
    panel.X1 = Short(ScreenWidth - 200);
    panel.X2 = ScreenWidth;
    panel.Y1 = Short(top);
    panel.Y2 = Short(bottom);
    panel.Rows = Short((bottom - top) / 16 + 1);
    OpenPanel(panel);
    const int left = panel.X1, right = panel.X2;
    // The positions are read back from the panel after it is opened, so boxes and buttons follow
    // the values it holds then.
    top = panel.Y1;
    DrawPanelBoxShaded(left, top, right, panel.Y2, GetMessageText(kMsgCaption, 20), right - 52);
    // With a count below 8 the buttons of the remaining gradients must not react, so all start out
    // invisible.
    for (TScreenRect& b : buttons) b = TScreenRect{};
    MakeCancelButton(Short(right - 28), Short(top + 4), buttons[kCancelButton]);
    MakeOkButton(Short(right - 52), Short(top + 4), buttons[kOkButton]);
    if (count > kUserGradientCount) count = kUserGradientCount;
    for (int i = 0; i < count; ++i) {
        // Row 0 starts 28 pixels below the top; row 7 starts at 196 and ends at 220, just inside
        // the height of 224.
        const int y = top + kRowHeight * (i + 1) + 4;
        TScreenRect& strip = buttons[static_cast<size_t>(2 + 3 * i)];
        TScreenRect& reverse = buttons[static_cast<size_t>(3 + 3 * i)];
        TScreenRect& edit = buttons[static_cast<size_t>(4 + 3 * i)];
        strip = Rect(left + 4, y, right - 52, y + kRowHeight);
        reverse = Rect(right - 52, y, right - 28, y + kRowHeight);
        edit = Rect(right - 28, y, right - 4, y + kRowHeight);
        DrawButton("", strip, kColourFace, kColourBlack, false);
        DrawGradientButton(strip, gradients.Gradients[i]);
        SetDrawMode(platform::R2_COPYPEN, kNumberColour);
        DrawLabelText(strip.X1 + 4, y + 8, std::to_string(i + 1));
        DrawSmallPictureButton(reverse, "_GRAFINVERS");
        DrawSmallPictureButton(edit, "Eingabe");
    }
    SetCopyMode();
}

bool RunGradientListPanel(int16_t& chosen, TReliefRedrawRoutine redraw, uint8_t viewMode, TUserGradients& gradients,
                          TGradientListButtons& buttons, TPopupPanel& panel) {
    chosen = -1;
    DrawGradientListPanel(kUserGradientCount, panel, buttons, gradients);
    for (;;) {
        int16_t x = 0, y = 0;
        ReadMouse(x, y);
        if (MouseButtons == kMouseRight) {
            ClosePanel(panel);
            return false;
        }
        // Without a left click, or with one beside the buttons, hit is -1 and the loop waits for
        // the next message.
        const int hit = MouseButtons == kMouseLeft ? FirstButtonAt(buttons, x, y) : -1;
        if (hit < 0) {
            WaitForMessage();
            continue;
        }
        WaitMouseButtonsUp();
        // The panel goes before the action, because a preview redraws the view beneath it.
        ClosePanel(panel);
        if (hit == kCancelButton) return false;
        if (hit == kOkButton) return true;
        // Two fixed buttons come first, then three per gradient: hit 12 gives 10, so i is 3 and
        // the remainder 1 means reverse.
        const int i = (hit - 2) / 3;
        TGradientRecord& gradient = gradients.Gradients[i];
        switch ((hit - 2) % 3) {
            case 0: PreviewGradient(gradient, redraw, viewMode); break;
            case 1: ToggleGradientReversed(gradient, redraw, viewMode); break;
            default: EditGradient(gradient, redraw, viewMode); break;
        }
        // Set after any of the three actions, even when the editor was left with Cancel.
        chosen = static_cast<int16_t>(i);
        WaitMouseButtonsUp();
        DrawGradientListPanel(kUserGradientCount, panel, buttons, gradients);
    }
}

void ChooseGradient(TReliefRedrawRoutine redraw) {
    TUserGradients gradients = ReadStoredGradients();
    int16_t chosen = -1;
    TGradientListButtons buttons{};
    TPopupPanel panel;
    if (!RunGradientListPanel(chosen, redraw, ViewMode, gradients, buttons, panel)) return;
    // Both writes come before ApplyReliefPalette, which gets no argument. With no gradient picked
    // the scheme stays as stored, yet the palette is still applied and replaces the preview.
    WriteParamSection(kUserGradientSection, &gradients, sizeof gradients);
    StoreGradientChoice(chosen);
    ApplyReliefPalette();
}

}  // namespace zevo
