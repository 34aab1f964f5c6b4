#include "shell/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

bool RunSelectionMenu() {
    ShowCommandNotAvailable("RunSelectionMenu");
    return false;
}


void ShowMillingTrack(const std::string&) { ShowCommandNotAvailable("ShowMillingTrack"); }

void RunSettingsMenu() { ShowCommandNotAvailable("RunSettingsMenu"); }

bool EditDisplayOptions(uint8_t) {
    ShowCommandNotAvailable("EditDisplayOptions");
    return false;
}

void AskProjectSaveOrDelete() { ShowCommandNotAvailable("AskProjectSaveOrDelete"); }

void OpenProjectArchive() { ShowCommandNotAvailable("OpenProjectArchive"); }

void SaveProjectArchive() { ShowCommandNotAvailable("SaveProjectArchive"); }

void ShowNavigatorStart(bool, uint8_t) { ShowCommandNotAvailable("ShowNavigatorStart"); }

void RunReliefNavigatorPage(uint8_t, uint16_t) { ShowCommandNotAvailable("RunReliefNavigatorPage"); }

void RunReliefNavigator() { ShowCommandNotAvailable("RunReliefNavigator"); }

void RunProgramMenuCommand() { ShowCommandNotAvailable("RunProgramMenuCommand"); }

}  // namespace zevo
