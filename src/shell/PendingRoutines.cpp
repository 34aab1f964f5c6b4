#include "shell/PendingRoutines.h"

#include "core/ProgramState.h"
#include "shell/MenuText.h"
#include "shell/ShellState.h"

namespace zevo {

void ShowStartScreen() {}

void EnsureToolbar() {}

void ClearToolbarPointers() {}

void LayoutToolbarButtons() {}

void BuildToolbar(int16_t, bool) {}

void DrawIconPanel() {}

void FreeToolbar() {}

void ReleaseHoveredIconButton() {}

void RefreshIconPanelStates() {}

bool HandleSideAreaZones() { return false; }

void FindCommandIcon(int16_t&, std::string&) {}

void LoadMenuBar(int16_t) {}

void HandleMenuBar() {}

void DrawTopMenuBar() {}

void DrawRunIndicator(bool) {}

void CheckLayerHoldsPaths() {}

int16_t MenuBarHotKeyX(uint8_t) { return -1; }

void UpdatePointerHint(int16_t, int16_t) {}

void ResetPointerHint() {}

void CloseHintOutsideMenus() {}

void ShowButtonHint() {}

void CloseButtonHint() {}

void ShowLayerHint() {}

void CloseLayerHint() {}

void LogAutoCorrectionParams() {}

void DeletePLayerFiles(int16_t) {}

void EnterNavigatorStep() { NavigatorSavedMenuBlock = CurrentMenuBlock; }

void LeaveNavigatorStep(uint8_t) {
    WorkspaceMode = 0;
    const uint16_t code = CommandCode;
    if (CurrentMenuBlock != NavigatorSavedMenuBlock) SelectMenuBlock(NavigatorSavedMenuBlock);
    CommandCode = code;
}

}  // namespace zevo
