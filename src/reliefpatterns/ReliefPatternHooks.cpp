#include "reliefpatterns/ReliefPatternHooks.h"

#include "reliefpatterns/EllipseReliefTool.h"
#include "reliefpatterns/PatternFillTool.h"

namespace zevo {

// Each pattern or surface tool registers its run and recompute entries here.
void RegisterReliefPatternHooks() {
    RegisterEllipseReliefHooks();
    RegisterPatternFillHooks();
}

}  // namespace zevo
