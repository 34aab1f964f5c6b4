// The shell's menus as the text workspace and the output commands below the shell use
// them: the side menu (its blocks and the icon panel switch), the menu bar flags, the
// graphic area layout and the captions of the menu text file. The shell fills these hooks
// at start (RegisterShellHooks); empty they do nothing.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"

namespace zevo {

// SelectMenuBlock (block): loads and draws a side-menu block; CommandCode := 0.
extern Hook<void(int16_t block)> SelectMenuBlockHook;
// CurrentMenuBlock, the block the side menu shows.
extern Hook<int16_t()> CurrentMenuBlockHook;
// SetMenuBarFlags (flags): 0 hides the menu bar's entries, 7 shows them all.
extern Hook<void(uint8_t flags)> SetMenuBarFlagsHook;
// SideMenuFlag := value (1: the icon panel may be shown; the side menu is held).
extern Hook<void(uint8_t value)> SetSideMenuFlagHook;
// HoldIconPanelOff and ReleaseIconPanelHold (shell/IconPanel.h): a workspace whose side
// menu has no page on the icon panel holds the panel off while it runs, so that its side
// menu is drawn and takes the pointer in every menu style; the hold returns the flag as it
// was, which the workspace gives back before it selects the menu it returns to.
extern Hook<uint8_t()> HoldIconPanelOffHook;
extern Hook<void(uint8_t held)> ReleaseIconPanelHoldHook;
// The graphic area over the whole work area (no rulers, no layer column), and back.
extern Hook<void()> ResetGraphicAreaLayoutHook;
extern Hook<void()> ApplyGraphicAreaLayoutHook;
// The caption the menu text file gives a command code, trailing blanks removed.
extern Hook<std::string(uint16_t code)> FindMenuCaptionHook;
// WaitForCommand: the next command in CommandCode.
extern Hook<void()> WaitForCommandHook;
// Side-menu items: the caption of item i (0-based) as loaded, a value shown behind its
// ":" (in the colour), a picture in it, and its top edge in pixels.
extern Hook<std::string(int index)> MenuItemCaptionHook;
extern Hook<void(int index, const std::string& text, uint16_t colour)> ShowMenuItemValueHook;
extern Hook<void(int index, const std::string& name, int width, int height)> ShowMenuItemPictureHook;
extern Hook<int(int index)> MenuItemTopHook;
// Side-menu item i (0-based) switched on or off, and a text put behind its ":" in place of
// what stood there (SetMenuItemSuffix).
extern Hook<void(int index, bool on)> SetMenuItemStateHook;
extern Hook<void(int index, const std::string& text)> SetMenuItemSuffixHook;
// The settings menu (1092).
extern Hook<void()> RunSettingsMenuHook;
// The save question before a job: SaveBeforeQuery (kind, mode) (0 and 3: the job ends).
extern Hook<int16_t(int8_t kind, uint8_t mode)> SaveBeforeQueryHook;
// After a question, an empty sign text / every line's text one blank.
extern Hook<void()> ConfirmResetSignTextHook;
extern Hook<void()> ConfirmBlankTextLinesHook;
// The font chooser: the chosen font's name, empty when none was chosen.
extern Hook<std::string(const std::string& currentName)> ChooseFontHook;

}  // namespace zevo
