#include "ui/PendingRoutines.h"

namespace zevo {

void ShowHelpForCommand() {}

void ShowHelpForCode(uint16_t&, bool) {}

void OpenTextFileIfExists(const std::string&) {}

void DrawVectorFileWithTool(const std::string&, uint8_t, uint16_t) {}

}  // namespace zevo
