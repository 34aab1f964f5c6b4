// Commands of the relief machining and surface projection that the dispatcher and the input loop start but whose
// routines are not built yet. Each shows that the command is not available yet
// (ShowCommandNotAvailable) and changes nothing; the module that builds the routine
// removes its entry here. Numbers are the command codes that run them.
#pragma once

#include <cstdint>

namespace zevo {

// 8795
void RunReliefProjectionStart();
// Relief workspace 1760: the Z-layer picture of the relief.
void RunReliefLayerPicture();
// Relief workspace 1761: one Z layer of the relief.
void RunReliefSingleLayer();
// Relief workspace 1784: the rest material inspector.
void RunRestMaterialInspector();
// Relief workspace 1785: line patterns over the relief in several directions.
void RunReliefLinePatterns();

}  // namespace zevo
