// Cells of the icon panel, the menu bar, the hints and the navigators: the shell's later
// modules own them; they are defined here until those modules exist.
#pragma once

#include <cstdint>
#include <string>


namespace zevo {

// ---- Cells of the icon panel, menu bar and hints ------------------------------------
// Owned by the toolbar, menu-bar and hint modules of the shell; defined here until those
// modules exist.

// 1: the icon panel is switched on (the start sets 1).
extern uint8_t SideMenuFlag;
// 1 while the icon panel holds the focus (drawn over the side menu).
extern uint8_t IconPanelActive;
// ActiveBufferInUse xor 1 when the icon panel was last drawn: equal to ActiveBufferInUse
// when its button states are out of date.
extern uint8_t IconPanelStale;
// The icon-panel page that the side menu's block selected (0 none).
extern int16_t ToolbarPageCode;
// 1 while the relief workspace runs (its entry parked the active objects).
extern uint8_t InReliefWorkspace;
// The two switches of the menu bar: the work layers "WLayer<n>.TMP" and the path layers
// "PLayer<n>.TMP" hold data.
extern uint8_t WorkLayerShown;
extern uint8_t PathLayerShown;
// The graphic-window button whose hint is open, -1 none.
extern int16_t ButtonHintShown;
// The side-menu block that the relief navigator and the relief workspace restore.
extern int16_t NavigatorSavedMenuBlock;

void ResetShellState();

}  // namespace zevo
