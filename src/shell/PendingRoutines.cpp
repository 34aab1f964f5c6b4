/*
 * Carries the side menu block across a workspace in one global, so Enter must precede Leave.
 */
#include "shell/PendingRoutines.h"

#include "core/ProgramState.h"
#include "shell/MenuText.h"
#include "shell/ShellState.h"

namespace zevo {

void EnterNavigatorStep() { NavigatorSavedMenuBlock = CurrentMenuBlock; }

void LeaveNavigatorStep(uint8_t) {
    WorkspaceMode = 0;
    const uint16_t code = CommandCode;
    // Selects again only if the block changed.
    if (CurrentMenuBlock != NavigatorSavedMenuBlock) SelectMenuBlock(NavigatorSavedMenuBlock);
    CommandCode = code;
}

}  // namespace zevo
