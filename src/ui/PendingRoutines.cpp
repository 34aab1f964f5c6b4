#include "ui/PendingRoutines.h"

namespace zevo {

void ShowHelpForCommand() {}

void ShowHelpForCode(uint16_t&, bool) {}

void OpenTextFileIfExists(const std::string&) {}

void DrawVectorFileWithTool(const std::string&, uint8_t, uint16_t) {}

void ChooseGradient(TReliefRedrawRoutine) {}

void ShowHelpPopup(int16_t, TPopupPanel&) {}

void CloseHelpPanel(TPopupPanel& panel) { ClosePanel(panel); }

}  // namespace zevo
