// Routines of the view and dialog kit that built code calls but that are not built yet:
// each gives the neutral answer its comment names. The module that builds a routine
// removes its entry here.
#pragma once

#include <cstdint>
#include <string>

#include "ui/Palettes.h"
#include "ui/Panels.h"

namespace zevo {

// The help page of the command under the pointer (the help callback): nothing.
void ShowHelpForCommand();
// The help topic of the code when show is set: nothing.
void ShowHelpForCode(uint16_t& code, bool show);
// The text file in the text window when it exists: nothing.
void OpenTextFileIfExists(const std::string& name);
// The tool-width drawing of a vector file (name, flags, colour): nothing.
void DrawVectorFileWithTool(const std::string& name, uint8_t flags, uint16_t colour);
// The gradient list of the relief colour schemes: nothing.
void ChooseGradient(TReliefRedrawRoutine redraw);
// The lines of a help topic as a popup near the cursor in the panel: nothing (the panel
// stays closed).
void ShowHelpPopup(int16_t topic, TPopupPanel& panel);
// A help or information panel closed and marked closed: ClosePanel, which leaves a panel
// that is not open alone.
void CloseHelpPanel(TPopupPanel& panel);

}  // namespace zevo
