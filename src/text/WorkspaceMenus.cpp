/*
 * Defines the one shared instance of every hook that the header declares extern, so the code that
 * fills a hook and the code that calls it meet in the same object. Nothing is filled or called
 * here. A signature changed in one place must be changed in the other, or the declarations
 * conflict and the build stops.
 */
#include "text/WorkspaceMenus.h"

namespace zevo {

Hook<void(int16_t block)> SelectMenuBlockHook;
Hook<int16_t()> CurrentMenuBlockHook;
Hook<void(uint8_t flags)> SetMenuBarFlagsHook;
Hook<void(uint8_t value)> SetSideMenuFlagHook;
Hook<uint8_t()> HoldIconPanelOffHook;
Hook<void(uint8_t held)> ReleaseIconPanelHoldHook;
Hook<void()> ResetGraphicAreaLayoutHook;
Hook<void()> ApplyGraphicAreaLayoutHook;
Hook<std::string(uint16_t code)> FindMenuCaptionHook;
Hook<void()> WaitForCommandHook;
Hook<std::string(int index)> MenuItemCaptionHook;
Hook<void(int index, const std::string& text, uint16_t colour)> ShowMenuItemValueHook;
Hook<void(int index, const std::string& name, int width, int height)> ShowMenuItemPictureHook;
Hook<int(int index)> MenuItemTopHook;
Hook<void(int index, bool on)> SetMenuItemStateHook;
Hook<void(int index, const std::string& text)> SetMenuItemSuffixHook;
Hook<void()> RunSettingsMenuHook;
Hook<std::string(const std::string& currentName)> ChooseFontHook;
Hook<int16_t(int8_t kind, uint8_t mode)> SaveBeforeQueryHook;
Hook<void()> ConfirmResetSignTextHook;
Hook<void()> ConfirmBlankTextLinesHook;

}  // namespace zevo
