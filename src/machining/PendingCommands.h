// Commands of the machining operations that the dispatcher and the input loop start but whose
// routines are not built yet. Each shows that the command is not available yet
// (ShowCommandNotAvailable) and changes nothing; the module that builds the routine
// removes its entry here. Numbers are the command codes that run them.
#pragma once

#include <cstdint>

namespace zevo {

// 801
// 853
void RunLeadInOutCommand();
// 854
void RunHoldingTabsCommand();
// 855
void RunClearingPatternsCommand();
// 860
void RunHoldingTabsShort();
// 861
// 50: hatch clearing of the active contours
void RunHatchClearing();
// 700: the milling path of the active objects with its form
void RunMillingPathCommand();
// 709: the inlay menu (shoulder or clearing)
void RunInlayMenu();
// 710: laser hatching of the active contours
void RunLaserHatching();
// 713: inlay clearing of the active contours
void RunInlayClearing();
// 796: the lathe path from the active contours
void RunLatheContourPath();
// 798: the engraving path of the active objects, without offset
void RunEngravingPath();
// 9929: the contour-clearing workspace
void RunContourClearingWorkspace(int16_t block, uint8_t flag);

}  // namespace zevo
