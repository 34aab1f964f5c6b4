// Routines of the shell's later modules (start screen, icon panel and command icons, menu
// bar, hints, navigators, layer work files) that built code calls but that are not built
// yet: each gives the neutral answer its comment names. The module that builds a routine
// removes its entry here.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// The icon panel and its command icons are not built: the side menu stands alone (menu
// style 1) and takes the clicks of the whole side area.
inline constexpr bool kIconPanelBuilt = false;

// ---- Start screen -------------------------------------------------------------------------

// The start screen: nothing.
void ShowStartScreen();

// ---- Icon panel and command icons ----------------------------------------------------------

// Each: nothing.
void EnsureToolbar();
void ClearToolbarPointers();
void LayoutToolbarButtons();
void BuildToolbar(int16_t pageCode, bool redrawSideMenu);
void DrawIconPanel();
void FreeToolbar();
void ReleaseHoveredIconButton();
void RefreshIconPanelStates();
// True when it took the pointer: false.
bool HandleSideAreaZones();
// The icon name of a code (empty when none; a code found as negative comes back
// negative): no name, the code unchanged.
void FindCommandIcon(int16_t& code, std::string& name);

// ---- Menu bar -------------------------------------------------------------------------------

// Each: nothing.
void LoadMenuBar(int16_t block);
void HandleMenuBar();
// Redraws the menu bar and clears the header after MenuBarFlags changed.
void DrawTopMenuBar();
void DrawRunIndicator(bool busy);
void CheckLayerHoldsPaths();
// The x of the first menu-bar entry 1 ... 25 with this hot key: -1, none.
int16_t MenuBarHotKeyX(uint8_t key);

// ---- Hints ------------------------------------------------------------------------------------

// Each: nothing.
void UpdatePointerHint(int16_t kind, int16_t code);
void ResetPointerHint();
void CloseHintOutsideMenus();
void ShowButtonHint();
void CloseButtonHint();
void ShowLayerHint();
void CloseLayerHint();

// ---- Layer work files ---------------------------------------------------------------------------

// Each: nothing.
void LogAutoCorrectionParams();
void DeletePLayerFiles(int16_t block);

// ---- Navigators -----------------------------------------------------------------------------

// Around a workspace: without the navigator module the side menu of the command loop is
// kept (NavigatorSavedMenuBlock) and put back, and the main loop's mode restored; the
// code the workspace ended with (9999 ends the program) survives the menu.
void EnterNavigatorStep();
void LeaveNavigatorStep(uint8_t redraw);

}  // namespace zevo
