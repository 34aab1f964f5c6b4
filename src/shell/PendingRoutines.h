// Routines of the shell's later modules (navigators) that
// built code calls but that are not built yet: each gives the neutral answer its comment
// names. The module that builds a routine removes its entry here.
#pragma once

#include <cstdint>

namespace zevo {

// ---- Navigators -----------------------------------------------------------------------------

// Around a workspace: without the navigator module the side menu of the command loop is
// kept (NavigatorSavedMenuBlock) and put back, and the main loop's mode restored; the
// code the workspace ended with (9999 ends the program) survives the menu.
void EnterNavigatorStep();
void LeaveNavigatorStep(uint8_t redraw);

}  // namespace zevo
