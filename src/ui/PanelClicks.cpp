#include "ui/PanelClicks.h"

#include "core/Messages.h"
#include "core/ScreenPixels.h"

namespace zevo {

namespace {

constexpr int kButtonSize = 22;
constexpr int kCancelRightInset = 4;  // Abbruch ends 4 pixels inside the right edge
constexpr int kButtonTopInset = 4;

// True when the cursor lies in the rectangle by the rule for edges.
bool CursorInRect(const TScreenRect& r, ClickEdges edges) {
    if (edges == ClickEdges::Included)
        return r.X1 <= CursorX && CursorX <= r.X2 && r.Y1 <= CursorY && CursorY <= r.Y2;
    return r.X1 < CursorX && CursorX < r.X2 && r.Y1 < CursorY && CursorY < r.Y2;
}

// True when the cursor lies in the panel's caption strip; its bottom row Y1 + 22 is out
// by either rule.
bool CursorInCaptionStrip(const TPopupPanel& p, ClickEdges edges) {
    const TScreenRect strip{1, p.X1, p.Y1, p.X2, static_cast<int16_t>(p.Y1 + kCaptionStripHeight)};
    return CursorInRect(strip, edges) && CursorY < strip.Y2;
}

}  // namespace

PanelClickPart HandlePanelClick(const TPanelClick& click, uint8_t& exitCode) {
    for (const TPanelExitButton& b : click.Buttons) {
        if (b.Rect.Visible == 0 || !CursorInRect(b.Rect, click.Edges)) continue;
        exitCode = b.ExitCode;
        if (click.WaitAfterExit) WaitMouseButtonsUp();
        return PanelClickPart::ExitButton;
    }
    if (click.Panel && CursorInCaptionStrip(*click.Panel, click.Edges)) {
        DragPanel(*click.Panel);
        exitCode = 0;
        if (click.AfterDrag) click.AfterDrag(click.Context);
        return PanelClickPart::Caption;
    }
    const TPanelClickPlace at{CursorX, CursorY, static_cast<int16_t>(CursorY / 16), static_cast<int16_t>(CursorX / 8)};
    if (click.PickField && click.PickField(click.Context, at)) {
        exitCode = 0;
        WaitMouseButtonsUp();  // the field is edited once the click is over
        return PanelClickPart::Field;
    }
    return PanelClickPart::Nothing;
}

TScreenRect CaptionBarButton(const TPopupPanel& panel, int place) {
    const int x2 = panel.X2 - kCancelRightInset - kButtonSize * place;
    const int y1 = panel.Y1 + kButtonTopInset;
    return TScreenRect{1, static_cast<int16_t>(x2 - kButtonSize), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                       static_cast<int16_t>(y1 + kButtonSize)};
}

}  // namespace zevo
