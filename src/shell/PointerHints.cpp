/*
 * Explains the screen element under the cursor in two ways that share no state. The delayed hint
 * is a small state machine polled by the command wait: a changed element restarts a clock, and an
 * unchanged one is measured against the configured delay until its help popup opens. The immediate
 * hints look up a button or layer row by cursor position and draw one line of text in a common
 * panel. Because of that panel, opening one immediate hint first closes the other, so at most one
 * of ButtonHintShown and LayerHintRow is set.
 */
#include "shell/PointerHints.h"

#include <string>

#include "core/ActiveObjects.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "shell/MenuBar.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "ui/CurrentLayer.h"
#include "ui/GraphicToolbar.h"
#include "ui/HelpViewer.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"

namespace zevo {

THintState PointerHint;
TPopupPanel ButtonHintPanel;
// Must be -1 while no button hint is open: CloseButtonHint takes a value from 0 up as an open
// panel.
int16_t ButtonHintShown = -1;
int16_t LayerHintRow = -1;
TestSeam<bool(int16_t, TPopupPanel&)> ShowHelpPopupTestSeam{ShowHelpPopup};
TestSeam<uint32_t()> PointerHintClockTestSeam{GetTickCountMs};

namespace {

constexpr uint16_t kHintTextColour = 274;
constexpr int16_t kMsgLayer = 1511;
constexpr int16_t kMsgCurrentLayer = 5215;
constexpr int kLayerRowPitch = 20;

// The hint delay of the screen settings in tenths of a second.
int16_t HintDelay() {
    TScreenSettings s3;
    // Read anew on each call, so a changed setting counts from the next pass on.
    ReadParamSection(kScreenSection, &s3, sizeof s3);
    return s3.HintDelay;
}

TScreenRect Rect(int x1, int y1, int x2, int y2) {
    return TScreenRect{1, static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                       static_cast<int16_t>(y2)};
}

// An element of the button hint: its rectangle (nullptr for a menu-bar switch, whose place
// follows ScreenWidth), its message and the length it is read at.
struct TButtonHint {
    // Points at the live rectangle, so a button moved or hidden at run time is tested at its
    // present place. ElementUnderCursor dereferences it without a test, so each row of
    // kButtonHints needs one.
    const TScreenRect* rect;
    int16_t message;
    int16_t length;
};

// Elements 1 ... 19 in the order they are tested; 20 ... 23 are the switches.
const TButtonHint kButtonHints[] = {
    {&GraphicToolbarButtons[kToolbarLayerButton], 2927, 39},
    {&HelpButtonRect, 2928, 39},
    {&ParameterButtonRect, 287, 29},
    {&BackgroundButtonRect, 2028, 29},
    {&SelectButtonRect, 1459, 20},
    {&PanButtonRect, 2779, 29},
    {&ExtentsButtonRect, 2929, 39},
    {&RedrawButtonRect, 2930, 39},
    {&GraphicToolbarButtons[kToolbarNormalViewButton], 2776, 29},
    {&GraphicToolbarButtons[kToolbarZoomOutButton], 2778, 29},
    {&GraphicToolbarButtons[kToolbarZoomInButton], 2777, 29},
    {&GraphicToolbarButtons[kToolbarPathWidthButton], 1667, 20},
    {&GraphicToolbarButtons[kToolbarStartPointsButton], 2931, 39},
    {&GraphicToolbarButtons[kToolbarSearchButton], 2932, 39},
    {&ExportButtonRect, 2933, 39},
    {&PrintButtonRect, 756, 29},
    {&SaveButtonRect, 1686, 20},
    {&RedoButtonRect, 2934, 39},
    {&UndoButtonRect, 2935, 39},
};
// Taken from the table, 19 at present. The switches are numbered after it, so an added row shifts
// their numbers.
constexpr int kNamedElements = static_cast<int>(sizeof kButtonHints / sizeof kButtonHints[0]);

// The switch elements 20 ... 23: the run indicator, the layer kind, the work layers and
// the path layers (the last two only while shown).
struct TSwitchHint {
    // left is the farther edge: with ScreenWidth 1000 the pair 50, 25 covers x = 950 to 975.
    int left, right;  // offsets from ScreenWidth
    uint8_t shownBit;  // 0: always
    int16_t message;
};
constexpr TSwitchHint kSwitchHints[] = {
    {25, 0, 0, 2936},
    {50, 25, 0, 2937},
    {76, 51, kSwitchWorkLayersShown, 2938},
    {101, 76, kSwitchPathLayersShown, 2939},
};

// The element under the cursor (1 ... 23, 0 none), with its rectangle and text.
int ElementUnderCursor(TScreenRect& rect, std::string& text) {
    // The first hit wins, so where rectangles overlap the earlier row decides. The result is the
    // row index plus 1, which keeps 0 free for no element.
    for (int i = 0; i < kNamedElements; ++i) {
        const TScreenRect& r = *kButtonHints[i].rect;
        // A hidden button lies outside the window, from x = ScreenWidth on.
        if (r.X1 >= ScreenWidth) continue;
        if (!IsCursorInRect(r)) continue;
        rect = r;
        text = GetMessageText(kButtonHints[i].message, static_cast<int16_t>(-kButtonHints[i].length));
        return i + 1;
    }
    for (int i = 0; i < 4; ++i) {
        const TSwitchHint& s = kSwitchHints[i];
        // A switch whose bit is clear is passed over, so its empty place on the bar gives no hint.
        if (s.shownBit != 0 && !(MenuBarSwitchFlags & s.shownBit)) continue;
        const TScreenRect r = Rect(ScreenWidth - s.left, 0, ScreenWidth - s.right, 25);
        if (!IsCursorInRect(r)) continue;
        rect = r;
        text = GetMessageText(s.message, -39);
        // The first switch gives 19 + 1 + 0 = 20, the last 19 + 1 + 3 = 23.
        return kNamedElements + 1 + i;
    }
    return 0;
}

// The shared panel with one line of text, two rows high, its left edge at x1 (moved left
// to end at the window's edge when it would pass it).
void OpenHintPanel(int x1, int y1, const std::string& text) {
    // With ScreenWidth 1000, x1 = 950 and a text 90 wide, x2 would be 1050; both edges move left
    // by 50 and the panel spans 900 to 1000.
    int x2 = x1 + GetLabelTextWidth(text) + 10;
    if (x2 > ScreenWidth) {
        x1 -= x2 - ScreenWidth;
        x2 = ScreenWidth;
    }
    ButtonHintPanel.X1 = static_cast<int16_t>(x1);
    ButtonHintPanel.Y1 = static_cast<int16_t>(y1);
    ButtonHintPanel.X2 = static_cast<int16_t>(x2);
    ButtonHintPanel.Y2 = static_cast<int16_t>(y1 + 22);
    ButtonHintPanel.Rows = 2;
    // Comes before the drawing, since the screen under the panel has to be kept before box and
    // text cover it.
    OpenPanel(ButtonHintPanel);
    DrawInsetBox(ButtonHintPanel.X1, ButtonHintPanel.Y1, ButtonHintPanel.X2, ButtonHintPanel.Y2);
    SetDrawMode(platform::R2_COPYPEN, kHintTextColour);
    DrawLabelText(ButtonHintPanel.X1 + 5, ButtonHintPanel.Y1 + 7, text);
}

}  // namespace

// ---- The delayed hint ------------------------------------------------------------------------

void UpdatePointerHint(int16_t kind, int16_t code) {
    const uint32_t now = PointerHintClockTestSeam();
    // Kind is compared as well as Code, so the same command in two menus gets a delay of its own
    // in each.
    if (kind != PointerHint.Kind || code != PointerHint.Code) {
        if (PointerHint.Shown > 0) CloseHelpPanel(PointerHint.Panel);
        PointerHint.StartTick = now;
        PointerHint.Kind = kind;
        PointerHint.Code = code;
        PointerHint.Shown = 0;
        PointerHint.PanelOpen = 0;
        return;
    }
    // An open popup is left alone, and an element without a topic waits without opening one.
    if (PointerHint.Shown != 0 || code <= 0) return;
    const int16_t delay = HintDelay();
    if (delay <= 0) return;
    // The unsigned difference stays right when the millisecond count wraps round to 0. A delay of
    // 5 gives 500, so the popup opens from 501 ms on.
    if (now - PointerHint.StartTick <= static_cast<uint32_t>(delay) * 100u) return;
    ShowHelpPopupTestSeam(code, PointerHint.Panel);
    // Set whatever the popup call returned, so a topic is requested once per stay on an element
    // and not on every pass.
    PointerHint.Shown = 1;
    PointerHint.PanelOpen = 1;
}

void ResetPointerHint() {
    if (PointerHint.Shown > 0 && PointerHint.PanelOpen > 0) CloseHelpPanel(PointerHint.Panel);
    PointerHint.StartTick = PointerHintClockTestSeam();
    PointerHint.Code = 0;
    PointerHint.Kind = 0;
    PointerHint.Shown = 0;
    PointerHint.PanelOpen = 0;
}

void CloseHintOutsideMenus() {
    const bool onBar = IsCursorInRect(MenuBarArea);
    const bool onSideMenu = IsCursorInRect(SideMenuArea);
    const bool onIcons = IsCursorInRect(IconPanelArea);
    bool inside = false;
    switch (MenuStyle) {
        case 1: inside = onSideMenu || onBar; break;
        case 2: inside = onIcons || onBar; break;
        case 3: inside = onSideMenu || onIcons || onBar; break;
        default: break;
    }
    if (!inside) UpdatePointerHint(0, 0);
}

// ---- Immediate hints --------------------------------------------------------------------------

void ShowButtonHint(bool helpMode) {
    TScreenRect element;
    std::string text;
    const int number = ElementUnderCursor(element, text);
    if (number == 0 || helpMode) {
        CloseButtonHint();
        return;
    }
    // Without this return the panel would be closed and drawn again on every pass over the same
    // element.
    if (number == ButtonHintShown) return;
    // Both closings come before the new panel, because OpenHintPanel overwrites the position in
    // ButtonHintPanel that the closing still needs.
    CloseButtonHint();
    CloseLayerHint();
    OpenHintPanel(element.X2 + 2, element.Y2 + 2, text);
    ButtonHintShown = static_cast<int16_t>(number);
}

void CloseButtonHint() {
    if (ButtonHintShown < 0) return;
    ClosePanel(ButtonHintPanel);
    ButtonHintShown = -1;
}

void ShowLayerHint() {
    const TScreenRect& column = LayerColumnArea;
    // Division truncates towards 0, so a cursor up to 19 pixels above the column also gives row 0;
    // the test of CursorY below sorts that out. With Y1 = 100, a CursorY of 145 gives row 2.
    const int row = (CursorY - column.Y1) / kLayerRowPitch;
    if (CursorY < column.Y1 || row > MaxLayer || CursorX < column.X1 || CursorX > column.X2) {
        CloseLayerHint();
        return;
    }
    if (row == LayerHintRow) return;
    const std::string text = LayerHintText(row);
    CloseLayerHint();
    CloseButtonHint();
    OpenHintPanel(column.X2 + 1, column.Y1 + kLayerRowPitch * row - 1, text);
    LayerHintRow = static_cast<int16_t>(row);
}

std::string LayerHintText(int row) {
    constexpr int kLayerCounts = static_cast<int>(sizeof LayerRecordCount / sizeof LayerRecordCount[0]);
    // A row outside the array counts as 0 instead of being read past its end.
    int32_t count = row >= 0 && row < kLayerCounts ? LayerRecordCount[row] : 0;
    if (row == CurrentLayer && ActiveBufferInUse) count += GetRecordCount(WorkFilePath(kActiveObjectsFile));
    const std::string label = row == CurrentLayer
                                  ? GetMessageText(kMsgCurrentLayer, -39) + ", "
                                  : GetMessageText(kMsgLayer, -10) + " " + std::to_string(row) + ", ";
    TToolRecord tool;
    GetToolRecord(tool, static_cast<int16_t>(row));
    return label + tool.Name.str() + ", " + std::to_string(count);
}

void CloseLayerHint() {
    if (LayerHintRow < 0) return;
    ClosePanel(ButtonHintPanel);
    LayerHintRow = -1;
}

void ResetPointerHints() {
    // Nothing is drawn back: the window may be gone already.
    FreeScreenRect(PointerHint.Panel.SavedScreen);
    FreeScreenRect(ButtonHintPanel.SavedScreen);
    // The saved screen pieces are released before this, since assigning fresh structures would
    // lose the references to them.
    PointerHint = THintState{};
    ButtonHintPanel = TPopupPanel{};
    ButtonHintShown = -1;
    LayerHintRow = -1;
}

}  // namespace zevo
