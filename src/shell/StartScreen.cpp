#include "shell/StartScreen.h"

#include <algorithm>
#include <string>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/BitmapFiles.h"
#include "platform/Dc.h"
#include "shell/LanguageSwitch.h"
#include "shell/ProgramMenu.h"
#include "shell/ProjectCommands.h"
#include "signs/LayoutLimitsDialog.h"
#include "ui/BitmapButtons.h"
#include "ui/CurrentLayer.h"
#include "ui/CursorTracking.h"
#include "ui/NotAvailable.h"
#include "ui/Palettes.h"
#include "ui/PanelFaces.h"
#include "ui/Sounds.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

constexpr int16_t kRows = 14;
constexpr int kButtonSize = 24;
constexpr int kMinTextWidth = 320;
constexpr uint8_t kArrowShape = 4;
constexpr int kNewDrawing = 1, kOpenDrawing = 2, kSwitchButton = 4, kVariantButton = 5;
constexpr int32_t kNewDrawingAllBits = 0xFFFF | kNewReliefAside;
constexpr uint16_t kNewDrawingCommand = 38;
constexpr int16_t kMsgCaption = 1153;
constexpr int16_t kButtonTexts[kStartButtonCount] = {1148, 1149, 1150, 1152, 3530};
constexpr const char* kProductName = "ZEVO";

std::string ButtonText(int k) { return MessageCaption(kButtonTexts[k - 1], kMessageReadLength); }

std::string ButtonPicture(int k) {
    switch (k) {
        case 1: return "NEUGRAF";
        case 2: return "OEFFNEN";
        case 3: return "LETZTEGR";
        case 4: return StartScreenOn() ? "AUSWAHL" : "NOTAUSW";
        default: return "FlaggeDeut";
    }
}

int16_t Short(int v) { return static_cast<int16_t>(v); }

}  // namespace

void LayoutStartScreen(TPopupPanel& panel) {
    int widest = kMinTextWidth;
    for (int k = 1; k <= 4; ++k) widest = std::max(widest, GetLabelTextWidth(ButtonText(k)));
    const int width = widest + 80;
    panel = TPopupPanel{};
    panel.X1 = Short((ScreenWidth + 1) / 2 - width / 2);
    panel.X2 = Short(panel.X1 + width);
    panel.Y1 = Short(((ScreenHeight + 1) / 2 / 16 - 7) * 16);
    panel.Y2 = Short(panel.Y1 + kRows * 16 - 1);
    panel.Rows = kRows;
}

TScreenRect StartButtonRect(const TPopupPanel& panel, int k) {
    TScreenRect r;
    r.Visible = 1;
    r.X1 = Short(panel.X1 + 16);
    r.Y1 = Short(panel.Y1 + 48 + 32 * (k - 1));
    r.X2 = Short(r.X1 + kButtonSize - 1);
    r.Y2 = Short(r.Y1 + kButtonSize - 1);
    return r;
}

int StartButtonAt(const TPopupPanel& panel, int x, int y) {
    // A row answers across its text up to the frame, not only on its small button.
    const int right = panel.X2 - 6;
    for (int k = 1; k <= kStartButtonCount; ++k) {
        const TScreenRect r = StartButtonRect(panel, k);
        if (x >= r.X1 && x <= right && y >= r.Y1 && y <= r.Y2) return k;
    }
    return 0;
}

void DrawStartButton(const TPopupPanel& panel, int k, bool pressed) {
    HideSoftwareCursor();
    TScreenRect r = StartButtonRect(panel, k);
    DrawButton("", r, kColourFace, kColourBlack, pressed);
    DrawBitmapResource(r.X1 + 4, r.Y1 + 4, 16, 16, ButtonPicture(k), platform::SRCCOPY);
}

void DrawStartScreen(const TPopupPanel& panel) {
    HideSoftwareCursor();
    DrawPanelBox(panel.X1, panel.Y1, panel.X2, panel.Y2, MessageCaption(kMsgCaption, kMessageReadLength) + " " + kProductName);
    // The ramp fills the field below the caption bar; a black frame around it.
    const int16_t top = Short(panel.Y1 + 30), bottom = Short(panel.Y2 - 6);
    DrawPaletteRamp(top, Short(panel.X1 + 6), top, Short(panel.X2 - 6), bottom);
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    DrawFrameRect(panel.X1 + 5, top - 1, panel.X2 - 5, bottom + 1);
    for (int k = 1; k <= kStartButtonCount; ++k) {
        DrawStartButton(panel, k, false);
        SetDrawMode(platform::R2_COPYPEN, kColourBlack);
        DrawLabelText(panel.X1 + 48, panel.Y1 + 56 + 32 * (k - 1), ButtonText(k));
    }
    SetCopyMode();
}

void ShowStartScreen() {
    if (ViewEvent != 0 || !StartScreenOn()) return;
    HideSoftwareCursor();
    TPopupPanel panel;
    LayoutStartScreen(panel);
    OpenPanel(panel);
    DrawStartScreen(panel);
    const uint8_t keptShape = CursorShape;
    // Escape on the panel sets the cancel code of a command; the screen is none.
    const int32_t keptError = CalcErrorCode;
    CursorShape = kArrowShape;
    WaitMouseButtonsUp();
    int chosen = 0;
    for (;;) {
        TrackCursorWithReadout();
        if (ViewEvent != 0) {
            // The view was redrawn over the panel: what the save-under holds is stale.
            PlaySoundEvent(-1);
            FreeScreenRect(panel.SavedScreen);
            panel.SavedScreen = nullptr;
            CursorShape = keptShape;
            CalcErrorCode = keptError;
            return;
        }
        // The desktop's close request stays pending: the command wait turns it into the
        // quit command and its question.
        if (CloseRequested || MouseButtons == kMouseRight) break;
        const int k = MouseButtons == kMouseLeft ? StartButtonAt(panel, CursorX, CursorY) : 0;
        if (k == kSwitchButton) {
            DrawStartButton(panel, k, true);
            FlipStartScreen();
            WaitMouseButtonsUp();
            DrawStartButton(panel, k, false);
        } else if (k == kVariantButton) {
            // The variant's repaint redraws the whole window: the panel is put away first
            // and opened again over the new menus, so that its save-under stays true.
            WaitMouseButtonsUp();
            ClosePanel(panel);
            ChooseMenuVariant();
            OpenPanel(panel);
            DrawStartScreen(panel);
        } else if (k != 0) {
            chosen = k;
            break;
        } else if (KeyQueueCount == 0 && !CloseRequested) {
            // Nothing to act on: the next input is awaited (a close request arrives with it).
            WaitForMessage();
        }
    }
    if (chosen != 0) DrawStartButton(panel, chosen, true);
    CursorShape = keptShape;
    CalcErrorCode = keptError;
    WaitMouseButtonsUp();
    PlaySoundEvent(-1);
    ClosePanel(panel);
    if (chosen == kNewDrawing) {
        // The button does what "Neue Zeichnung" of the file menu does.
        const CommandCaptionScope scope(kNewDrawingCommand, ButtonText(kNewDrawing));
        SaveBeforeOpening();
        NewDrawing(kNewDrawingAllBits);
        ShowLayoutLimitsMenu();
    } else if (chosen == kOpenDrawing) {
        SaveBeforeOpening();
        ImportVectorFile(0);
        ClearStatusLine();
    }
}

}  // namespace zevo
