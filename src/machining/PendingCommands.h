// Commands of the machining operations that the dispatcher and the input loop start but whose
// routines are not built yet. Each shows that the command is not available yet
// (ShowCommandNotAvailable) and changes nothing; the module that builds the routine
// removes its entry here. Numbers are the command codes that run them.
#pragma once

#include <cstdint>

namespace zevo {

// 709: the inlay menu (shoulder or clearing)
void RunInlayMenu();
// 710: laser hatching of the active contours
void RunLaserHatching();
// 713: inlay clearing of the active contours
void RunInlayClearing();

}  // namespace zevo
