// Routines of the view and dialog kit that built code calls but that are not built yet:
// each gives the neutral answer its comment names. The module that builds a routine
// removes its entry here.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// The help page of the command under the pointer (the help callback): nothing.
void ShowHelpForCommand();
// The help topic of the code when show is set: nothing.
void ShowHelpForCode(uint16_t& code, bool show);
// The text file in the text window when it exists: nothing.
void OpenTextFileIfExists(const std::string& name);

}  // namespace zevo
