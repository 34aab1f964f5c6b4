// Commands of the shell that the dispatcher and the input loop start but whose
// routines are not built yet. Each shows that the command is not available yet
// (ShowCommandNotAvailable) and changes nothing; the module that builds the routine
// removes its entry here. Numbers are the command codes that run them.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// 45; true when its item for selecting from the current layer was chosen
bool RunSelectionMenu();
// 1003
void ShowMillingTrack(const std::string& file);
// 6001
void ShowNavigatorStart(bool open, uint8_t kinds);
// 6005
void RunReliefNavigatorPage(uint8_t page, uint16_t code);
// 9915: the relief navigator loop
void RunReliefNavigator();

}  // namespace zevo
