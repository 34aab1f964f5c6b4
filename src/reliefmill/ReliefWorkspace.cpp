/*
 * Runs the relief workspace: it sets up the screen, then waits for command codes and carries them
 * out until one reaches kEndWorkspace. Each code is looked up in one table, whose first matching
 * row names a routine without parameters. RunReliefRow therefore places the row, the code and the
 * entry block in shared variables before the call and puts the previous values back afterwards.
 * Routines owned by other modules are reached through hook cells, which may still be empty.
 * RunReliefCommand and HasReliefCommandRoutine use the same table outside the loop, so a new
 * command needs only its row.
 */
#include "reliefmill/ReliefWorkspace.h"

#include <span>
#include <string>

#include "core/CheckedFiles.h"
#include "core/CommandTable.h"
#include "core/Geometry.h"
#include "core/GeneralSettings.h"
#include "core/LayerVisibility.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/RoutineTrace.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/TurningSense.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "projection/LayerView3D.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefEditCommands.h"
#include "relief/ReliefCommands.h"
#include "core/ReliefBackup.h"
#include "reliefformats/PictureCommands.h"
#include "reliefmill/ReliefLayerMilling.h"
#include "reliefmill/ReliefLayerPicture.h"
#include "reliefmill/ReliefLinePatterns.h"
#include "reliefmill/ReliefPathOutput.h"
#include "reliefmill/ReliefReleaseAngle.h"
#include "reliefmill/ReliefSingleLayer.h"
#include "reliefmill/ReliefToolOffset.h"
#include "reliefmill/RestMaterialInspector.h"
#include "reliefmill/ReliefTransformMenu.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefpatterns/SandGrains.h"
#include "text/WorkspaceMenus.h"
#include "ui/DirectorySearch.h"
#include "toolpath/LayerWorkFiles.h"
#include "tooltable/ToolLibrary.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/CurrentLayer.h"
#include "ui/CursorTracking.h"
#include "ui/ErrorReporter.h"
#include "ui/GraphicToolbar.h"
#include "ui/NotAvailable.h"
#include "ui/Palettes.h"
#include "ui/Panels.h"
#include "ui/ScopedPanel.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/TextLists.h"
#include "ui/ZoomCommands.h"

namespace zevo {

// A stored answer to whether some path layer has data. RefreshPathLayersPresent sets it after the
// commands here that may have changed those layers, so a new command that writes path layers has
// to call it too.
uint8_t PathLayersPresent = 0;

Hook<void(int16_t page, bool redrawSideMenu)> ReliefBuildToolbarHook;
Hook<bool()> ReliefProgramMenuHook;
Hook<void(int16_t block)> ReliefLoadMenuBarHook;
Hook<void(uint8_t active)> SetReliefWorkspaceActiveHook;
// Used as a pair with the setter below: RunReliefWorkspace reads the return block on entry and may
// write that value back on exit.
Hook<int16_t()> ReturnMenuBlockHook;
Hook<void(int16_t block)> SetReturnMenuBlockHook;
Hook<void()> AskProjectSaveOrDeleteHook;
Hook<void()> OpenProjectArchiveHook;
Hook<void()> SaveProjectArchiveHook;

// Both the first drawing of the start panel and its later repaints go through this seam, so a
// replacement sees each of them.
TestSeam<void()> ReliefWorkspaceSummaryTestSeam{ShowReliefWorkspaceSummary};


namespace {

constexpr uint8_t kReliefView = 7;
constexpr uint8_t kReliefViewOther = 8;
constexpr uint8_t kWorkspaceCursor = 132;  // the arrow (4) with bit 7 set
constexpr float kVersion = 7038.0f;
// The loop runs while the code is smaller than this, so any code from 9998 upwards ends the
// workspace, not only the one set by GoBack.
constexpr uint16_t kEndWorkspace = 9998;
constexpr int kTitleWidth = 272;
constexpr int16_t kProgramMenuBlock = 2;
constexpr uint8_t kPathLayerKind = 2;
constexpr uint8_t kToolbarFull = 1;

// The mark P of the table: only path layers made by relief machining.
bool PathLayersByReliefMachining() {
    if (IsProjectionType(kPLayersByReliefMachining)) return true;
    // The message is shown here, so callers just skip their work on false and need no report of
    // their own.
    ShowErrorMessage(kMsgPathLayersNotRelief);
    return false;
}

void RefreshPathLayersPresent() { PathLayersPresent = AnyLayerHasData(kPathLayerKind) ? 1 : 0; }

void RedrawRelief() { RedrawView("", kReliefView); }

// The start panel stays over the relief until the first command redraws the view; a repaint
// of the window meanwhile draws the view and then the panel again (its rectangle takes the
// seven lines of the summary, the most it shows).
TPopupPanel g_startPanel;
constexpr int16_t kStartPanelWidth = 320;
// Eleven rows of 16 pixels make a panel 176 pixels high; the rectangle has to hold the summary
// because repaints are drawn into the same place.
constexpr int16_t kStartPanelRows = 11;

void RepaintStartPanel() { ReliefWorkspaceSummaryTestSeam(); }

void ShowStartPanel() {
    // Starts from a fresh record, so nothing of a panel from an earlier session is carried over.
    g_startPanel = TPopupPanel{};
    g_startPanel.X1 = GraphicArea.X1;
    g_startPanel.X2 = static_cast<int16_t>(GraphicArea.X1 + kStartPanelWidth);
    g_startPanel.Y1 = GraphicArea.Y1;
    g_startPanel.Rows = kStartPanelRows;
    g_startPanel.Y2 = static_cast<int16_t>(GraphicArea.Y1 + 16 * kStartPanelRows);
    // A full repaint table leaves the panel without repaints; that is no error of the
    // workspace's.
    const int32_t error = CalcErrorCode;
    OpenPanelWithCallback(RepaintStartPanel, g_startPanel);
    CalcErrorCode = error;
    // The opening call only registers the callback for later repaints as far as this function
    // relies on it; the first contents are drawn here.
    ReliefWorkspaceSummaryTestSeam();
}

void HideStartPanel() { ClosePanelWithCallback(g_startPanel); }

// 9900: the entry block ends the workspace; any other block leads to block 44.
void GoBack(int16_t entryBlock) {
    // Entered at block 44 and still there, the command ends the workspace. From a side menu such
    // as block 47 it goes back to 44 instead, and a second call then ends it.
    if (CurrentMenuBlockHook() == entryBlock) {
        // The routine ends the loop indirectly: the loop condition looks at CommandCode after the
        // routine has returned.
        CommandCode = kEndWorkspace;
        return;
    }
    SelectMenuBlockHook(kReliefMainBlock);
    DrawPaletteBar();
}

// The row being run, its code and the workspace's entry block.
const CommandRow* g_row = nullptr;
uint16_t g_code = 0;
int16_t g_entryBlock = 0;

// ---- The routines of the rows (those that are more than one call) ---------------------------

// The rows marked kRowEntered: the routine of the row's hook cell, which the module owning
// it fills at start (relief/ReliefCommandEntry.h); an empty cell says that the routine the
// row names is not available yet.
void RunEnteredReliefCommand() {
    // Two cases count as not available: a row without a cell, and a cell that no module has
    // filled. The name shown is the one written in the row, which for these rows is the wanted
    // routine and not this common one.
    if (g_row->hook && g_row->hook->IsFilled())
        (*g_row->hook)();
    else
        ShowCommandNotAvailable(g_row->name);
}
// The relief passes, which change the path layers.
void RunReliefPassCommand() {
    // The refresh must follow the command, since it looks at the layer data the command leaves
    // behind. It also runs when the cell was empty, and then simply finds the old state again.
    RunEnteredReliefCommand();
    RefreshPathLayersPresent();
}
void ShowPropertyFile() {
    // Without the file the command does nothing, and no message appears.
    if (platform::FileExists(WorkFilePath(kPropertyFile))) ShowTextFile(WorkFilePath(kPropertyFile), 75, 0);
}
void EditWorkspaceToolTable() { EditToolTable(0, 0); }
void RunSettingsMenuCommand() {
    // The visibility of the relief object layer is asked again after the menu closes, so that a
    // change made there reaches the stored flag.
    RunSettingsMenuHook();
    ReliefObjectLayerVisible = IsLayerVisible(ReliefObjectLayer) ? 1 : 0;
}
void RedrawReliefOther() { RedrawView("", kReliefViewOther); }
void RedrawReliefInPlate() { RedrawInRect("", PlateRect, kReliefView); }
void ZoomOutRelief() { ZoomOutView("", kReliefView); }
void ZoomReliefByRectangle() { ZoomByRectangle("", kReliefView); }
void ZoomReliefToExtents() { ZoomToExtents("", kReliefView); }
void ChooseReliefZoomFactor() { ChooseZoomFactor("", kReliefView, 255); }
void EditReliefDisplayCommand() {
    // The view is drawn again only when the dialog returns true, which saves a redraw after a
    // cancel.
    if (EditReliefDisplay()) RedrawRelief();
}
void Show3DReliefPathsCommand() {
    // Only path layers made by relief machining are shown this way; the check reports the other
    // case itself.
    if (PathLayersByReliefMachining()) Show3DReliefPaths();
}
void Show3DPathLayersCommand() {
    if (PathLayersByReliefMachining()) Show3DLayerView(3);
}
void RedoReliefStep() {
    RestoreReliefRedo();
    RedrawRelief();
}
void RunReliefLayerPictureCommand() {
    // The flag is refreshed after the picture command, as it is for the passes, because the
    // command may have filled or emptied path layers.
    RunReliefLayerPicture();
    RefreshPathLayersPresent();
}
void RunReliefSingleLayerCommand() {
    RunReliefSingleLayer();
    RefreshPathLayersPresent();
}
void TransferPathLayerFiles() {
    if (PathLayersByReliefMachining()) TransferLayerWorkFiles(kPathLayerKind);
}
void AskProjectSaveOrDeleteCommand() { AskProjectSaveOrDeleteHook(); }
void OpenProjectArchiveCommand() {
    OpenProjectArchiveHook();
    // The name of the relief object file is derived again from the layer number once the archive
    // has been opened, so it does not stay at the value from before.
    UseReliefObjectsLayerFile();
}
void SaveProjectArchiveCommand() { SaveProjectArchiveHook(); }
void ImportPictureCommand() { ChooseAndImportPicture(false); }
void SelectActiveLayerCommand() { SelectActiveLayer(false); }
void SetActiveLayerByClickCommand() {
    SetActiveLayerByClick();
    EnterDefaultCommandMode();
    ResetWindowZoomButton();
}
// Rows call routines without arguments, so the entry block comes from the variable RunReliefRow
// has set.
void GoBackCommand() { GoBack(g_entryBlock); }
void OutputReliefPathsCommand() {
    if (PathLayersByReliefMachining()) OutputReliefPaths();
}
void AddReleaseAngleCommand() { AddReliefReleaseAngle(); }
// The chosen surface is dropped, since a row's routine returns nothing.
void RuledSurfaceMenuCommand() { ShowRuledSurfaceMenu(); }
// 9901 ... 9950 but 9926: the side-menu block of the code.
void SelectBlockOfCode() { SelectMenuBlockHook(static_cast<int16_t>(g_code - 9900)); }

// The relief workspace's commands. One row a line: {code, last code, routine, "routine",
// flags} (tools/check_menu_codes.py reads the rows in this layout); a row marked
// kRowEntered runs the hook cell named after its routine, {..., kRowEntered, &RoutineHook}. The first
// row that holds a code runs it; a code in no row does nothing.
constexpr CommandRow kReliefWorkspaceCommands[] = {
    {859, 859, ShowPropertyFile, "ShowPropertyFile", kRowPlain},
    {944, 945, EditWorkspaceToolTable, "EditWorkspaceToolTable", kRowPlain},
    {1002, 1002, RunWorkFrameMenu, "RunWorkFrameMenu", kRowPlain},
    {1092, 1092, RunSettingsMenuCommand, "RunSettingsMenuCommand", kRowPlain},
    {1102, 1102, RedrawRelief, "RedrawRelief", kRowPlain},
    {1103, 1103, RedrawReliefOther, "RedrawReliefOther", kRowPlain},
    {1105, 1105, RedrawReliefInPlate, "RedrawReliefInPlate", kRowPlain},
    {1106, 1106, ZoomOutRelief, "ZoomOutRelief", kRowPlain},
    {1107, 1107, ZoomReliefByRectangle, "ZoomReliefByRectangle", kRowPlain},
    {1111, 1111, ZoomReliefToExtents, "ZoomReliefToExtents", kRowPlain},
    {1114, 1114, ChooseReliefZoomFactor, "ChooseReliefZoomFactor", kRowPlain},
    {1115, 1115, EditReliefDisplayCommand, "EditReliefDisplayCommand", kRowPlain},
    {1201, 1201, Show3DReliefPathsCommand, "Show3DReliefPathsCommand", kRowPlain},
    {1202, 1202, Show3DPathLayersCommand, "Show3DPathLayersCommand", kRowPlain},
    {1701, 1701, RedoReliefStep, "RedoReliefStep", kRowPlain},
    {1702, 1702, UndoReliefStep, "UndoReliefStep", kRowPlain},
    {1709, 1709, RunEnteredReliefCommand, "ShowReliefVolume", kRowEntered, &ShowReliefVolumeHook},
    {1710, 1710, RunEnteredReliefCommand, "DrawHeightSection", kRowEntered, &DrawHeightSectionHook},
    {1711, 1711, RunEnteredReliefCommand, "RunReliefCellEditMenu", kRowEntered, &RunReliefCellEditMenuHook},
    {1712, 1712, RunEnteredReliefCommand, "RunTwoPointReliefEdit", kRowEntered, &RunTwoPointReliefEditHook},
    {1713, 1713, RunEnteredReliefCommand, "RunReliefSmoothing", kRowEntered, &RunReliefSmoothingHook},
    {1714, 1714, RunEnteredReliefCommand, "PickWorkReliefPoint", kRowEntered, &PickWorkReliefPointHook},
    {1715, 1715, RunEnteredReliefCommand, "RunNewReliefCommand", kRowEntered, &RunNewReliefCommandHook},
    {1716, 1716, RunEnteredReliefCommand, "RedrawEditOverlays", kRowEntered, &RedrawEditOverlaysHook},
    {1717, 1717, RunEnteredReliefCommand, "RunLineGradientCommand", kRowEntered, &RunLineGradientCommandHook},
    {1718, 1718, RunEnteredReliefCommand, "BridgeReliefBox", kRowEntered, &BridgeReliefBoxHook},
    {1719, 1719, RunEnteredReliefCommand, "RunReliefFillMenu", kRowEntered, &RunReliefFillMenuHook},
    {1720, 1720, RunEnteredReliefCommand, "RunReliefOutlineMenu", kRowEntered, &RunReliefOutlineMenuHook},
    {1721, 1721, RunEnteredReliefCommand, "RunObliquePlane3", kRowEntered, &RunObliquePlane3Hook},
    {1722, 1722, RunEnteredReliefCommand, "RunProfileSweepCommand", kRowEntered, &RunProfileSweepCommandHook},
    {1723, 1723, RunEnteredReliefCommand, "RunEdgeSurfaceTool", kRowEntered, &RunEdgeSurfaceToolHook},
    {1724, 1724, RunEnteredReliefCommand, "RunNewPathRelief", kRowEntered, &RunNewPathReliefHook},
    {1725, 1725, RunEnteredReliefCommand, "RunLineReliefTool", kRowEntered, &RunLineReliefToolHook},
    {1726, 1726, RunEnteredReliefCommand, "RunSplineSurfaceCommand", kRowEntered, &RunSplineSurfaceCommandHook},
    {1727, 1727, RunEnteredReliefCommand, "NewEllipseRelief", kRowEntered, &NewEllipseReliefHook},
    {1728, 1728, RunEnteredReliefCommand, "RunGradientReliefCommand", kRowEntered, &RunGradientReliefCommandHook},
    {1729, 1729, RunEnteredReliefCommand, "RunContourCylinderCommand", kRowEntered, &RunContourCylinderCommandHook},
    {1730, 1730, RunEnteredReliefCommand, "EditSelectedReliefFunctionCmd", kRowEntered, &EditSelectedReliefFunctionCmdHook},
    {1731, 1731, RunEnteredReliefCommand, "RecomputeAllCommand", kRowEntered, &RecomputeAllCommandHook},
    {1732, 1732, RunEnteredReliefCommand, "DeleteReliefFunctions", kRowEntered, &DeleteReliefFunctionsHook},
    {1733, 1733, RunEnteredReliefCommand, "RunReliefListOrderCommand", kRowEntered, &RunReliefListOrderCommandHook},
    {1734, 1734, RunEnteredReliefCommand, "RunReliefFunctionListEditor", kRowEntered, &RunReliefFunctionListEditorHook},
    {1735, 1735, RunEnteredReliefCommand, "RunNewMirrorSurface", kRowEntered, &RunNewMirrorSurfaceHook},
    {1736, 1736, RunEnteredReliefCommand, "RunReliefPatternMenu", kRowEntered, &RunReliefPatternMenuHook},
    {1737, 1737, RunEnteredReliefCommand, "TransformReliefObject", kRowEntered, &TransformReliefObjectHook},
    {1738, 1738, RunEnteredReliefCommand, "RunReliefMirrorRotateMenu", kRowEntered, &RunReliefMirrorRotateMenuHook},
    {1739, 1739, RunEnteredReliefCommand, "RunReliefLayoutMenu", kRowEntered, &RunReliefLayoutMenuHook},
    {1740, 1740, RunEnteredReliefCommand, "RunReliefScaling", kRowEntered, &RunReliefScalingHook},
    {1741, 1741, RunEnteredReliefCommand, "RunReliefFilterDialog", kRowEntered, &RunReliefFilterDialogHook},
    {1742, 1742, RunEnteredReliefCommand, "RunLineEngravingSettingsCommand", kRowEntered, &RunLineEngravingSettingsCommandHook},
    {1743, 1743, RunEnteredReliefCommand, "RunLineEngravingNewCommand", kRowEntered, &RunLineEngravingNewCommandHook},
    {1746, 1746, RunEnteredReliefCommand, "DrawReliefIsoLines", kRowEntered, &DrawReliefIsoLinesHook},
    {1747, 1747, RunEnteredReliefCommand, "AdjustReliefViewAngles", kRowEntered, &AdjustReliefViewAnglesHook},
    {1749, 1749, RunEnteredReliefCommand, "EditReliefLimits", kRowEntered, &EditReliefLimitsHook},
    {1750, 1750, RunEnteredReliefCommand, "ShowReliefRasterInfo", kRowEntered, &ShowReliefRasterInfoHook},
    {1751, 1751, RunEnteredReliefCommand, "ChooseAndLoadRelief", kRowEntered, &ChooseAndLoadReliefHook},
    {1752, 1752, RunEnteredReliefCommand, "ChooseAndSaveRelief", kRowEntered, &ChooseAndSaveReliefHook},
    {1756, 1756, RunReliefToolOffset, "RunReliefToolOffset", kRowPlain},
    {1757, 1757, RunReliefPassCommand, "RunReliefMilling", kRowEntered, &RunReliefMillingHook},
    {1758, 1758, RunEnteredReliefCommand, "ChooseReliefZAbsolute", kRowEntered, &ChooseReliefZAbsoluteHook},
    {1759, 1759, RunReliefLayerMilling, "RunReliefLayerMilling", kRowPlain},
    {1760, 1760, RunReliefLayerPictureCommand, "RunReliefLayerPictureCommand", kRowPlain},
    {1761, 1761, RunReliefSingleLayerCommand, "RunReliefSingleLayerCommand", kRowPlain},
    {1762, 1762, RunEnteredReliefCommand, "RunReliefLimits", kRowEntered, &RunReliefLimitsHook},
    {1765, 1765, RunEnteredReliefCommand, "ExportReliefPixelPicture", kRowEntered, &ExportReliefPixelPictureHook},
    {1766, 1766, RunEnteredReliefCommand, "ChooseAndExportPicture", kRowEntered, &ChooseAndExportPictureHook},
    {1767, 1767, RunEnteredReliefCommand, "RunReliefExtraction", kRowEntered, &RunReliefExtractionHook},
    {1768, 1768, RunEnteredReliefCommand, "CutReliefToActiveObjects", kRowEntered, &CutReliefToActiveObjectsHook},
    {1769, 1769, RunEnteredReliefCommand, "InsertReliefFile", kRowEntered, &InsertReliefFileHook},
    {1770, 1770, RunEnteredReliefCommand, "RunCrestCurveSurfaceCommand", kRowEntered, &RunCrestCurveSurfaceCommandHook},
    {1771, 1771, RunEnteredReliefCommand, "SaveBackgroundRelief", kRowEntered, &SaveBackgroundReliefHook},
    {1772, 1772, RunEnteredReliefCommand, "RunReliefListActiveCommand", kRowEntered, &RunReliefListActiveCommandHook},
    {1773, 1773, RunEnteredReliefCommand, "RunLevelBandCommand", kRowEntered, &RunLevelBandCommandHook},
    {1774, 1774, RunEnteredReliefCommand, "RunReliefPaletteToggle", kRowEntered, &RunReliefPaletteToggleHook},
    {1775, 1775, RunEnteredReliefCommand, "RunReliefListPickCommand", kRowEntered, &RunReliefListPickCommandHook},
    {1776, 1776, RunEnteredReliefCommand, "PickTwoPointDistance", kRowEntered, &PickTwoPointDistanceHook},
    {1777, 1777, RunEnteredReliefCommand, "RunObliquePlane4", kRowEntered, &RunObliquePlane4Hook},
    {1778, 1778, RunEnteredReliefCommand, "TraceReliefOutline", kRowEntered, &TraceReliefOutlineHook},
    {1779, 1779, AddReleaseAngleCommand, "AddReleaseAngleCommand", kRowPlain},
    {1780, 1780, RunEnteredReliefCommand, "RunReliefDifference", kRowEntered, &RunReliefDifferenceHook},
    {1781, 1781, RunEnteredReliefCommand, "RunReliefProjectionView", kRowEntered, &RunReliefProjectionViewHook},
    {1782, 1782, RunEnteredReliefCommand, "EditReliefDisplaySettings", kRowEntered, &EditReliefDisplaySettingsHook},
    {1783, 1783, RunEnteredReliefCommand, "RoundReliefBoxWithTool", kRowEntered, &RoundReliefBoxWithToolHook},
    {1784, 1784, RunRestMaterialInspector, "RunRestMaterialInspector", kRowPlain},
    {1785, 1785, RunReliefLinePatterns, "RunReliefLinePatterns", kRowPlain},
    {1786, 1786, RunEnteredReliefCommand, "RunReliefBorderPicture", kRowEntered, &RunReliefBorderPictureHook},
    {1787, 1787, RunReliefPassCommand, "RunReliefMillingLastPass", kRowEntered, &RunReliefMillingLastPassHook},
    {1788, 1788, RunReliefPassCommand, "RunReliefMillingFirstPass", kRowEntered, &RunReliefMillingFirstPassHook},
    {1789, 1789, RunEnteredReliefCommand, "RunReliefLevelMenu", kRowEntered, &RunReliefLevelMenuHook},
    {1800, 1800, RunEnteredReliefCommand, "RunContourFillTool", kRowEntered, &RunContourFillToolHook},
    {1801, 1801, RunSandGrains, "RunSandGrains", kRowPlain},
    {1802, 1802, RuledSurfaceMenuCommand, "RuledSurfaceMenuCommand", kRowPlain},
    {1803, 1803, RunEnteredReliefCommand, "RunContourReliefCommand", kRowEntered, &RunContourReliefCommandHook},
    {1804, 1804, RunEnteredReliefCommand, "RunLayerInsertCommand", kRowEntered, &RunLayerInsertCommandHook},
    {1805, 1805, RunEnteredReliefCommand, "RunEffect3DCommand", kRowEntered, &RunEffect3DCommandHook},
    {1806, 1806, RunEnteredReliefCommand, "RunReliefRangeDialog", kRowEntered, &RunReliefRangeDialogHook},
    {1807, 1807, RunEnteredReliefCommand, "RunPolyRadiusCommand", kRowEntered, &RunPolyRadiusCommandHook},
    {1808, 1808, RunEnteredReliefCommand, "RunDirectionalSurfaceCommand", kRowEntered, &RunDirectionalSurfaceCommandHook},
    {1809, 1809, RunEnteredReliefCommand, "RunPolylineBlendCommand", kRowEntered, &RunPolylineBlendCommandHook},
    {1811, 1811, RunEnteredReliefCommand, "RunBallSurfaceCommand", kRowEntered, &RunBallSurfaceCommandHook},
    {1812, 1812, RunEnteredReliefCommand, "RunLine3DCommand", kRowEntered, &RunLine3DCommandHook},
    {1813, 1813, RunReliefScaleMirrorTilt, "RunReliefScaleMirrorTilt", kRowPlain},
    {1814, 1814, RunEnteredReliefCommand, "RunHammerBlowsCommand", kRowEntered, &RunHammerBlowsCommandHook},
    {1817, 1817, RunEnteredReliefCommand, "RunWeaveTool", kRowEntered, &RunWeaveToolHook},
    {1818, 1818, RunEnteredReliefCommand, "RunWeaveStrandCommand", kRowEntered, &RunWeaveStrandCommandHook},
    {1820, 1820, RunEnteredReliefCommand, "RunGuideCurveSurfaceCommand", kRowEntered, &RunGuideCurveSurfaceCommandHook},
    {1821, 1821, RunEnteredReliefCommand, "RunNewSculpting", kRowEntered, &RunNewSculptingHook},
    {3095, 3095, SaveToolLibrary, "SaveToolLibrary", kRowPlain},
    {3096, 3096, LoadToolLibrary, "LoadToolLibrary", kRowPlain},
    {3123, 3123, TransferPathLayerFiles, "TransferPathLayerFiles", kRowPlain},
    {3192, 3192, AskProjectSaveOrDeleteCommand, "AskProjectSaveOrDeleteCommand", kRowPlain},
    {3194, 3194, OpenProjectArchiveCommand, "OpenProjectArchiveCommand", kRowPlain},
    {3195, 3195, SaveProjectArchiveCommand, "SaveProjectArchiveCommand", kRowPlain},
    {3301, 3301, RunEnteredReliefCommand, "ChooseAndImportRlf", kRowEntered, &ChooseAndImportRlfHook},
    {3302, 3302, RunEnteredReliefCommand, "ChooseAndExportRlf", kRowEntered, &ChooseAndExportRlfHook},
    {3303, 3303, RunEnteredReliefCommand, "ChooseAndImportLg1Lines", kRowEntered, &ChooseAndImportLg1LinesHook},
    {3304, 3304, RunEnteredReliefCommand, "ImportAsciiPointsWithOptions", kRowEntered, &ImportAsciiPointsWithOptionsHook},
    {3305, 3305, RunEnteredReliefCommand, "ChooseAndImportBff", kRowEntered, &ChooseAndImportBffHook},
    {3306, 3306, ImportPictureCommand, "ImportPictureCommand", kRowPlain},
    {3307, 3307, RunEnteredReliefCommand, "ImportMirrorSurface", kRowEntered, &ImportMirrorSurfaceHook},
    {3308, 3308, RunEnteredReliefCommand, "RunReliefImportMenu", kRowEntered, &RunReliefImportMenuHook},
    {3309, 3309, RunEnteredReliefCommand, "RunReliefImportMenuShort", kRowEntered, &RunReliefImportMenuShortHook},
    {3310, 3310, RunEnteredReliefCommand, "RunReliefExportMenu", kRowEntered, &RunReliefExportMenuHook},
    {3311, 3311, RunEnteredReliefCommand, "RunReliefExportMenuShort", kRowEntered, &RunReliefExportMenuShortHook},
    {3314, 3314, RunEnteredReliefCommand, "ExportDxf3DFace", kRowEntered, &ExportDxf3DFaceHook},
    {3316, 3316, RunEnteredReliefCommand, "ImportIgesVdaByConverter", kRowEntered, &ImportIgesVdaByConverterHook},
    {7901, 7902, RunReliefProgramMenu, "RunReliefProgramMenu", kRowPlain},
    {7926, 7926, SelectActiveLayerCommand, "SelectActiveLayerCommand", kRowPlain},
    {7927, 7927, SetActiveLayerByClickCommand, "SetActiveLayerByClickCommand", kRowPlain},
    {kMenuBackCommand, kMenuBackCommand, GoBackCommand, "GoBackCommand", kRowPlain},
    {9926, 9926, OutputReliefPathsCommand, "OutputReliefPathsCommand", kRowPlain},
    {9901, 9950, SelectBlockOfCode, "SelectBlockOfCode", kRowPlain},
};

}  // namespace

void InitReliefWorkspaceUnit() {
    FloatReliefFolder = ExpandFolderPath("");
}

// Counts in a single pass. A record with Op 11 begins a contour, 10 and 12 continue it, and a
// contour is judged when the next one begins or the file ends. For a start at 0,0, points at 5,0
// and 0,0, then a start at 9,9 and a point at 12,9, the result is 5 points, 1 closed and 1 open. A
// file that does not exist gives zeros.
TContourCounts CountFileContours(const std::string& name) {
    TContourCounts counts;
    if (!platform::FileExists(name)) return counts;
    TVectorRecord start{}, last{};
    bool haveLast = false, haveStart = false;
    // A contour is closed when its last point coincides with its start according to SamePoint2D;
    // the points in between play no part.
    auto judge = [&] {
        if (SamePoint2D(last, start))
            ++counts.closed;
        else
            ++counts.open;
    };
    ForEachFileRecord(name, [&](const TVectorRecord& r) {
        // Records of another kind are neither counted nor allowed to end a contour.
        if (r.Op != 10 && r.Op != 11 && r.Op != 12) return true;
        ++counts.points;
        if (r.Op == 11) {
            // The previous contour is judged before start is overwritten, since the comparison
            // needs its old start. A start followed directly by another start has no last point:
            // it counts as a point, but as neither a closed nor an open contour.
            if (haveLast) judge();
            start = r;
            haveStart = true;
            // Forgets the last point of the previous contour; otherwise it would be compared with
            // the new start.
            haveLast = false;
        } else {
            last = r;
            haveLast = true;
        }
        return true;
    });
    // No further start follows the last contour, so it is judged here. Both flags are needed,
    // which leaves out an empty file and one that ends with a lone start.
    if (haveStart && haveLast) judge();
    return counts;
}

TParameterSummary ReliefWorkspaceSummaryLines() {
    TParameterSummary lines;
    TReliefHeader header{};
    ReadCurrentReliefHeader(header);
    // Widened to 64 bits before the multiplication, so a large raster cannot overflow and be taken
    // for an empty one. A product of zero or less shows the text for no relief in place of the
    // size.
    const int64_t cells = static_cast<int64_t>(header.Columns) * header.Rows;
    lines[0] = {GetMessageText(kMsgReliefSummarySize, -39),
                cells <= 0 ? GetMessageText(kMsgReliefSummaryNone, -39)
                           : std::to_string(header.Columns) + "x" + std::to_string(header.Rows)};
    lines[1] = {GetMessageText(kMsgReliefSummaryZ, -39),
                GetMessageText(ReliefZAbsolute ? kMsgReliefSummaryZAbsolute : kMsgReliefSummaryZRelative, -39)};
    // The title is cut from its end, one character at a time, until its drawn width is at most 272
    // pixels. Width is measured and not characters counted, so the length that remains depends on
    // the letters.
    std::string title = header.Title.str();
    while (!title.empty() && GetLabelTextWidth(title) > kTitleWidth) title.pop_back();
    lines[2] = {title, ""};
    const TContourCounts counts = CountFileContours(WorkFilePath(kParkingFile));
    // This line has a value only when the file contains no points; otherwise it stays blank and
    // serves as a heading for the three counts that follow.
    lines[3] = {GetMessageText(kMsgReliefSummaryClipboard, -39),
                counts.points == 0 ? GetMessageText(kMsgReliefSummaryNone, -39) : std::string()};
    lines[4] = {GetMessageText(kMsgReliefSummaryPoints, -39), std::to_string(counts.points)};
    lines[5] = {GetMessageText(kMsgReliefSummaryClosed, -39), std::to_string(counts.closed)};
    lines[6] = {GetMessageText(kMsgReliefSummaryOpen, -39), std::to_string(counts.open)};
    return lines;
}

// The lines are built anew on each call, so a repaint of the start panel reads the relief header
// and the contour file again and shows their current state.
void ShowReliefWorkspaceSummary() { ShowParameterSummary(ReliefWorkspaceSummaryLines()); }

void RunReliefProgramMenu() {
    // When the hook returns false, the menu bar and the side menu stay as they are.
    if (!ReliefProgramMenuHook()) return;
    ReliefLoadMenuBarHook(0);
    SelectMenuBlockHook(kProgramMenuBlock);
}


namespace {

// True when the row has a routine to run: an entered row's hook cell is filled.
bool RowHasRoutine(const CommandRow& row) {
    // A plain row always counts as having a routine. For an entered row the routine pointer proves
    // nothing, since it leads to the common caller; the hook cell decides.
    return !(row.flags & kRowEntered) || (row.hook && row.hook->IsFilled());
}

// Runs the row's routine for the code with the workspace's cells set for it (and put back
// afterwards: a routine may run the workspace's commands itself); noted in the routine trace
// when traced and the row has a routine.
void RunReliefRow(const CommandRow& row, uint16_t code, int16_t entryBlock, bool traced) {
    // Kept in local variables, so calls may nest to any depth. If the routine of code 1757 ran
    // code 1702 through this function, g_code would be 1757 again once the inner call returned.
    const CommandRow* outerRow = g_row;
    const uint16_t outerCode = g_code;
    const int16_t outerBlock = g_entryBlock;
    // Must precede the call: RunEnteredReliefCommand, SelectBlockOfCode and GoBackCommand take
    // their input from these variables.
    g_row = &row;
    g_code = code;
    g_entryBlock = entryBlock;
    // A relief command whose routine is not built says so, and enters none.
    if (traced && RowHasRoutine(row)) NoteRoutineEntered(TCommandLoop::ReliefWorkspace, code);
    // Called even when the hook cell is empty, because it is the routine itself that tells the
    // user so.
    row.routine();
    g_row = outerRow;
    g_code = outerCode;
    g_entryBlock = outerBlock;
}

// The codes a click into the view may take up again (core/CommandTable.h): redraw and zoom,
// and the tools that take their points or boxes in the view.
constexpr uint16_t kReliefViewCodes[] = {1102, 1103, 1105, 1106, 1107, 1111,
                                         1710, 1712, 1714, 1716, 1718, 1776, 1783};

}  // namespace

void RunReliefWorkspaceCommand(uint16_t code, int16_t entryBlock) {
    // A code without a row is ignored without a message, unlike in RunReliefCommand. The first
    // matching row wins: 9926 outputs the relief paths although the range 9901 to 9950 contains
    // it, so its row has to stay in front of that range.
    if (const CommandRow* row = FindCommandRow(kReliefWorkspaceCommands, code)) RunReliefRow(*row, code, entryBlock, true);
}

// Answers without running anything. False covers both an unknown code and a row whose hook cell is
// empty.
bool HasReliefCommandRoutine(uint16_t code) {
    const CommandRow* row = FindCommandRow(kReliefWorkspaceCommands, code);
    return row && RowHasRoutine(*row);
}

// For callers outside the workspace loop. The run is not entered in the routine trace, and an
// unknown code is reported and returns false.
bool RunReliefCommand(uint16_t code) {
    const CommandRow* row = FindCommandRow(kReliefWorkspaceCommands, code);
    if (!row) {
        ShowCommandNotAvailable("RunReliefCommand");
        return false;
    }
    // Asked before the run, so the answer describes the state in which the command was started.
    const bool runs = RowHasRoutine(*row);
    // The main block stands in for the entry block, so the back command sets the end code when the
    // main block is showing and otherwise returns to it.
    RunReliefRow(*row, code, kReliefMainBlock, false);
    return runs;
}

// The span refers to the constant table itself, which exists for the whole run of the program, so
// callers may keep it.
std::span<const CommandRow> ReliefWorkspaceCommandTable() { return kReliefWorkspaceCommands; }

// Clears the layer flag and the record of the running row. Hooks, test seams and the start panel
// are left alone.
void ResetReliefWorkspace() {
    PathLayersPresent = 0;
    g_row = nullptr;
    g_code = 0;
    g_entryBlock = 0;
}

void UseReliefObjectsLayerFile() {
    // With a layer number outside 0 to MaxLayer the file name keeps its previous value instead of
    // being built from an invalid number.
    if (ReliefObjectLayer < 0 || ReliefObjectLayer > MaxLayer) return;
    ReliefObjectFileName = LayerFileName(ReliefObjectLayer);
}

void RunReliefWorkspace(int16_t block) {
    // Entry.
    const int16_t returnBlock = ReturnMenuBlockHook();
    WorkspaceMode = kReliefWorkspaceMode;
    ClearHeader();
    // Stands before the first redraw, so the relief file has been checked by the time the view is
    // drawn from it.
    CheckReliefFileSane();
    UseReliefObjectsLayerFile();
    // The flag is set before the first redraw and is asked again after the settings menu.
    ReliefObjectLayerVisible = IsLayerVisible(ReliefObjectLayer) ? 1 : 0;
    HideSoftwareCursor();
    CursorShape = kWorkspaceCursor;
    ReliefBuildToolbarHook(block, false);
    SelectMenuBlockHook(block);
    ApplyReliefPalette();
    DrawPaletteBar();
    RedrawRelief();
    SetReliefWorkspaceActiveHook(1);
    ReliefListPosition = 0;
    UpdateTitleLine(kVersion);
    // Stays false when the workspace is entered at a block other than the main one; no start panel
    // is shown then, so there is nothing to remove before the first command.
    bool redrawPending = false;
    // The start panel is closed however the loop is left (a session ended by an exception
    // included).
    const TScopedPanel closeStartPanel{g_startPanel, TScopedPanel::kWithRepaint};
    if (block == kReliefMainBlock) {
        ShowStartPanel();
        redrawPending = true;
    }

    // The loop.
    do {
        // Returns once a command is waiting in CommandCode, which the rest of the round works on.
        WaitForCommandHook();
        ClearHeader();
        // Done once, after the first command has arrived but before it runs, so the command finds
        // the relief drawn without the panel on top.
        if (redrawPending) {
            redrawPending = false;
            HideStartPanel();
            RedrawRelief();
        }
        CheckIOResult();
        // The block given at entry is passed along every time, since the back command compares the
        // current side menu with it.
        RunReliefWorkspaceCommand(CommandCode, block);
        // Decides what is left of the code after the command, given the codes that a click into
        // the view may repeat. The loop condition below tests this result, so it must be assigned
        // before the end of the round.
        CommandCode = KeptAfterCommand(CommandCode, kReliefViewCodes);
        // A computation leaves its progress bar over the coordinate readout (the view's
        // redraw does not reach it): the readout is drawn again, as a repaint draws it.
        if (ProgressStripCovered) {
            HideSoftwareCursor();
            DrawCoordinateBox(false);
        }
        // Reported first and cleared afterwards; the other way round the message would be lost.
        // Clearing it keeps an error of one command from being reported again after the next.
        ReportCalcError();
        CalcErrorCode = 0;
        // A mouse button still held from the finished command is waited out, so that it is not
        // taken as input for the next one.
        WaitMouseButtonsUp();
        // Each command starts with a cleared status, so a failure nobody collected is not taken
        // for one of the next operation.
        ReliefStatus = 0;
    } while (CommandCode < kEndWorkspace);

    // Exit.
    CreateEmptyFile(WorkFilePath(kActiveObjectsFile));
    ViewMode = 2;
    SetReliefWorkspaceActiveHook(0);
    // The relief commands may have changed the file of this layer, so its record count is read
    // again on leaving. The range test protects the array index, and a missing file counts as 0
    // records.
    if (ReliefObjectLayer >= 0 && ReliefObjectLayer <= 50) {
        const std::string layer = LayerFileName(ReliefObjectLayer);
        LayerRecordCount[ReliefObjectLayer] = platform::FileExists(layer) ? GetRecordCount(layer) : 0;
    }
    // Set before the layout call, which then arranges the toolbar for the full mode again.
    GraphicToolbarMode = kToolbarFull;
    LayoutGraphicToolbar();
    WorkspaceMode = 0;
    UpdateTitleLine(kVersion);
    // The return block read on entry is put back only if the current one is above 10. A value of
    // 10 or less, possibly set by a command inside the workspace, is left as it is.
    if (ReturnMenuBlockHook() > 10) SetReturnMenuBlockHook(returnBlock);
}

}  // namespace zevo
