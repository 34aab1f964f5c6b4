#include "shell/ShellState.h"

namespace zevo {

uint8_t SideMenuFlag = 0;
uint8_t IconPanelActive = 0;
uint8_t IconPanelStale = 0;
int16_t ToolbarPageCode = 0;
uint8_t InReliefWorkspace = 0;
uint8_t WorkLayerShown = 0;
uint8_t PathLayerShown = 0;
int16_t ButtonHintShown = -1;
int16_t NavigatorSavedMenuBlock = 0;

void ResetShellState() {
    SideMenuFlag = 0;
    IconPanelActive = 0;
    IconPanelStale = 0;
    ToolbarPageCode = 0;
    InReliefWorkspace = 0;
    WorkLayerShown = 0;
    PathLayerShown = 0;
    ButtonHintShown = -1;
    NavigatorSavedMenuBlock = 0;
}

}  // namespace zevo
