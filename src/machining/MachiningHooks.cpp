#include "machining/MachiningHooks.h"

#include "machining/RadiusCorrectedPath.h"
#include "machining/TextObjectsToPaths.h"
#include "toolpath/ContourLinking.h"
#include "toolpath/EngravingPaths.h"
#include "toolpath/HatchWrappers.h"
#include "toolpath/OffsetRings.h"

namespace zevo {

void RegisterMachiningHooks() {
    HatchContoursHook = HatchContours;
    HatchContoursAltHook = HatchContoursAlt;
    LinkContoursInsideHook = LinkContoursInside;
    PocketWithRingsHook = PocketWithRings;
    CutPathAtSurfaceHook = CutPathAtSurface;
    RegisterTextObjectsToPathsHooks();
}

}  // namespace zevo
