#include "ui/TabBox.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/NamedBitmaps.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "ui/BitmapButtons.h"
#include "ui/CursorTracking.h"
#include "ui/DialogLayout.h"
#include "ui/PanelFaces.h"

namespace zevo {

TTabBoxState* TabBoxState = nullptr;

namespace {

constexpr uint8_t kArrowShape = 4;
constexpr uint8_t kF1Code = 59;
constexpr uint16_t kUnderTabsColour = 15;
constexpr uint32_t kPageColour = kStyle0FaceColour;  // red 210, green 210, blue 255
constexpr float kLogoLightening = 1.4f;

int16_t Short(int v) { return static_cast<int16_t>(v); }

// The top of the tabs: the y where the tab row starts.
int TabTop(const TTabBoxState& s) { return s.TabRowTop + 7; }

bool IsTab(int i) { return i >= 0 && i < kTabBoxTabs; }

// Room a tab gives its caption on either side.
constexpr int kTabCaptionMargin = 6;

// The widths of the six tabs along a row of `row` pixels: equal shares, unless a caption
// needs more than its share; then each tab with a caption is as wide as its caption needs
// (at least the share) and the tabs without one share what is left of the row. The sum
// may pass the row: the box is then widened.
std::array<int, kTabBoxTabs> TabWidths(const TTabBox& b, int row) {
    const int share = row / kTabBoxTabs;
    std::array<int, kTabBoxTabs> widths{};
    bool fits = true;
    int used = 0, empty = 0;
    for (int i = 0; i < kTabBoxTabs; ++i) {
        const std::string caption = b.TabCaptions[i].str();
        const int need = caption.empty() ? 0 : GetSmallTextWidth(caption) + 2 * kTabCaptionMargin;
        fits = fits && need <= share;
        widths[static_cast<size_t>(i)] = caption.empty() ? 0 : std::max(need, share);
        if (caption.empty()) ++empty;
        used += widths[static_cast<size_t>(i)];
    }
    if (fits) {
        widths.fill(share);
        return widths;
    }
    const int rest = empty > 0 ? std::max(0, row - used) / empty : 0;
    for (int i = 0; i < kTabBoxTabs; ++i)
        if (b.TabCaptions[i].empty()) widths[static_cast<size_t>(i)] = rest;
    return widths;
}

void LayOut(TTabBoxState& s) {
    TTabBox& b = s.Box;
    std::array<int, kTabBoxTabs> widths = TabWidths(b, 576 - 14);
    int row = 0;
    for (int w : widths) row += w;
    const int width = std::max(576, row + 14);
    int x1 = (ScreenWidth + 1) / 2 - width / 2;
    x1 = x1 / 8 * 8;  // towards zero
    if (x1 < 0) x1 = 0;
    const int x2 = x1 + width;
    int tabRowTop = (((ScreenHeight + 1) / 2) / 16 - 12) * 16 - 32;
    int y1 = tabRowTop - 24;
    if (y1 < 0) {
        y1 = 0;
        tabRowTop = 24;
    }
    const int y2 = tabRowTop + 404;
    s.TabRowTop = Short(tabRowTop);
    b.Panel.X1 = Short(x1);
    b.Panel.X2 = Short(x2);
    b.Panel.Y1 = Short(y1);
    b.Panel.Y2 = Short(y2);
    b.Panel.Rows = Short((y2 - y1 + 15) / 16);
    b.CloseButton = TScreenRect{1, Short(x2 - 26), Short(y1 + 4), Short(x2 - 3), Short(y1 + 26)};
    int left = x1 + 9;
    TDialogLayout layout;
    layout.Panel = TScreenRect{1, b.Panel.X1, b.Panel.Y1, b.Panel.X2, b.Panel.Y2};
    layout.Texts.push_back({b.Title.str(), x1, b.CloseButton.X1, TDialogFont::Label});
    for (int i = 0; i < kTabBoxTabs; ++i) {
        TScreenRect& t = b.Tabs[i];
        t.X1 = Short(left);
        t.Y1 = Short(tabRowTop + 7);
        t.X2 = Short(left + widths[static_cast<size_t>(i)]);
        t.Y2 = Short(tabRowTop + 39);
        left = t.X2;
        // The caption is drawn centred on the tab.
        const std::string caption = b.TabCaptions[i].str();
        const int half = GetSmallTextWidth(caption) / 2;
        const int centre = (t.X1 + t.X2) / 2;
        if (!caption.empty())
            layout.Texts.push_back({caption, centre - half, centre + (t.X2 - t.X1) / 2, TDialogFont::Small});
    }
    b.PageX1 = b.Tabs[0].X1;
    b.PageX2 = b.Tabs[kTabBoxTabs - 1].X2;
    b.PageY1 = b.Tabs[0].Y2;
    b.PageY2 = Short(y2 - 6);
    DialogLaidOutTestSeam(layout);
}

void Line(int x1, int y1, int x2, int y2) {
    MoveToPoint(x1, y1);
    LineToPoint(x2, y2);
}

void Polyline3(int x1, int y1, int x2, int y2, int x3, int y3) {
    MoveToPoint(x1, y1);
    LineToPoint(x2, y2);
    LineToPoint(x3, y3);
}

void UsePen(uint32_t value) {
    SetCopyMode();
    SetLineStyle(0, 0xFFFF, 1);
    SetPenRgb(value);
}

// A tab with its caption, not marked: its bottom and right edges and the caption.
void DrawTab(const TTabBox& b, int i) {
    const TScreenRect& t = b.Tabs[i];
    UsePen(kDarkEdgeColour);
    Polyline3(t.X1 + 1, t.Y2, t.X2, t.Y2, t.X2, t.Y1);
    SetDrawColour(kColourBlack);
    SetTextAlignment(1, 2);
    DrawSmallText((t.X1 + t.X2) / 2, (t.Y1 + t.Y2) / 2 - 4, b.TabCaptions[i].str());
    SetTextAlignment(0, 2);
}

// Opens the tab's bottom edge into the page.
void MarkTab(const TTabBox& b, int i) {
    const TScreenRect& t = b.Tabs[i];
    FillRectangleRgb(t.X1 + 1, t.Y2 - 1, t.X2 - 1, t.Y2 + 1, kPageColour);
}

void DrawUnderTabsLine(const TTabBox& b) {
    SetDrawMode(platform::R2_COPYPEN, kUnderTabsColour);
    SetLineStyle(0, 0xFFFF, 1);
    Line(b.PageX1 + 1, b.PageY1 + 1, b.PageX2 - 1, b.PageY1 + 1);
}

// The whole box. On opening the selection starts at tab 0; a repaint marks the tab
// selected at that moment, so that the tabs keep agreeing with the caller's page.
void DrawTabBox(TTabBoxState& s, bool opening) {
    TTabBox& b = s.Box;
    const TPopupPanel& p = b.Panel;
    {
        const TOwnLayoutScope laidOut;  // the title is told with the box's layout
        DrawPanelFace(p.X1, p.Y1, p.X2, p.Y2, b.Title.str(), 2);
    }
    DrawButton("", b.CloseButton, kColourFace, kColourBlack, false);
    DrawBitmapResource(b.CloseButton.X1 + 3, b.CloseButton.Y1 + 3, 16, 16, "Abbruch", platform::SRCCOPY);

    int last = kTabBoxTabs - 1;
    while (last > 0 && b.TabCaptions[last].empty()) --last;
    b.LastTab = static_cast<int8_t>(last);

    const int top = TabTop(s);
    FillRectangleRgb(b.PageX1 + 1, top + 1, b.PageX2 - 1, b.PageY2 - 1, kPageColour);
    DrawLogoPicture(p.X1, p.Y1, p.X2, p.Y2, kLogoLightening);

    UsePen(kDarkEdgeColour);
    Polyline3(b.PageX1, b.PageY2, b.PageX2, b.PageY2, b.PageX2, top);
    Polyline3(b.PageX1 - 1, b.PageY2 - 1, b.PageX2 + 1, b.PageY2 - 1, b.PageX2 + 1, top - 1);
    UsePen(kLightEdgeColour);
    Polyline3(b.PageX2 - 1, top, b.PageX1, top, b.PageX1, b.PageY2 - 1);
    Polyline3(b.PageX2, top - 1, b.PageX1 - 1, top - 1, b.PageX1 - 1, b.PageY2);
    Line(b.PageX1 + 1, b.PageY1 + 1, b.PageX2 - 1, b.PageY1 + 1);

    for (int i = 0; i < kTabBoxTabs; ++i)
        if (!b.TabCaptions[i].empty()) DrawTab(b, i);

    if (opening) b.Selected = 0;
    if (IsTab(b.Selected)) MarkTab(b, b.Selected);
    SetCopyMode();
}

void RepaintTabBox() {
    if (TabBoxState) DrawTabBox(*TabBoxState, false);
}

}  // namespace

void OpenTabBox(TTabBox& description) {
    HideSoftwareCursor();
    CursorShape = kArrowShape;
    CloseTabBox();
    TabBoxState = new TTabBoxState;
    TabBoxState->Box = description;
    LayOut(*TabBoxState);
    OpenPanelWithCallback(RepaintTabBox, TabBoxState->Box.Panel);
    DrawTabBox(*TabBoxState, true);
    description = TabBoxState->Box;
}

void RunTabBox(TTabBox& description) {
    if (!TabBoxState) {
        description.Selected = -1;
        return;
    }
    TTabBox& b = TabBoxState->Box;
    b = description;
    HideSoftwareCursor();
    CursorShape = kArrowShape;
    if (IsTab(b.Selected)) MarkTab(b, b.Selected);
    if (ChoicesOfferedTestSeam.IsFilled())
        ChoicesOfferedTestSeam(
            TChoicesOffered{nullptr, {b.Tabs, b.Tabs + std::min<int>(b.LastTab, kTabBoxTabs - 1) + 1}});
    for (;;) {
        RunDialogTrackStep();
        if (GetMouseButtons() == kMouseLeft) {
            if (IsCursorInRect(b.CloseButton)) {
                b.Selected = -1;
                break;
            }
            int picked = -1;
            for (int i = 0; i <= b.LastTab && i < kTabBoxTabs; ++i) {
                if (IsCursorInRect(b.Tabs[i])) {
                    picked = i;
                    break;
                }
            }
            if (picked < 0) continue;
            if (IsTab(b.Selected)) DrawTab(b, b.Selected);
            DrawUnderTabsLine(b);
            b.Selected = static_cast<int8_t>(picked);
            MarkTab(b, picked);
            break;
        }
        // F1 as the extended key only: a typed ";" has the same code.
        if (GetMouseButtons() == kMouseRight || (LastKeyCode == kF1Code && LastKeyExtended == 1)) {
            b.Selected = -1;
            break;
        }
    }
    SetCopyMode();
    description = b;
}

void CloseTabBox() {
    if (!TabBoxState) return;
    ClosePanelWithCallback(TabBoxState->Box.Panel);
    delete TabBoxState;
    TabBoxState = nullptr;
}

void ResetTabBox() {
    if (!TabBoxState) return;
    // The screen it saved belongs to a window that is going too: freed, not put back.
    if (TabBoxState->Box.Panel.SavedScreen) FreeScreenRect(TabBoxState->Box.Panel.SavedScreen);
    delete TabBoxState;
    TabBoxState = nullptr;
}

}  // namespace zevo
