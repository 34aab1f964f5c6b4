/*
 * Connects the pattern tools and their menu to the rest of the program, by calling the register
 * function of each module once. The functions take no arguments and return nothing, so a failure
 * in one of them is not reported here. A new tool needs its include and its call in this list; a
 * place in the pattern menu is separate and comes from the table in ReliefPatternMenu.cpp.
 */
#include "reliefpatterns/ReliefPatternHooks.h"

#include "reliefpatterns/EllipseReliefTool.h"
#include "reliefpatterns/PatternFillTool.h"
#include "reliefpatterns/PatternLineTool.h"
#include "reliefpatterns/SandTextureTool.h"
#include "reliefpatterns/BrickWallTool.h"
#include "reliefpatterns/ContourCylinderTool.h"
#include "reliefpatterns/GradientReliefTool.h"
#include "reliefpatterns/LineGradientTool.h"
#include "reliefpatterns/ChainTool.h"
#include "reliefpatterns/CrestCurveSurfaceTool.h"
#include "reliefpatterns/DirectionalSurfaceTool.h"
#include "reliefpatterns/SplineSurfaceTool.h"
#include "reliefpatterns/WeaveTool.h"
#include "reliefpatterns/BallSurfaceTool.h"
#include "reliefpatterns/CordTool.h"
#include "reliefpatterns/HammerBlowsTool.h"
#include "reliefpatterns/SpiralTool.h"
#include "reliefpatterns/WeaveStrandTool.h"
#include "reliefpatterns/Effect3DTool.h"
#include "reliefpatterns/GridPatternTool.h"
#include "reliefpatterns/ShapesAtPointsTool.h"
#include "reliefpatterns/ReliefPatternMenu.h"

namespace zevo {

// Each pattern or surface tool registers its run and recompute entries here.
void RegisterReliefPatternHooks() {
    RegisterEllipseReliefHooks();
    RegisterPatternFillHooks();
    RegisterSandTextureHooks();
    RegisterGradientReliefHooks();
    RegisterContourCylinderHooks();
    RegisterBrickWallHooks();
    RegisterLineGradientHooks();
    RegisterWeaveHooks();
    RegisterChainHooks();
    RegisterCrestCurveSurfaceHooks();
    RegisterSplineSurfaceHooks();
    RegisterDirectionalSurfaceHooks();
    RegisterSpiralHooks();
    RegisterHammerBlowsHooks();
    RegisterCordHooks();
    RegisterWeaveStrandHooks();
    RegisterBallSurfaceHooks();
    RegisterGridPatternHooks();
    RegisterEffect3DHooks();
    RegisterShapesAtPointsHooks();
    RegisterPatternLineHooks();
    // The menu's table holds the addresses of the tool functions as constants, so this call does
    // not rely on the registrations before it.
    RegisterReliefPatternMenu();
}

}  // namespace zevo
