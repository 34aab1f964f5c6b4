/*
 * Answers each command with a notice that carries the routine's own name; the arguments are
 * ignored.
 */
#include "shell/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

bool RunSelectionMenu() {
    ShowCommandNotAvailable("RunSelectionMenu");
    // Reports that the item for the current layer was not chosen.
    return false;
}


void ShowMillingTrack(const std::string&) { ShowCommandNotAvailable("ShowMillingTrack"); }

void ShowNavigatorStart(bool, uint8_t) { ShowCommandNotAvailable("ShowNavigatorStart"); }

void RunReliefNavigatorPage(uint8_t, uint16_t) { ShowCommandNotAvailable("RunReliefNavigatorPage"); }

void RunReliefNavigator() { ShowCommandNotAvailable("RunReliefNavigator"); }

}  // namespace zevo
