// The screen frame: the main window divided into the header (menu bar, toolbar and status
// line) across the top, the side panel (text side menu and icon panel) at the right, and
// the graphic area with an optional layer column at its left and optional rulers along
// its top and left edges. Computed from the client size at start, by ResetScreen after a
// size change, a settings change or a workspace, and again (the graphic-area part) after
// the settings pages and output commands.
//
// Areas are TScreenRect (flag and X1, Y1, X2, Y2, both corners included, y downwards).
// For a client area of 1024 x 768 with rulers and layer column: ScreenWidth 1023,
// MenuPanelX 847, the layer column (0, 51)-(21, 767), the graphic area (35, 65)-(846, 767).
#pragma once

#include <cstdint>

#include "ui/ViewTransform.h"

namespace zevo {

inline constexpr int16_t kHeaderHeight = 51;
inline constexpr int16_t kSidePanelWidth = 176;
inline constexpr int16_t kRulerWidth = 14;
inline constexpr int16_t kLayerColumnRight = 21;
inline constexpr int16_t kSideMenuHeight = 478;
inline constexpr int16_t kIconPanelHeight = 672;
// The background of the frame and the side panel.
inline constexpr uint8_t kFrameRed = 220, kFrameGreen = 220, kFrameBlue = 255;

// ---- Module state (screen sizes ScreenWidth, ScreenHeight are the main window's; the
// header height HeaderHeight, the graphic area and the panel rectangles are the view's) --

// Left edge of the side panel: ScreenWidth - 176.
extern int16_t& MenuPanelX;
// Right end of the status line: MenuPanelX - 1.
extern int16_t StatusLineRight;
// (0, 0)-(ScreenWidth, 24).
extern TScreenRect MenuBarArea;
// (MenuPanelX, HeaderHeight)-(ScreenWidth, HeaderHeight + 478), the bottom at most
// ScreenHeight.
extern TScreenRect& SideMenuArea;
extern TScreenRect& IconPanelArea;
extern TScreenRect& LayerColumnArea;
// The 14-pixel ruler strips above and left of the graphic area.
extern TScreenRect TopRulerArea;
extern TScreenRect LeftRulerArea;

// ---- Layout ---------------------------------------------------------------------------

// The whole frame: palette, screen size, background, header, the graphic-area layout by
// WorkspaceMode (0, 1 and 5 with the switches of the settings, others without layer
// column and rulers), menu-bar, side-menu and icon-panel areas, the line under the header.
void ComputeScreenLayout();
// SetGraphicAreaLayout with section 3 bytes 86 (layer column) and 85 (rulers).
void ApplyGraphicAreaLayout();
// The graphic area without layer column and rulers.
void ResetGraphicAreaLayout();
void SetGraphicAreaLayout(bool layerColumn, bool rulers);
// ScreenWidth, ScreenHeight := the client size less one, unless both are 0 or less (a
// minimised window keeps the last size).
void UpdateScreenSize();

void ResetScreenFrame();

}  // namespace zevo
