// The icon panel: the toolbar of picture buttons in the side panel right of the graphic
// area, and the routing of the pointer between it and the text side menu.
//
// The side panel holds the text side menu (shell/MenuText.h), the icon panel, or both, by
// MenuStyle: 1 the side menu only, 2 the icon panel only, 3 both (the side menu on top,
// the icon panel below it; where they overlap, the one with the pointer focus is drawn in
// front, IconPanelActive telling which).
//
// The panel is a grid of 120 buttons in rows of six under a strip of page tabs. Buttons 1
// to 6 are the tabs (File, Draw, Toolpath, Relief, Relief functions and an empty sixth);
// buttons 7 to 120 are filled page by page from fixed sequences of menu blocks
// (shell/ToolbarPages.h), each menu line a button with its command's picture
// (core/CommandIcons.h). A button whose code is negative needs active objects: it is
// drawn inverted and ignores clicks while ActiveBufferInUse is 0.
//
// Geometry, from IconPanelArea (X1 = MenuPanelX, X2 = ScreenWidth):
//   button n (1 ... 120)  row (n - 1) div 6, column (n - 1) mod 6:
//                         X1 + 9 + 26 column ... X1 + 35 + 26 column,
//                         Y1 + 29 + 32 row ... Y1 + 55 + 32 row
//   caption bar           (X1 + 4, Y1 + 4)-(X2 - 4, Y1 + 24), text centred on
//                         ((X1 + X2) / 2, Y1 + 12)
//   tab strip picture     "_KReiter<page>_8", 172 x 30 at (X1 + 2, Y1 + 28)
//   separator above row k y = Y1 + 32 (k + 1) - 6; band captions at (X1 + 12, y - 12)
//   colours               panel red 192, green 192, blue 255; the side panel without the
//                         icon panel red 220, green 220, blue 255
//
// States: the buttons are allocated at the first wait for a command (EnsureToolbar) and
// kept for the run; ClearToolbarPointers releases them when the menus are reset (the next
// wait builds them anew), FreeToolbar at exit. The page changes by a tab click and by
// SelectMenuBlock; a relief page also starts the relief workspace.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/ShortString.h"
#include "ui/ViewTransform.h"

namespace zevo {

#pragma pack(push, 1)

// One button, 41 bytes.
struct TToolbarButton {
    // The menu caption of the command, shown in the caption bar while the pointer rests on
    // the button; gaps carry the page caption.
    ShortString<21> Caption;
    // 0 a gap (nothing drawn, no click). Tabs 1 to 6: the page code (2 File, 4 Draw, 7
    // Toolpath, 45 Relief, 48 Relief functions, 0 the empty sixth). Buttons 7 to 120: the
    // command code, negative when the command needs active objects.
    int16_t Code;
    ShortString<16> IconName;  // empty: no picture
};

#pragma pack(pop)

static_assert(sizeof(TToolbarButton) == 41);
static_assert(offsetof(TToolbarButton, Code) == 22 && offsetof(TToolbarButton, IconName) == 24);

inline constexpr int kToolbarButtonCount = 120;
inline constexpr int kToolbarColumns = 6;
inline constexpr int kToolbarRows = 20;
inline constexpr int kToolbarTabCount = 6;
inline constexpr int kToolbarCaptionLength = 19;

// Buttons 1 ... 120 are elements 0 ... 119 (4,920 bytes).
using TToolbarButtons = std::array<TToolbarButton, kToolbarButtonCount>;

// Separator kinds of a row (drawn 3 pixels above it).
inline constexpr uint8_t kRowNoSeparator = 0;
inline constexpr uint8_t kRowEtchedLine = 1;
inline constexpr uint8_t kRowPlainLine = 2;
inline constexpr uint8_t kRowCaptionBand = 4;

// ---- Module state ------------------------------------------------------------------------

// The buttons; nullptr until EnsureToolbar (or the first page built) allocates them.
extern std::unique_ptr<TToolbarButtons> ToolbarButtons;
// The rectangles of buttons 1 ... 120 (elements 0 ... 119).
extern TScreenRect ToolbarButtonRects[kToolbarButtonCount];
// The active tab 1 ... 5, 0 none.
extern uint8_t ToolbarPage;
// "[" + tab caption + "]", at most 19 characters.
extern std::string ToolbarPageCaption;
// The page code BuildToolbar was last given (3 File, 4 Draw, 7 Toolpath, 44 Relief, 48
// Relief functions; 0 after SelectMenuBlock); EnsureToolbar builds with it.
extern int16_t ToolbarPageCode;
// Per row 0 ... 19 (buttons 6 row + 1 ... 6 row + 6): the separator kind and, for a
// captioned band, its text (at most 19 characters).
extern uint8_t ToolbarRowKinds[kToolbarRows];
extern std::string ToolbarRowCaptions[kToolbarRows];
// 1 while the icon panel holds the pointer focus in the side panel.
extern uint8_t IconPanelActive;
// ActiveBufferInUse xor 1 as it was when the button states were last drawn: equal to
// ActiveBufferInUse when they are out of date.
extern uint8_t IconPanelStale;
// The whole panel is drawn anew when the pointer next enters it (for code that drew over
// the panel).
extern uint8_t IconPanelRepaintPending;
// 1 when the icon panel may be shown; 0 while a workspace or navigator step hides it.
extern uint8_t SideMenuFlag;
// 1 while the relief workspace runs: a File, Draw or Toolpath tab then ends it.
extern uint8_t InReliefWorkspace;
// The menu block the relief workspace returns to.
extern int16_t RestoreMenuBlock;
// The button under the pointer drawn raised, 0 none.
extern int16_t HoveredIconButton;

// ---- Allocation and layout -----------------------------------------------------------------

// When the buttons are not allocated: allocates them and the command icon table, builds
// the table and the page of ToolbarPageCode (with the side menu's redraw). Called at the
// start of every wait and before any drawing of the panel.
void EnsureToolbar();
// Releases the buttons and the command icon table: the next EnsureToolbar builds them anew
// (when the menus are reset).
void ClearToolbarPointers();
// Frees both at exit.
void FreeToolbar();
// The 120 rectangles (visible 1) from IconPanelArea; IconPanelActive and IconPanelStale
// := 0. Called after the screen layout changed.
void LayoutToolbarButtons();
// Fills button `index` (1 ... 120; beyond 120 nothing).
void SetToolbarButton(int index, int16_t code, const std::string& caption, const std::string& icon);

// ---- Drawing -----------------------------------------------------------------------------------

// Style 1: nothing. Styles 2 and 3 with a panel of positive width: with SideMenuFlag the
// whole panel (cleared, tabs, buttons, separators; IconPanelActive := 1, IconPanelStale :=
// ActiveBufferInUse xor 1), without it the area in the side-panel background
// (IconPanelStale := 0).
void DrawIconPanel();
// The panel in its background and the caption bar with ToolbarPageCaption, inactive.
void ClearIconPanel();
// Nothing in style 1 or with SideMenuFlag 0. Active: a raised edge round the panel and a
// shaded band for the bar; inactive: a sunken edge and the bar in the panel colour. The
// text centred, colour 261 when enabled, 260 when not.
void DrawIconPanelCaption(const std::string& text, bool active, bool enabled);
// Pages 1 ... 5: the tab picture of the page, then every tab without a picture blanked.
void DrawToolbarTabStrip();
// Modes: 0 normal, 1 pressed, 2 raised (pointer over it). Tabs are not drawn while a page
// is active (the tab picture shows them). Disabled: the picture inverted.
void DrawIconButton(int index, int mode, bool disabled);
// All buttons normal (disabled when the code is not positive and no objects are active),
// then the logo below the last enabled button.
void DrawIconPanelButtons();
// The separators of rows 0 ... 18 by ToolbarRowKinds.
void DrawToolbarRowSeparators();
// The buttons of negative code drawn anew for ActiveBufferInUse (styles 2 and 3 with
// SideMenuFlag and IconPanelActive).
void RefreshIconPanelStates();

// ---- The pointer ----------------------------------------------------------------------------------

// The pointer over the icon panel: hints, hover, and a click on a button (a tab builds its
// page; any other button chooses its command, CommandReady := 1).
void HandleToolbarClick();
// The hovered button drawn normal again and the caption bar back to the page caption.
void ReleaseHoveredIconButton();
// Routes the pointer in the side panel between side menu and icon panel inside the
// command wait; true when it took the pointer.
bool HandleSideAreaZones();

// Style 3 with the icon panel drawn over the side menu (their areas overlap and the panel
// holds the pointer focus): the pointer has left the side panel, so the side menu comes to
// the front again and takes the pointer when it comes back. Otherwise the panel, which
// covers the side menu's lines, would keep every pointer position over them.
void ReturnSideMenuToFront();

// A workspace whose side menu has no page of its own on the icon panel (the machine
// window, the font editor, the relief navigator, the curve editor) holds the icon panel off
// while it runs: SideMenuFlag := 0, so that its side menu is drawn and followed in every
// menu style, as the text style shows it. The returned value is the flag as it was; the workspace gives
// it back to ReleaseIconPanelHold when it ends, before the menu it returns to is selected.
uint8_t HoldIconPanelOff();
void ReleaseIconPanelHold(uint8_t held);

// The icon of a command code for the side menu and popups (the table built first).
std::string FindCommandIconEnsured(uint16_t code);

void ResetIconPanel();

}  // namespace zevo
