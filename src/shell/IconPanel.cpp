/*
 * Draws the icon panel and turns pointer movement and clicks on it into hints, captions, page
 * changes and commands. HandleSideAreaZones is the entry during the wait: it decides whether the
 * side menu or the panel has the pointer, repaints what the change requires and passes panel
 * events to HandleToolbarClick. Buttons are numbered from 1, with 0 for none, and their contents
 * are allocated on first use, while their rectangles come separately from LayoutToolbarButtons.
 * SideMenuFlag permits the panel, IconPanelActive says it has the pointer, and ActiveBufferInUse
 * decides whether buttons with negative codes can be used.
 */
#include "shell/IconPanel.h"

#include <algorithm>
#include <cstdlib>

#include "core/ActiveObjects.h"
#include "core/CommandIcons.h"
#include "core/MainWindow.h"
#include "core/NamedBitmaps.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "shell/InputLoop.h"
#include "shell/MenuText.h"
#include "shell/PointerHints.h"
#include "shell/ScreenFrame.h"
#include "shell/ToolbarPages.h"
#include "ui/BitmapButtons.h"
#include "ui/CursorTracking.h"
#include "ui/NotAvailable.h"
#include "ui/PanelFaces.h"

namespace zevo {

std::unique_ptr<TToolbarButtons> ToolbarButtons;
TScreenRect ToolbarButtonRects[kToolbarButtonCount];
uint8_t ToolbarPage = 0;
std::string ToolbarPageCaption;
int16_t ToolbarPageCode = 0;
uint8_t ToolbarRowKinds[kToolbarRows] = {};
std::string ToolbarRowCaptions[kToolbarRows];
uint8_t IconPanelActive = 0;
// Holds the value of ActiveBufferInUse at which the buttons need a repaint, the opposite of the
// one they were drawn with. Drawn while objects are active (1) it becomes 0, and once
// ActiveBufferInUse drops to 0 the two are equal and HandleSideAreaZones refreshes the buttons.
uint8_t IconPanelStale = 0;
// Forces a full redraw the next time the pointer enters the panel; HandleSideAreaZones clears it
// afterwards.
uint8_t IconPanelRepaintPending = 0;
uint8_t SideMenuFlag = 0;
uint8_t InReliefWorkspace = 0;
int16_t RestoreMenuBlock = 0;
// The button last drawn as hovered, counted from 1; 0 for none.
int16_t HoveredIconButton = 0;

namespace {

constexpr uint32_t kPanelColour = platform::MakeColour(192, 192, 255);
constexpr uint32_t kSidePanelColour = platform::MakeColour(220, 220, 255);
constexpr uint32_t kBandLineColour = platform::MakeColour(220, 220, 255);
// The same colours as pixel values of a picture (blue in the low byte).
constexpr uint32_t kPictureKey = 0xC0C0C0;         // red, green, blue 192: a picture's background
constexpr uint32_t kPicturePanelColour = 0xC0C0FF;  // the panel colour

constexpr int kTabStripWidth = 172;
constexpr int kTabStripHeight = 30;
constexpr int kIconSize = 16;
constexpr float kLogoLightening = 3.0f;
constexpr uint16_t kCaptionTextEnabled = 261;
constexpr uint16_t kCaptionTextDisabled = 260;
constexpr uint16_t kPlainLineColour = 7;
constexpr uint16_t kBandTextColour = 1;

bool PanelStyle() { return MenuStyle == 2 || MenuStyle == 3; }

// Dereferences ToolbarButtons without a test, so callers make sure it is allocated and that index
// lies within 1 to kToolbarButtonCount.
const TToolbarButton& Button(int index) { return (*ToolbarButtons)[static_cast<size_t>(index - 1)]; }
const TScreenRect& ButtonRect(int index) { return ToolbarButtonRects[index - 1]; }

// A button that takes clicks now: a positive code, or a negative one while objects are
// active.
bool IsEnabled(int16_t code) { return code > 0 || (code < 0 && ActiveBufferInUse); }

// Drawn raised or normal: a positive code, or any code while objects are active.
bool IsDrawnWhenHovered(int16_t code) { return code > 0 || ActiveBufferInUse; }

// Creates the buttons and the icon table together but tests only the buttons. After
// ResetIconPanel, which drops the buttons alone, the next call also replaces the icon table.
void AllocateToolbarIfMissing() {
    if (ToolbarButtons) return;
    ToolbarButtons = std::make_unique<TToolbarButtons>();
    CommandIconTable = std::make_unique<TCommandIconTable>();
    BuildCommandIconTable(*CommandIconTable);
}

// The first button whose rectangle holds the cursor, borders included; 0 none.
int ButtonUnderCursor() {
    // Columns are 26 pixels apart and their rectangles 26 wide, so neighbours share a border
    // column: x1 + 35 ends the first button and starts the second. The first match wins, which
    // gives it to the left one.
    for (int n = 1; n <= kToolbarButtonCount; ++n) {
        const TScreenRect& r = ButtonRect(n);
        if (CursorX >= r.X1 && CursorX <= r.X2 && CursorY >= r.Y1 && CursorY <= r.Y2) return n;
    }
    return 0;
}

void DrawCaptionOfButton(int index, bool active) {
    const TToolbarButton& b = Button(index);
    DrawIconPanelCaption(b.Caption.str(), active, IsEnabled(b.Code));
}

// The side-menu zone of the wait: the items in use.
TScreenRect SideMenuZone() {
    TScreenRect zone = SideMenuArea;
    // The zone reaches only as far as the items in use: with a last index of 4 it ends 6 pitches
    // and 2 pixels below the top of the area.
    zone.Y2 = static_cast<int16_t>(SideMenuArea.Y1 + kSideMenuItemPitch * (SideMenuLastIndex + 2) + 2);
    return zone;
}

void FollowSideMenu() {
    TrackSideMenuHighlight();
    ChooseSideMenuItem();
}

}  // namespace

// ---- Allocation and layout -------------------------------------------------------------------

void EnsureToolbar() {
    // Tested before allocating, so that a page is built only for a new, empty set of buttons and
    // an existing page is not rebuilt.
    if (ToolbarButtons) return;
    AllocateToolbarIfMissing();
    BuildToolbar(ToolbarPageCode, true);
}

void ClearToolbarPointers() {
    ToolbarButtons.reset();
    CommandIconTable.reset();
    // A remembered button would otherwise refer to contents that no longer exist.
    HoveredIconButton = 0;
}

void FreeToolbar() { ClearToolbarPointers(); }

// Places the buttons row by row from the panel's corner. The first spans x1 + 9 to x1 + 35 and y1
// + 29 to y1 + 55, and the next row starts at y1 + 61, which leaves a strip for the separators. It
// must run again whenever IconPanelArea moves, and it drops the hover state because that belonged
// to the old positions.
void LayoutToolbarButtons() {
    const int x1 = IconPanelArea.X1, y1 = IconPanelArea.Y1;
    for (int n = 1; n <= kToolbarButtonCount; ++n) {
        const int row = (n - 1) / kToolbarColumns, column = (n - 1) % kToolbarColumns;
        TScreenRect& r = ToolbarButtonRects[n - 1];
        r.Visible = 1;
        r.X1 = static_cast<int16_t>(x1 + 9 + 26 * column);
        r.X2 = static_cast<int16_t>(x1 + 35 + 26 * column);
        r.Y1 = static_cast<int16_t>(y1 + 29 + 32 * row);
        r.Y2 = static_cast<int16_t>(y1 + 55 + 32 * row);
    }
    IconPanelActive = 0;
    IconPanelStale = 0;
    HoveredIconButton = 0;
}

void SetToolbarButton(int index, int16_t code, const std::string& caption, const std::string& icon) {
    if (index < 1 || index > kToolbarButtonCount) return;
    // Allocates without EnsureToolbar, which would also build a page while this button is being
    // set.
    AllocateToolbarIfMissing();
    TToolbarButton& b = (*ToolbarButtons)[static_cast<size_t>(index - 1)];
    b.Caption = caption;
    b.Code = code;
    b.IconName = icon;
}

// ---- Drawing ------------------------------------------------------------------------------------

void DrawIconPanel() {
    // An area without width means there is no panel to draw.
    if (!PanelStyle() || IconPanelArea.X2 <= IconPanelArea.X1) return;
    // While the panel is held off, its area is only filled, and neither the buttons nor
    // IconPanelActive are touched.
    if (!SideMenuFlag) {
        FillRectangleRgb(IconPanelArea.X1, IconPanelArea.Y1, IconPanelArea.X2, IconPanelArea.Y2, kSidePanelColour);
        IconPanelStale = 0;
        return;
    }
    HideSoftwareCursor();
    IconPanelActive = 1;
    ClearIconPanel();
    EnsureToolbar();
    // The order matters: the background first, then the strip and the buttons, and the separators
    // last, because their captions reach into the row above.
    DrawToolbarTabStrip();
    DrawIconPanelButtons();
    DrawToolbarRowSeparators();
    IconPanelStale = ActiveBufferInUse ^ 1;
}

void ClearIconPanel() {
    FillRectangleRgb(IconPanelArea.X1, IconPanelArea.Y1, IconPanelArea.X2, IconPanelArea.Y2, kPanelColour);
    DrawIconPanelCaption(ToolbarPageCaption, false, true);
}

// An active caption gets a raised frame and a shaded band, otherwise the frame is sunken and the
// band flat. The text is centred by its width: on a panel from 0 to 180, a text 60 wide starts at
// 60.
void DrawIconPanelCaption(const std::string& text, bool active, bool enabled) {
    if (!PanelStyle() || !SideMenuFlag) return;
    const int x1 = IconPanelArea.X1, y1 = IconPanelArea.Y1, x2 = IconPanelArea.X2, y2 = IconPanelArea.Y2;
    if (active) {
        DrawRaisedEdge(x1, y1 + 1, x2, y2 - 1);
        DrawShadedBand(x1 + 4, y1 + 4, x2 - 4, y1 + 24);
    } else {
        DrawSunkenEdge(x1, y1 + 1, x2, y2 - 1);
        FillRectangleRgb(x1 + 4, y1 + 4, x2 - 4, y1 + 24, kPanelColour);
    }
    SetDrawMode(platform::R2_COPYPEN, enabled ? kCaptionTextEnabled : kCaptionTextDisabled);
    // The small bold font stands about 12 pixels high from the top given.
    DrawSmallBoldText((x1 + x2) / 2 - GetSmallTextWidth(text) / 2, y1 + 12 - 6, text);
    // Puts the copy mode back, so that later drawing does not inherit the text's mode and colour.
    SetCopyMode();
}

void DrawToolbarTabStrip() {
    // Only pages 1 to 5 have a strip picture.
    if (ToolbarPage < 1 || ToolbarPage > 5) return;
    const std::string picture = "_KReiter" + std::to_string(ToolbarPage) + "_8";
    DrawBitmapResourceKeyed(IconPanelArea.X1 + 2, IconPanelArea.Y1 + 28, kTabStripWidth, kTabStripHeight, picture,
                            kPictureKey, kPicturePanelColour);
    if (!ToolbarButtons) return;
    for (int n = 1; n <= kToolbarTabCount; ++n) {
        // The picture shows all tabs, so those without an icon name on this page are painted over.
        if (!Button(n).IconName.empty()) continue;
        const TScreenRect& r = ButtonRect(n);
        FillRectangleRgb(r.X1 + 2, r.Y1 + 4, r.X2 - 4, r.Y2 - 3, kPanelColour);
    }
}

// Mode 0 draws the button flat on the panel, 1 pressed and 2 raised under the pointer. An index
// out of range or a missing toolbar is ignored.
void DrawIconButton(int index, int mode, bool disabled) {
    if (index < 1 || index > kToolbarButtonCount || !ToolbarButtons) return;
    // On a page other than 0 the strip picture stands for the tabs, and drawing them singly would
    // paint over it.
    if (index <= kToolbarTabCount && ToolbarPage != 0) return;
    const TToolbarButton& b = Button(index);
    TScreenRect r = ButtonRect(index);
    if (mode == 0) {
        // A gap, code 0, is not filled, so whatever stands behind it, such as a row caption,
        // survives.
        if (b.Code != 0) FillRectangleRgb(r.X1, r.Y1, r.X2, r.Y2, kPanelColour);
    } else {
        DrawButton("", r, kColourFace, kColourBlack, mode == 1);
    }
    if (b.IconName.empty()) return;
    const int x = r.X1 + 5, y = r.Y1 + 5;
    if (disabled)
        DrawBitmapResource(x, y, kIconSize, kIconSize, b.IconName.str(), platform::NOTSRCCOPY);
    else if (mode != 0)
        DrawBitmapResource(x, y, kIconSize, kIconSize, b.IconName.str(), platform::SRCCOPY);
    else
        DrawBitmapResourceKeyed(x, y, kIconSize, kIconSize, b.IconName.str(), kPictureKey, kPicturePanelColour);
}

void DrawIconPanelButtons() {
    if (!ToolbarButtons) return;
    // Finds the top of the last button with a positive code; rows run downwards, so this is the
    // lowest such row. The logo starts 16 pixels below that top, and it is left out when no button
    // has a positive code.
    int lastEnabledTop = -1;
    for (int n = 1; n <= kToolbarButtonCount; ++n) {
        const int16_t code = Button(n).Code;
        DrawIconButton(n, 0, code <= 0 && !ActiveBufferInUse);
        if (code > 0) lastEnabledTop = ButtonRect(n).Y1;
    }
    if (lastEnabledTop >= 0)
        DrawLogoPicture(IconPanelArea.X1, static_cast<int16_t>(lastEnabledTop + 16), IconPanelArea.X2,
                        IconPanelArea.Y2, kLogoLightening);
}

void DrawToolbarRowSeparators() {
    const int x1 = IconPanelArea.X1, x2 = IconPanelArea.X2;
    for (int k = 0; k <= 18; ++k) {
        // Line k lies just above button row k: k = 1 gives y1 + 58, between the end of the first
        // row at 55 and the start of the second at 61.
        const int y = IconPanelArea.Y1 + 32 * (k + 1) - 6;
        switch (ToolbarRowKinds[k]) {
            case kRowEtchedLine: DrawSeparatorLine(x1 + 4, y, x2 - 4); break;
            case kRowPlainLine:
                SetDrawMode(platform::R2_COPYPEN, kPlainLineColour);
                DrawLine(x1 + 4, y, x2 - 4, y);
                break;
            case kRowCaptionBand:
                SetCopyMode();
                SetPenRgb(kBandLineColour);
                DrawLine(x1 + 7, y + 1, x2 - 5, y + 1);
                SetDrawMode(platform::R2_COPYPEN, kBandTextColour);
                // The text starts 12 pixels above the line and so stands inside button row k - 1,
                // which needs gaps at that place.
                DrawSmallBoldText(x1 + 12, y - 12, ToolbarRowCaptions[k]);
                break;
            default: break;
        }
    }
    SetCopyMode();
}

// Repaints only the buttons with negative codes, since only their look depends on active objects.
// The strip and the separators are drawn again around them, without clearing the panel.
void RefreshIconPanelStates() {
    if (!PanelStyle() || !SideMenuFlag || !IconPanelActive) return;
    EnsureToolbar();
    DrawToolbarTabStrip();
    for (int n = 1; n <= kToolbarButtonCount; ++n)
        if (Button(n).Code < 0) DrawIconButton(n, 0, !ActiveBufferInUse);
    DrawToolbarRowSeparators();
    IconPanelStale = ActiveBufferInUse ^ 1;
}

// ---- The pointer -----------------------------------------------------------------------------------

void ReleaseHoveredIconButton() {
    if (HoveredIconButton == 0) return;
    // A button that was not highlighted on entry needs no redraw; only the caption goes back to
    // that of the page.
    if (ToolbarButtons && IsDrawnWhenHovered(Button(HoveredIconButton).Code))
        DrawIconButton(HoveredIconButton, 0, false);
    DrawIconPanelCaption(ToolbarPageCaption, false, true);
    HoveredIconButton = 0;
}

// Called for plain movement as well as for clicks. It first updates the hint, then either carries
// out a click or moves the highlight to the button under the pointer.
void HandleToolbarClick() {
    if (!PanelStyle() || !SideMenuFlag) return;
    const int n = ButtonUnderCursor();
    // In the strips between rows and at the panel's edge there is no button, so the hint and the
    // highlight end there.
    if (n == 0) {
        UpdatePointerHint(0, 0);
        ReleaseHoveredIconButton();
        return;
    }
    EnsureToolbar();
    // A copy, not a reference: BuildToolbar below refills the buttons, while the tests after it
    // still need the code that was clicked.
    const int16_t code = Button(n).Code;
    if (n <= kToolbarTabCount)
        UpdatePointerHint(3, code != 0 ? static_cast<int16_t>(code + 9900) : 0);
    else
        UpdatePointerHint(3, static_cast<int16_t>(std::abs(int{code})));

    if (MouseButtons != 0) {
        if (code <= 0 && !ActiveBufferInUse) return;  // a disabled button or a gap
        HideSoftwareCursor();
        ResetPointerHint();
        DrawIconButton(n, 1, false);
        CommandCode = static_cast<uint16_t>(std::abs(int{code}));
        NoteChosenCommand(CommandCode, Button(n).Caption.str());
        MapMiddleClickCommand();
        // The command is carried out only after the mouse button is released, so the same press
        // cannot also act on what is drawn next.
        TrackUntilButtonsReleased();
        DrawIconButton(n, 0, false);
        // A tab changes the page right here and leaves CommandReady alone, so the wait goes on.
        // Other buttons, and tabs with codes from 9998 up, are handed to the command loop.
        if (n <= kToolbarTabCount && code < 9998) {
            BuildToolbar(code, true);
            // In the relief workspace, tab codes up to 10 are also remembered as the menu block to
            // return to.
            if (InReliefWorkspace && code <= 10) RestoreMenuBlock = code;
            // The new page is drawn on a clean panel: the pictures and separators of the
            // old page would otherwise stay where the new one has gaps.
            ClearIconPanel();
            DrawToolbarTabStrip();
            DrawIconPanelButtons();
            DrawToolbarRowSeparators();
            HoveredIconButton = 0;
        } else {
            CommandReady = 1;
        }
        return;
    }
    // Resting on the same button draws nothing, which avoids flicker.
    if (n == HoveredIconButton) return;
    if (IsDrawnWhenHovered(code)) DrawIconButton(n, 2, false);
    if (HoveredIconButton != 0 && IsDrawnWhenHovered(Button(HoveredIconButton).Code))
        DrawIconButton(HoveredIconButton, 0, false);
    DrawCaptionOfButton(n, true);
    HoveredIconButton = static_cast<int16_t>(n);
}

// Returns true when the pointer was dealt with here and false when the caller has to handle it.
// The first half covers a panel that has the pointer already, the second half the change from
// elsewhere to the side menu or the panel.
bool HandleSideAreaZones() {
    bool handled = false;
    if (!PanelStyle()) IconPanelActive = 0;
    const TScreenRect zone = SideMenuZone();
    // With many items the side menu reaches down into the panel, and each then has to be redrawn
    // when the pointer changes over to it.
    const bool overlap = zone.Y2 >= IconPanelArea.Y1;
    if (IconPanelActive) {
        if (IsPointerInRect(IconPanelArea)) {
            HandleToolbarClick();
            return true;
        }
        UpdatePointerHint(0, 0);
        ReleaseHoveredIconButton();
        if (IsPointerInRect(zone)) {
            // In menu style 2 the side menu is not followed from here while the panel is
            // permitted; in style 3 it takes over from the panel.
            if (MenuStyle == 2) return false;
            IconPanelActive = 0;
            DrawIconPanelCaption(ToolbarPageCaption, false, true);
            if (overlap) DrawSideMenu();
            FollowSideMenu();
            handled = true;
        }
        return handled;
    }
    ReleaseHoveredIconButton();
    if (IsPointerInRect(zone)) {
        if (MenuStyle == 2 && SideMenuFlag) return false;
        FollowSideMenu();
        return true;
    }
    UpdatePointerHint(0, 0);
    if (IsPointerInRect(IconPanelArea) && SideMenuFlag) {
        IconPanelActive = 1;
        // A full redraw is needed when the menu may have covered the panel or one is pending;
        // otherwise the buttons are refreshed only if active objects have come or gone since they
        // were drawn.
        if (overlap || IconPanelRepaintPending)
            DrawIconPanel();
        else if (ActiveBufferInUse == IconPanelStale)
            RefreshIconPanelStates();
        IconPanelRepaintPending = 0;
        DrawIconPanelCaption(ToolbarPageCaption, false, true);
        // Handled in the same pass, so the button under the pointer reacts as soon as the panel is
        // entered.
        HandleToolbarClick();
        handled = true;
    }
    return handled;
}

// Returns the old flag for ReleaseIconPanelHold. Holds can be nested if released in reverse order:
// an inner hold gets 0 and puts 0 back, and the panel stays off until the outer one is released.
uint8_t HoldIconPanelOff() {
    const uint8_t held = SideMenuFlag;
    SideMenuFlag = 0;
    IconPanelActive = 0;
    return held;
}

// Only permits the panel again; it becomes active when it is next drawn or the pointer enters it.
void ReleaseIconPanelHold(uint8_t held) { SideMenuFlag = held; }

std::string FindCommandIconEnsured(uint16_t code) {
    // The icon table is created together with the buttons, so this must come before the lookup.
    EnsureToolbar();
    std::string name;
    int16_t copy = static_cast<int16_t>(code);
    FindCommandIcon(copy, name);
    return name;
}

void ResetIconPanel() {
    ToolbarButtons.reset();
    for (TScreenRect& r : ToolbarButtonRects) r = TScreenRect{};
    ToolbarPage = 0;
    ToolbarPageCaption.clear();
    ToolbarPageCode = 0;
    for (uint8_t& kind : ToolbarRowKinds) kind = 0;
    for (std::string& caption : ToolbarRowCaptions) caption.clear();
    IconPanelActive = 0;
    IconPanelStale = 0;
    IconPanelRepaintPending = 0;
    SideMenuFlag = 0;
    InReliefWorkspace = 0;
    RestoreMenuBlock = 0;
    HoveredIconButton = 0;
}

}  // namespace zevo
