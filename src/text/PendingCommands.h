// Commands of the text, fonts and signs that the dispatcher and the input loop start but whose
// routines are not built yet. Each shows that the command is not available yet
// (ShowCommandNotAvailable) and changes nothing; the module that builds the routine
// removes its entry here. Numbers are the command codes that run them.
#pragma once

#include <cstdint>

namespace zevo {

// 26
void RunLayoutFunctions();
// 1318
void RunSignNavigator();
// Items of the sign-set menu; the dialogs answer false (not confirmed).
// 1113
void RunBackgroundImageCommand();

}  // namespace zevo
