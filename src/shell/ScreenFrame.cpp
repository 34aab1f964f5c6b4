/*
 * Computes the rectangles of the main window's regions from the client size and paints the frame's
 * background and header. ComputeScreenLayout is the full pass: it measures the client area, fixes
 * the header height and the panel edge, and derives the regions from them, so its later steps
 * depend on the earlier ones. SetGraphicAreaLayout can be repeated alone, usually through
 * ApplyGraphicAreaLayout when the stored switches change, and then relies on the sizes left by the
 * last full pass.
 */
#include "shell/ScreenFrame.h"

#include <algorithm>

#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "shell/MenuText.h"
#include "ui/GraphicToolbar.h"
#include "ui/Palettes.h"
#include "ui/Panels.h"
#include "ui/ProgressBar.h"

namespace zevo {

// A second name for the view's variable, not a copy: an assignment here changes what the view
// reads. The other reference definitions below work the same way.
int16_t& MenuPanelX = MenuPanelLeft;
int16_t StatusLineRight = 0;
TScreenRect MenuBarArea;
TScreenRect& SideMenuArea = MenuPanelRect;
TScreenRect& IconPanelArea = IconPanelRect;
TScreenRect& LayerColumnArea = LayerColumnRect;
TScreenRect TopRulerArea;
TScreenRect LeftRulerArea;

namespace {

constexpr int kRulersByte = 85;
constexpr int kLayerColumnByte = 86;

TScreenRect Rect(uint8_t visible, int x1, int y1, int x2, int y2) {
    TScreenRect r;
    r.Visible = visible;
    r.X1 = static_cast<int16_t>(x1);
    r.Y1 = static_cast<int16_t>(y1);
    r.X2 = static_cast<int16_t>(x2);
    r.Y2 = static_cast<int16_t>(y2);
    return r;
}

uint32_t FrameColour() { return platform::MakeColour(kFrameRed, kFrameGreen, kFrameBlue); }

}  // namespace

void UpdateScreenSize() {
    int16_t width = 0, height = 0;
    GetMainClientSize(width, height);
    if (width > 0 || height > 0) {
        ScreenWidth = width;
        ScreenHeight = height;
    }
}

void SetGraphicAreaLayout(bool layerColumn, bool rulers) {
    // The hidden column still gets X2 = 0, because the graphic area takes its left edge from
    // LayerColumnArea.X2 in either case.
    LayerColumnArea = layerColumn ? Rect(1, 0, HeaderHeight, kLayerColumnRight, ScreenHeight)
                                  : Rect(0, 0, HeaderHeight, 0, HeaderHeight);
    if (rulers) {
        GraphicArea = Rect(1, LayerColumnArea.X2 + kRulerWidth, HeaderHeight + kRulerWidth, MenuPanelX - 1,
                           ScreenHeight);
        TopRulerArea = Rect(1, GraphicArea.X1 - kRulerWidth, GraphicArea.Y1 - kRulerWidth, GraphicArea.X2,
                            GraphicArea.Y1);
        // Starts one pixel below the top edge of the top ruler. With the column shown and X2 =
        // 846, the top ruler is (21, 51)-(846, 65) and the left one starts at (21, 52).
        LeftRulerArea = Rect(1, GraphicArea.X1 - kRulerWidth, GraphicArea.Y1 - (kRulerWidth - 1), GraphicArea.X1,
                             GraphicArea.Y2);
    } else {
        GraphicArea = Rect(0, LayerColumnArea.X2, HeaderHeight, MenuPanelX - 1, ScreenHeight);
        TopRulerArea.Visible = 0;
        LeftRulerArea.Visible = 0;
    }
}

void ApplyGraphicAreaLayout() {
    // Zeroed first, so a switch byte that the read leaves untouched counts as off.
    uint8_t section[120] = {};
    ReadParamSection(kScreenSection, section, sizeof section);
    SetGraphicAreaLayout(section[kLayerColumnByte] != 0, section[kRulersByte] != 0);
}

void ResetGraphicAreaLayout() {
    LayerColumnArea = Rect(0, 0, HeaderHeight, 0, HeaderHeight);
    GraphicArea = Rect(0, 0, HeaderHeight, MenuPanelX - 1, ScreenHeight);
}

void ComputeScreenLayout() {
    // Stage 1: palette, pen and text alignment, then the size.
    InitScreenPalette();
    SetLineStyle(0, 0xFFFF, 1);
    SetTextAlignment(0, 2);
    UpdateScreenSize();
    // A clip window of the former size would leave the part the window grew by unpainted.
    ResetClipWindow();
    FillRectangleRgb(0, 0, ScreenWidth, ScreenHeight, FrameColour());

    // Stage 2: the fixed measures and the graphic area.
    HeaderHeight = kHeaderHeight;
    MenuPanelX = static_cast<int16_t>(ScreenWidth - kSidePanelWidth);
    StatusLineRight = static_cast<int16_t>(MenuPanelX - 1);
    SetDefaultFontHeight(0);
    // Both branches use HeaderHeight, MenuPanelX and ScreenHeight, so those must be set before
    // this point.
    if (WorkspaceMode == 0 || WorkspaceMode == 1 || WorkspaceMode == 5)
        ApplyGraphicAreaLayout();
    else
        ResetGraphicAreaLayout();

    // Stage 3: the header with the graphics toolbar.
    FillRectangleRgb(0, 0, ScreenWidth, HeaderHeight - 2, FrameColour());
    LayoutGraphicToolbar();

    // Stage 4: menu bar, side menu and icon panel.
    MenuBarArea = Rect(1, 0, 0, ScreenWidth, 24);
    SideMenuArea = Rect(1, MenuPanelX, HeaderHeight, ScreenWidth,
                        std::min<int>(HeaderHeight + kSideMenuHeight, ScreenHeight));
    ClearMenuPanel();
    int iconTop = std::max<int>(ScreenHeight - kIconPanelHeight, SideMenuArea.Y1 + kSideMenuItemPitch);
    int iconBottom = ScreenHeight;
    // On a tall screen the icon panel hangs directly below the side menu instead of at the
    // screen's bottom. With ScreenHeight 1439 the menu ends at 529 and iconTop starts as 767, so
    // the panel becomes 529 to 1201.
    if (SideMenuArea.Y2 < iconTop) {
        iconTop = SideMenuArea.Y2;
        iconBottom = kIconPanelHeight + SideMenuArea.Y2;
    }
    // Style 2 overrides both results above: the icons start 16 pixels below the top of the side
    // menu's area and reach the bottom of the screen.
    if (MenuStyle == 2) {
        iconTop = SideMenuArea.Y1 + 16;
        iconBottom = ScreenHeight;
    }
    IconPanelArea = Rect(1, MenuPanelX, iconTop, ScreenWidth, iconBottom);

    // Stage 5: the line that closes the header (a line leaves out its last pixel).
    SetDrawMode(platform::R2_COPYPEN, 274);
    DrawLine(0, HeaderHeight - 1, ScreenWidth + 1, HeaderHeight - 1);

    // Stage 6: progress bars may be drawn.
    ProgressEnabled = 1;
}

void ResetScreenFrame() {
    // Only the values defined in this file are cleared; the references' targets keep their
    // contents.
    StatusLineRight = 0;
    MenuBarArea = TScreenRect{};
    TopRulerArea = TScreenRect{};
    LeftRulerArea = TScreenRect{};
}

}  // namespace zevo
