// The relief commands that modules other than the relief workspace own: one hook cell per
// routine, named after it. The relief workspace's command table (reliefmill/ReliefWorkspace.cpp)
// runs them from its rows marked kRowEntered; each owner fills its cells in its
// Register...Hooks routine, which the program's start calls (shell/HookRegistry.cpp). An
// empty cell is a command whose routine is not built: the workspace says that it is not
// available.
#pragma once

#include "core/Hook.h"

namespace zevo {

// These are declarations, so each cell also needs one definition in a source file or its users
// will not link. The void() type passes nothing in and nothing back: a routine has to take its
// input from shared state or ask for it, and report its own errors. The list is sorted by routine
// name, which makes a missing or doubled entry easy to spot.
extern Hook<void()> AdjustReliefViewAnglesHook;
extern Hook<void()> BridgeReliefBoxHook;
extern Hook<void()> ChooseAndExportPictureHook;
extern Hook<void()> ChooseAndExportRlfHook;
extern Hook<void()> ChooseAndImportBffHook;
extern Hook<void()> ChooseAndImportLg1LinesHook;
extern Hook<void()> ChooseAndImportRlfHook;
extern Hook<void()> ChooseAndLoadReliefHook;
// ExtractReliefUnderObjects calls ChooseAndSaveRelief directly, so filling this cell with another
// routine does not change what happens there.
extern Hook<void()> ChooseAndSaveReliefHook;
extern Hook<void()> ChooseReliefZAbsoluteHook;
// A routine with a parameter, such as ExtractReliefUnderObjects(bool save), does not fit a void()
// cell as it stands; it needs a small wrapper that fixes the argument.
extern Hook<void()> CutReliefToActiveObjectsHook;
extern Hook<void()> DeleteReliefFunctionsHook;
extern Hook<void()> DrawHeightSectionHook;
extern Hook<void()> DrawReliefIsoLinesHook;
extern Hook<void()> EditReliefDisplaySettingsHook;
extern Hook<void()> EditReliefLimitsHook;
extern Hook<void()> EditSelectedReliefFunctionCmdHook;
extern Hook<void()> ExportDxf3DFaceHook;
extern Hook<void()> ExportReliefPixelPictureHook;
extern Hook<void()> ImportAsciiPointsWithOptionsHook;
extern Hook<void()> ImportIgesVdaByConverterHook;
extern Hook<void()> ImportMirrorSurfaceHook;
extern Hook<void()> InsertReliefFileHook;
extern Hook<void()> NewEllipseReliefHook;
extern Hook<void()> PickTwoPointDistanceHook;
extern Hook<void()> PickWorkReliefPointHook;
extern Hook<void()> RecomputeAllCommandHook;
extern Hook<void()> RedrawEditOverlaysHook;
extern Hook<void()> RoundReliefBoxWithToolHook;
extern Hook<void()> RunBallSurfaceCommandHook;
extern Hook<void()> RunContourCylinderCommandHook;
extern Hook<void()> RunContourFillToolHook;
extern Hook<void()> RunContourReliefCommandHook;
extern Hook<void()> RunCrestCurveSurfaceCommandHook;
extern Hook<void()> RunDirectionalSurfaceCommandHook;
extern Hook<void()> RunEdgeSurfaceToolHook;
extern Hook<void()> RunEffect3DCommandHook;
extern Hook<void()> RunGradientReliefCommandHook;
extern Hook<void()> RunGuideCurveSurfaceCommandHook;
extern Hook<void()> RunHammerBlowsCommandHook;
extern Hook<void()> RunLayerInsertCommandHook;
extern Hook<void()> RunLevelBandCommandHook;
extern Hook<void()> RunLine3DCommandHook;
extern Hook<void()> RunLineEngravingNewCommandHook;
extern Hook<void()> RunLineEngravingSettingsCommandHook;
extern Hook<void()> RunLineGradientCommandHook;
extern Hook<void()> RunLineReliefToolHook;
extern Hook<void()> RunNewMirrorSurfaceHook;
extern Hook<void()> RunNewPathReliefHook;
extern Hook<void()> RunNewReliefCommandHook;
extern Hook<void()> RunNewSculptingHook;
extern Hook<void()> RunObliquePlane3Hook;
extern Hook<void()> RunObliquePlane4Hook;
extern Hook<void()> RunPolyRadiusCommandHook;
extern Hook<void()> RunPolylineBlendCommandHook;
extern Hook<void()> RunProfileSweepCommandHook;
extern Hook<void()> RunReliefBorderPictureHook;
// RunReliefCellEditMenu has the shape void() already and fits without a wrapper; its code is
// kReliefCellEditCommand, 1711. It tests for the working file and shows the error itself, so a
// caller needs no test beforehand.
extern Hook<void()> RunReliefCellEditMenuHook;
extern Hook<void()> RunReliefDifferenceHook;
// This cell and the Short one after it are separate objects: filling one leaves the other empty.
extern Hook<void()> RunReliefExportMenuHook;
extern Hook<void()> RunReliefExportMenuShortHook;
extern Hook<void()> RunReliefExtractionHook;
extern Hook<void()> RunReliefFillMenuHook;
extern Hook<void()> RunReliefFilterDialogHook;
extern Hook<void()> RunReliefFunctionListEditorHook;
extern Hook<void()> RunReliefImportMenuHook;
extern Hook<void()> RunReliefImportMenuShortHook;
extern Hook<void()> RunReliefLayoutMenuHook;
extern Hook<void()> RunReliefLevelMenuHook;
extern Hook<void()> RunReliefLimitsHook;
extern Hook<void()> RunReliefListActiveCommandHook;
extern Hook<void()> RunReliefListOrderCommandHook;
extern Hook<void()> RunReliefListPickCommandHook;
// A void() call cannot carry a pass number, so the choice between these three milling cells lies
// in which one is called.
extern Hook<void()> RunReliefMillingHook;
extern Hook<void()> RunReliefMillingFirstPassHook;
extern Hook<void()> RunReliefMillingLastPassHook;
extern Hook<void()> RunReliefMirrorRotateMenuHook;
extern Hook<void()> RunReliefOutlineMenuHook;
extern Hook<void()> RunReliefPaletteToggleHook;
extern Hook<void()> RunReliefPatternMenuHook;
extern Hook<void()> RunReliefProjectionViewHook;
extern Hook<void()> RunReliefRangeDialogHook;
extern Hook<void()> RunReliefScalingHook;
extern Hook<void()> RunReliefSmoothingHook;
extern Hook<void()> RunSplineSurfaceCommandHook;
// RunTwoPointReliefEdit fits directly as well, under kReliefRampCommand, 1712. Its return does not
// tell whether a ramp was drawn, since a cancelled pick ends it the same way.
extern Hook<void()> RunTwoPointReliefEditHook;
extern Hook<void()> RunWeaveStrandCommandHook;
extern Hook<void()> RunWeaveToolHook;
extern Hook<void()> SaveBackgroundReliefHook;
extern Hook<void()> ShowReliefRasterInfoHook;
extern Hook<void()> ShowReliefVolumeHook;
extern Hook<void()> TraceReliefOutlineHook;
extern Hook<void()> TransformReliefObjectHook;

}  // namespace zevo
