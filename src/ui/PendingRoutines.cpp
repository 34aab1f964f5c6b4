#include "ui/PendingRoutines.h"

namespace zevo {

void ShowHelpForCommand() {}

void ShowHelpForCode(uint16_t&, bool) {}

void OpenTextFileIfExists(const std::string&) {}

}  // namespace zevo
