/*
 * Runs the registration functions of the shape tools one after the other, so that a single call at
 * start-up makes their hooks and relief commands known to the rest of the program.
 */
#include "relieftools/ReliefToolHooks.h"

#include "relieftools/ContourFillTool.h"
#include "relieftools/ContourReliefTool.h"
#include "relieftools/EdgeSurfaceTool.h"
#include "relieftools/LayerInsertTool.h"
#include "relieftools/GuideCurveSurfaceTool.h"
#include "relieftools/LevelBandTool.h"
#include "relieftools/LineEngravingTool.h"
#include "relieftools/LineReliefTool.h"
#include "relieftools/Line3DTool.h"
#include "relieftools/MirrorSurfaceTool.h"
#include "relieftools/ObliquePlaneTool.h"
#include "relieftools/PathReliefTool.h"
#include "relieftools/PolylineBlendTool.h"
#include "relieftools/PolyRadiusTool.h"
#include "relieftools/ProfileSweepTool.h"
#include "relieftools/ReliefInsertTool.h"
#include "relieftools/SculptingTool.h"

namespace zevo {

// RegisterSculptingTool shows what such a call does: it stores the function for a new application
// in a hook and enters the edit and recompute functions under its op code. A tool missing from
// this list is not registered from here.
void RegisterReliefToolHooks() {
    RegisterContourReliefHooks();
    RegisterPathReliefCommand();
    RegisterSculptingTool();
    RegisterMirrorSurfaceTool();
    RegisterProfileSweepHooks();
    RegisterLevelBandHooks();
    RegisterReliefInsertHooks();
    RegisterLineEngravingHooks();
    RegisterLineReliefHooks();
    RegisterEdgeSurfaceHooks();
    RegisterContourFillHooks();
    RegisterLayerInsertHooks();
    RegisterLine3DHooks();
    RegisterPolyRadiusHooks();
    RegisterPolylineBlendHooks();
    RegisterObliquePlaneHooks();
    RegisterGuideCurveSurfaceHooks();
}

}  // namespace zevo
