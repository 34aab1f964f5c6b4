/*
 * Turns one command code into the run of one routine and cleans up after it. DispatchCommand
 * copies CommandCode into DispatchedCommand, looks the code up in kMainCommands, runs the routine
 * found and then applies the flags of its row. Most routines named in the table live in other
 * modules; the small ones here supply fixed arguments, or wrap a workspace in the steps that put
 * active objects, menu bar and view in order around it. Routines that serve several codes read
 * DispatchedCommand to tell them apart, so it has to hold the right code for as long as a routine
 * runs, nested dispatches included.
 */
#include "core/LayerVisibility.h"
#include "core/WorkFiles.h"
#include "shell/Dispatcher.h"

#include <cstring>
#include <span>
#include <string>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/CommandTable.h"
#include "core/EventLog.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/RoutineTrace.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "drawing/ConstructionFrame.h"
#include "drawing/ContourPointEdits.h"
#include "drawing/ContourSections.h"
#include "drawing/ContourSplitting.h"
#include "drawing/GuideLines.h"
#include "drawing/Measuring.h"
#include "drawing/SplineEditor.h"
#include "drawing/CornerRounding.h"
#include "drawing/CornerShapes.h"
#include "drawing/PointMoves.h"
#include "drawing/WideLines.h"
#include "editing/ContourMerge.h"
#include "editing/ContourOrder.h"
#include "editing/LayoutTransforms.h"
#include "editing/EditCommands.h"
#include "drawing/PointMarkers.h"
#include "drawing/PointInsertion.h"
#include "drawing/StretchEnds.h"
#include "drawing/ViewNavigation.h"
#include "editing/LayerStatistics.h"
#include "editing/LineDrawingCleanup.h"
#include "editing/MoveCopyArrays.h"
#include "editing/TransformPanel.h"
#include "exchange/CalculateAndOutput.h"
#include "exchange/FieldTiles.h"
#include "exchange/ImportExportDispatcher.h"
#include "image/ImageWorkspace.h"
#include "image/MillingTrack.h"
#include "image/PhotoJobs.h"
#include "image/PhotoWorkspace.h"
#include "image/RhinestoneLayouts.h"
#include "image/RhinestonePhoto.h"
#include "image/SimulationCommands.h"
#include "machining/ClearingPatterns.h"
#include "machining/HoldingTabs.h"
#include "machining/LeadInOut.h"
#include "machining/MachiningFeatureDialog.h"
#include "machining/DrillPatterns.h"
#include "machining/MachiningProperties.h"
#include "nc/HandOverSettings.h"
#include "projection/LayerView3D.h"
#include "projection/ProjectionSupport.h"
#include "projection/ReliefProjection.h"
#include "reliefmill/ReliefWorkspace.h"
#include "reliefmodel/ProfileBoundary.h"
#include "shell/ContourClearingWorkspace.h"
#include "shell/FontEditor.h"
#include "shell/IconPanel.h"
#include "shell/InputLoop.h"
#include "shell/JobList.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/MenuText.h"
#include "shell/Navigators.h"
#include "shell/ProgramMenu.h"
#include "shell/ProjectArchives.h"
#include "shell/ProjectCommands.h"
#include "shell/ReliefNavigator.h"
#include "shell/SaveQuestions.h"
#include "shell/ScreenFrame.h"
#include "shell/SelectionMenu.h"
#include "shell/SettingsMenu.h"
#include "shell/Startup.h"
#include "signs/BackgroundPicture.h"
#include "signs/LayoutFunctions.h"
#include "signs/LayoutLimitsDialog.h"
#include "signs/SignJobs.h"
#include "signs/SignNavigator.h"
#include "signs/TextLineCommands.h"
#include "signs/ToolWidthPreview.h"
#include "signs/TextWorkspace.h"
#include "text/HzeFont.h"
#include "toolpath/ContourJoining.h"
#include "toolpath/CutDepth.h"
#include "toolpath/LineStyles.h"
#include "toolpath/PathChecks.h"
#include "toolpath/VectorOptimisation.h"
#include "tooltable/ToolLibrary.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/ContourAreas.h"
#include "ui/CurrentLayer.h"
#include "ui/ErrorReporter.h"
#include "ui/HelpViewer.h"
#include "ui/Markers.h"
#include "ui/NotAvailable.h"
#include "ui/ObjectSelection.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/TextLists.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/ZoomCommands.h"

namespace zevo {

// The commands below leave a navigator step through this seam and not by calling
// LeaveNavigatorStep directly. A direct call in a new command would bypass whatever a test has put
// in.
TestSeam<void(uint8_t)> LeaveNavigatorStepTestSeam{LeaveNavigatorStep};
TestSeam<void(int16_t)> RunReliefWorkspaceTestSeam{RunReliefWorkspace};

uint8_t SavedCursorKind = 0;

namespace {

// The mode handed to the refresh, plate and zoom calls of this file. ZoomToExtentsViewCommand
// writes the same 2 as a plain number, so a change here has to be carried over there.
constexpr uint8_t kViewMode = 2;
// Size of the buffer in SetReliefNavigatorView. It must stay above 86, the highest byte index
// written there.
constexpr uint16_t kScreenSectionSize = 120;

// After the rows marked kRowTakesCursor.
void TakeCursorKind() { SavedCursorKind = CursorShapeShown; }

// Run before the relief, photo and image workspaces start. ContourClearingCommand does not use it:
// it frees the point markers alone and leaves the font loaded.
void PrepareWorkspace() {
    ReleaseFont();
    FreePointMarkers();
}

// Common ending of 7926 and 7927. It runs whatever the layer choice returned, so the turn sense is
// checked against CurrentLayer even when the user kept the same layer.
void DispatchLayerChange() {
    CheckCurrentLayerTurnSense();
    EnterDefaultCommandMode();
    ReleaseStartPointButton();
}

// 9915: the relief navigator.
void RunReliefNavigatorCommand() {
    // The active objects are parked on the clipboard for the whole stay in the navigator and come
    // back with MoveClipboardToActiveObjects. Each path out of this routine has to pass that call,
    // or the objects stay parked.
    CutActiveObjectsToClipboard();
    LoadMenuBar(15);
    PrepareWorkspace();
    // Noted before SelectMenuBlock(15) picks the navigator's block, so that the block the user
    // came from is what gets remembered.
    RestoreMenuBlock = CurrentMenuBlock;
    // The screen section is written before the navigator starts; LayerColumnArea.Visible is then
    // cleared to match byte 86, which this call sets to 0.
    SetReliefNavigatorView();
    SetMenuBarFlags(4);
    SelectMenuBlock(15);
    LayerColumnArea.Visible = 0;
    RunReliefNavigator();
    MoveClipboardToActiveObjects();
    SetMenuBarFlags(7);
    LoadMenuBar(0);
    LeaveNavigatorStepTestSeam(1);
    RefreshView(kViewMode);
    // The row of 9915 is plain, so the dispatcher takes no cursor kind for it. It is taken here
    // instead, after the view refresh but before ReportCalcError; with the row flag it would be
    // taken after the report.
    TakeCursorKind();
    ReportCalcError();
}

// 9944, 9945, 9948: the relief workspace with menu block 44, 45 or 48.
void EnterReliefWorkspace() {
    SetReliefZAbsolute(false);
    CutActiveObjectsToClipboard();
    // Bar 44 is loaded for all three codes; only the block number passed to the workspace differs.
    LoadMenuBar(44);
    PrepareWorkspace();
    RestoreMenuBlock = CurrentMenuBlock;
    ReliefZAbsolute = 0;
    // The block is the code less 9900: 9944 gives 44, 9945 gives 45 and 9948 gives 48. A further
    // code added to these rows must follow the same pattern.
    RunReliefWorkspaceTestSeam(static_cast<int16_t>(DispatchedCommand - 9900));
    MoveClipboardToActiveObjects();
    SetMenuBarFlags(7);
    LoadMenuBar(0);
    LeaveNavigatorStepTestSeam(1);
    RefreshView(kViewMode);
}

// 1754 and 9923: the photo-engraving workspace (1754 empties the parking file first).
void RunPhotoCommand(bool emptyParking) {
    // Opens the step that LeaveNavigatorStepTestSeam(1) closes at the end; the two have to stay
    // paired.
    EnterNavigatorStep();
    PrepareWorkspace();
    SelectMenuBlock(23);
    // Emptied before the workspace starts, so that 1754 begins with no parked content. With 9923
    // the file keeps what an earlier run left in it.
    if (emptyParking) CreateEmptyFile(WorkFilePath(kParkingFile));
    RunPhotoWorkspace(0);
    LeaveNavigatorStepTestSeam(1);
}

// The code the routine of a row was chosen by.
uint16_t Code() { return DispatchedCommand; }

// ---- The routines of the rows (those that are more than one call) ---------------------------

void DrawLayerDirections() {
    // A hidden layer ends the command altogether: the directions of the active objects are not
    // drawn either, even when there are some.
    if (!LayerShown(CurrentLayer)) return;
    DrawFileDirections(CurrentLayerFileName(), false);
    if (ActiveBufferInUse) DrawFileDirections(WorkFilePath(kActiveObjectsFile), false);
}
// This and the next routine differ in the first argument only, 0 for code 38 and 1 for code 39.
// The second argument is a set of bits, so kPlateWhenEmpty is added to bit 1 and does not replace
// it.
void SaveBeforeQueryDrawing() { SaveBeforeQuery(0, 1 | kPlateWhenEmpty); }
void SaveBeforeQueryProject() { SaveBeforeQuery(1, 1 | kPlateWhenEmpty); }
void RunSignTextJobLines() { RunSignTextJob(2); }
void EditTextLineAtPointCommand() { EditTextLineAtPoint(0); }
// The selection comes first and the editor opens only when the menu answers true; a cancelled
// choice leaves the text untouched.
void EditTextLineOfSelection() {
    if (RunSelectionMenu()) EditTextLineAtCursor(CurrentLayer);
}
void EditOrTakeContour() {
    // Both tests are needed: the buffer can be in use and still hold no records, and then there is
    // nothing to edit and a contour is taken from the layer. The file is counted only when the
    // buffer is in use, because && stops at the first false.
    if (ActiveBufferInUse && GetRecordCount(WorkFilePath(kActiveObjectsFile)) > 0)
        RunEditCommand();
    else
        TakeContourFromLayer(CurrentLayerFileName());
}
void RunCutDepthCommandDefault() { RunCutDepthCommand(0); }
// One routine serves the whole range 90 to 399, so the code itself goes along as the argument that
// selects the construction.
void RunConstructionOfCode() { RunConstructionCommand(CurrentLayerFileName(), Code()); }
void SelectFromCurrentLayerCommand() { SelectFromCurrentLayer(CurrentLayerFileName(), 1); }

// The table calls its routines without arguments, so each fixed argument needs a small function of
// its own. Here 600 passes 12 and 606 passes 13 to the same DrawDimensions.
void DrawDimensionLines() { DrawDimensions(12); }
void DrawDimensionChain() { DrawDimensions(13); }
// The section replacements share ReplaceContourSection and differ in its number: 611 passes 13,
// 614 passes 1, 615 passes 2, 616 passes 3 and 620 passes 8. The numbers do not follow the order
// of the codes.
void ReplaceSectionByArc3() { ReplaceContourSection(13); }
void DeletePointsCommand() { DeletePoints(0); }
void ReplaceSectionByLine() { ReplaceContourSection(1); }
void ReplaceSectionByArc() { ReplaceContourSection(2); }
void ReplaceSectionBySpline() { ReplaceContourSection(3); }
void ReplaceSectionByCircle() { ReplaceContourSection(8); }
void UndoOrRedoCommand() {
    // Both rows lead here and the code gives the direction: 636 passes 1, 632 passes 0. The view
    // is redrawn only when UndoRedo answers true, so a call without effect on the drawing costs no
    // redraw.
    if (UndoRedo(Code() == 636 ? 1 : 0)) RedrawView("", kViewMode);
}
// Codes 633, 634 and 635 pass 10, 11 and 12 to ReplaceByShape, in that order.
void ReplaceByShapeRectangle() { ReplaceByShape(10); }
void ReplaceByShapeEllipse() { ReplaceByShape(11); }
void ReplaceByShapeRounded() { ReplaceByShape(12); }
// Code 640 takes a contour whether or not objects are active, unlike 69, which does so only when
// there is nothing to edit.
void TakeContourCommand() { TakeContourFromLayer(CurrentLayerFileName()); }

void RunMachiningPropertyDialog() { RunMachiningPropertyCommand(1); }
void EditToolTableOfLayer() { EditToolTable(CurrentLayer, 0); }
void ShowMillingTrackOfLayer() {
    // The active objects go into the layer file first, because ShowMillingTrack is given just the
    // name of that file and would otherwise work without them.
    PutActiveObjectsInto(CurrentLayerFileName());
    ShowMillingTrack(CurrentLayerFileName());
}
void EditDisplayOptionsCommand() {
    // The view is refreshed only when the dialog answers true.
    if (EditDisplayOptions(0)) RefreshView(kViewMode);
}
void RefreshViewCommand() { RefreshView(kViewMode); }
void ShowPlateCommand() {
    // The drawing area is marked visible before the plate is shown in it. The zoom commands 1106,
    // 1107 and 1114 do the same before they touch the view.
    GraphicArea.Visible = 1;
    ShowWorldRect(PlateRect, kViewMode);
}
void ZoomOutViewCommand() {
    GraphicArea.Visible = 1;
    ZoomOutCommand(kViewMode);
}
void ZoomByRectangleViewCommand() {
    GraphicArea.Visible = 1;
    ZoomByRectangleCommand(kViewMode);
}
void PickShownLayers() {
    // Code 1109 repaints only when PickLayers answers true. Code 7925 calls the same function with
    // 2 and ignores the answer.
    if (PickLayers(12)) RepaintView();
}
// The buttons are read when the command runs, not when it was chosen. A value of exactly 1 gives
// mode 13; no button, another button or several together give mode 2.
void ZoomToExtentsViewCommand() { ZoomToExtentsCommand(GetMouseButtons() == 1 ? 13 : 2); }
void PanViewCommand() { PanViewWithMouse(1); }
void BackgroundImageCommand() {
    RunBackgroundImageCommand();
    // The default mode is entered here, ahead of the refresh, and the row carries the cursor flag
    // alone. With the default-mode flag in the row it would come only after the refresh.
    EnterDefaultCommandMode();
    RefreshView(kViewMode);
}
void ChooseZoomFactorCommand() {
    GraphicArea.Visible = 1;
    ChooseZoomFactor("", kViewMode, 13);
}
void Show3DLayerViewCommand() { Show3DLayerView(7); }

// The argument does not follow the code: 1695 passes 3, 1696 passes 1, 1697 passes 2 and 1698
// passes 0.
void GuideLineAtCursor() { RunGuideLineCommand(3); }
void GuideLineHorizontal() { RunGuideLineCommand(1); }
void GuideLineVertical() { RunGuideLineCommand(2); }
void GuideLineDefault() { RunGuideLineCommand(0); }
void RunPhotoCommandAnew() { RunPhotoCommand(true); }
void RunPhotoCommandKept() { RunPhotoCommand(false); }
// Shared by 1791 and 1794, which the job tells apart by the code it is given.
void RunLineEngravingJobOfCode() { RunLineEngravingJob(Code()); }
void EditToolsOfLayerFile() { EditToolsOfFile(CurrentLayerFileName()); }
void OpenNamedTextFileCommand() { OpenNamedTextFile(0); }
void SaveProjectCommand() { SaveProject(false); }
void SaveProjectAsCommand() { SaveProject(true); }
void ExportMultipleCommand() {
    // The output mode has to be set before the export starts. 3198 and 3199 also use mode 1, while
    // RunNcOutputCommand uses mode 2.
    SetOutputMode(1);
    ExportMultiple();
}
void OutputMode7Command() {
    SetOutputMode(1);
    CalculateAndOutput(7);
}
void OutputMode8Command() {
    SetOutputMode(1);
    CalculateAndOutput(8);
}
// Sets no output mode, so 3232 calculates with the one already in force, unlike 3198 and 3199.
void OutputMode88Command() { CalculateAndOutput(0x88); }
// The imports and exports of the format menus and of the menu text file. The machine
// window (3200) runs the current layer with a side menu of its own: afterwards the
// menu the command was chosen from and the drawing come back.
void ImportExportCommand() {
    // Kept in a local, since the command may change CurrentMenuBlock. When the block is the same
    // afterwards, neither the menu nor the plate view is touched; otherwise the menu is chosen
    // first and the drawing shown after it.
    const int16_t block = CurrentMenuBlock;
    RunImportExportCommand(CurrentLayerFileName(), false);
    if (CurrentMenuBlock != block) {
        SelectMenuBlock(block);
        ShowWorldRect(PlateRect, kViewMode);
    }
}

void ReliefNavigatorPageCommand() {
    RunReliefNavigatorPage(true, 6005);
    ShowWorldRect(PlateRect, kViewMode);
}
// Codes 7903 to 7906 share this routine, and the code itself is the topic number.
void ShowHelpTopicOfCode() { ShowHelpTopic(Code()); }
void PickLayersCommand() { PickLayers(2); }
void SelectActiveLayerCommand() {
    SelectActiveLayer(true);
    DispatchLayerChange();
}
void SetActiveLayerByClickCommand() {
    SetActiveLayerByClick();
    DispatchLayerChange();
}
void ReliefProjectionCommand() {
    // Defaults and Z setting are put in place before the step is entered, so each start of the
    // projection begins from the same state and not from that of the last run.
    ResetProjectionDefaults();
    SetReliefZAbsolute(false);
    EnterNavigatorStep();
    RunReliefProjectionStart();
    LeaveNavigatorStepTestSeam(1);
}
void ShowLayerStatisticsCommand() { ShowLayerStatistics(1); }
void FontEditorCommand() {
    // Same parking of the active objects as around the relief navigator. They are drawn only after
    // the move back, because the drawing reads the active objects file.
    CutActiveObjectsToClipboard();
    RunFontEditor();
    MoveClipboardToActiveObjects();
    DrawVectorFile(WorkFilePath(kActiveObjectsFile), 13, 12, 0);
}
void ImageWorkspaceCommand() {
    EnterNavigatorStep();
    PrepareWorkspace();
    RunImageWorkspace(17);
    // The argument is 0 here, where the other workspaces of this file pass 1; the header names
    // this parameter redraw.
    LeaveNavigatorStepTestSeam(0);
}
// The text workspace (its answer, whether a text was set, is not needed here).
void TextWorkspaceCommand() { RunTextCommand(); }
void QuickImportMenuCommand() { ShowQuickImportMenu(true); }
void ContourClearingCommand() {
    EnterNavigatorStep();
    FreePointMarkers();
    // Starts with menu block 29. The false says that the loop was not entered from the navigator,
    // so its rows marked kRowFromNavigatorOnly do not run.
    RunContourClearingWorkspace(29, false);
    LeaveNavigatorStepTestSeam(1);
}

// Short names that let a table row fit on one line. The order of the rows matters: 69 stands
// before the range 50 to 80 and so reaches EditOrTakeContour, while 70 falls through to
// RunEditCommand. In the same way 3185 has its own routine and 3200 goes to the range 3100 to
// 3249. A single row placed after its range would never run.
constexpr uint8_t kCursor = kRowTakesCursor;
constexpr uint8_t kDefault = kRowDefaultMode;
constexpr uint8_t kCursorDefault = kRowTakesCursor | kRowDefaultMode;

// The main loop's commands. One row a line: {code, last code, routine, "routine", flags}
// (tools/check_menu_codes.py reads the rows in this layout). The first row that holds a
// code runs it; a range follows the single rows it leaves to them. A code in no row does
// nothing.
constexpr CommandRow kMainCommands[] = {
    {1, 1, RepaintView, "RepaintView", kRowPlain},
    {20, 20, ShowLayoutLimitsMenu, "ShowLayoutLimitsMenu", kRowPlain},
    {26, 26, RunLayoutFunctions, "RunLayoutFunctions", kRowPlain},
    {36, 36, RunSerialSignJob, "RunSerialSignJob", kRowPlain},
    {37, 37, RunSignTextJobLines, "RunSignTextJobLines", kRowPlain},
    {38, 38, SaveBeforeQueryDrawing, "SaveBeforeQueryDrawing", kRowPlain},
    {39, 39, SaveBeforeQueryProject, "SaveBeforeQueryProject", kRowPlain},
    {40, 40, DrawLayerDirections, "DrawLayerDirections", kRowPlain},
    {41, 41, EditTextLineAtPointCommand, "EditTextLineAtPointCommand", kRowPlain},
    {43, 43, TakeWholeLayer, "TakeWholeLayer", kRowPlain},
    {44, 44, ReselectFromActiveObjects, "ReselectFromActiveObjects", kRowPlain},
    {45, 45, EditTextLineOfSelection, "EditTextLineOfSelection", kRowPlain},
    {69, 69, EditOrTakeContour, "EditOrTakeContour", kRowPlain},
    {81, 81, CopyFromLayer, "CopyFromLayer", kRowPlain},
    {83, 83, RunCutDepthCommandDefault, "RunCutDepthCommandDefault", kRowPlain},
    {84, 84, MergeContours, "MergeContours", kRowPlain},
    {50, 80, RunEditCommand, "RunEditCommand", kRowPlain},
    {90, 399, RunConstructionOfCode, "RunConstructionOfCode", kRowPlain},
    {400, 400, ScaleDrawingPercent, "ScaleDrawingPercent", kRowPlain},
    {401, 401, ScaleDrawingXYZ, "ScaleDrawingXYZ", kRowPlain},
    {410, 410, ReleaseAllActiveObjects, "ReleaseAllActiveObjects", kRowPlain},
    {411, 411, SelectFromCurrentLayerCommand, "SelectFromCurrentLayerCommand", kRowPlain},
    {412, 412, PickObjectInLayer, "PickObjectInLayer", kRowPlain},
    {413, 413, ShowActiveObjectsInfo, "ShowActiveObjectsInfo", kRowPlain},
    {414, 414, CutActiveObjectsToCopyClipboard, "CutActiveObjectsToCopyClipboard", kRowPlain},
    {415, 415, CopyActiveObjectsToCopyClipboard, "CopyActiveObjectsToCopyClipboard", kRowPlain},
    {416, 416, PasteCopyClipboard, "PasteCopyClipboard", kRowPlain},
    {600, 600, DrawDimensionLines, "DrawDimensionLines", kRowPlain},
    {601, 601, MeasureDistance, "MeasureDistance", kRowPlain},
    {606, 606, DrawDimensionChain, "DrawDimensionChain", kRowPlain},
    {607, 607, SetContourStartPoint, "SetContourStartPoint", kRowPlain},
    {610, 610, CloseContour, "CloseContour", kRowPlain},
    {611, 611, ReplaceSectionByArc3, "ReplaceSectionByArc3", kRowPlain},
    {612, 612, AlignPoints, "AlignPoints", kRowPlain},
    {613, 613, DeletePointsCommand, "DeletePointsCommand", kRowPlain},
    {614, 614, ReplaceSectionByLine, "ReplaceSectionByLine", kRowPlain},
    {615, 615, ReplaceSectionByArc, "ReplaceSectionByArc", kRowPlain},
    {616, 616, ReplaceSectionBySpline, "ReplaceSectionBySpline", kRowPlain},
    {617, 617, InsertPoint, "InsertPoint", kRowPlain},
    {618, 618, MovePoints, "MovePoints", kRowPlain},
    {619, 619, DeleteSegment, "DeleteSegment", kRowPlain},
    {620, 620, ReplaceSectionByCircle, "ReplaceSectionByCircle", kRowPlain},
    {621, 621, SplitSegment, "SplitSegment", kRowPlain},
    {622, 622, EditDrillHole, "EditDrillHole", kRowPlain},
    {624, 624, EditLineWidthSettings, "EditLineWidthSettings", kRowPlain},
    {625, 625, MakeParallelLines, "MakeParallelLines", kRowPlain},
    {626, 626, ShortenStretch, "ShortenStretch", kRowPlain},
    {627, 627, SetPointsZ, "SetPointsZ", kRowPlain},
    {628, 628, RunLineStyleMenu, "RunLineStyleMenu", kRowPlain},
    {629, 629, ConnectPoints, "ConnectPoints", kRowPlain},
    {630, 630, RoundCorner, "RoundCorner", kRowPlain},
    {631, 631, SplitContour, "SplitContour", kRowPlain},
    {632, 632, UndoOrRedoCommand, "UndoOrRedoCommand", kRowPlain},
    {633, 633, ReplaceByShapeRectangle, "ReplaceByShapeRectangle", kRowPlain},
    {634, 634, ReplaceByShapeEllipse, "ReplaceByShapeEllipse", kRowPlain},
    {635, 635, ReplaceByShapeRounded, "ReplaceByShapeRounded", kRowPlain},
    {636, 636, UndoOrRedoCommand, "UndoOrRedoCommand", kRowPlain},
    {637, 637, JoinStretches, "JoinStretches", kRowPlain},
    {638, 638, AppendPoint, "AppendPoint", kRowPlain},
    {639, 639, SplitAtPoint, "SplitAtPoint", kRowPlain},
    {640, 640, TakeContourCommand, "TakeContourCommand", kRowPlain},
    {641, 641, InsertCornerInFrame, "InsertCornerInFrame", kRowPlain},
    {642, 642, SmoothLineDrawing, "SmoothLineDrawing", kRowPlain},
    {643, 643, RunTransformCommand, "RunTransformCommand", kRowPlain},
    {645, 645, RunPathSortMenu, "RunPathSortMenu", kRowPlain},
    {649, 649, SmoothContourSection, "SmoothContourSection", kRowPlain},
    {660, 660, AddIntersectionPoints, "AddIntersectionPoints", kRowPlain},
    {698, 698, RunParallelCutContourMenu, "RunParallelCutContourMenu", kRowPlain},
    {699, 699, RunBoundaryCommand, "RunBoundaryCommand", kRowPlain},
    {700, 799, RunEditCommand, "RunEditCommand", kRowPlain},
    {801, 801, RunDrillPatternCommand, "RunDrillPatternCommand", kRowPlain},
    {803, 803, RunRhinestoneLayouts, "RunRhinestoneLayouts", kRowPlain},
    {804, 804, RunRhinestonePhoto, "RunRhinestonePhoto", kRowPlain},
    {853, 853, RunLeadInOutCommand, "RunLeadInOutCommand", kRowPlain},
    {854, 854, RunHoldingTabsCommand, "RunHoldingTabsCommand", kRowPlain},
    {855, 855, RunClearingPatternsCommand, "RunClearingPatternsCommand", kRowPlain},
    {856, 856, RunMachiningFeatureDialog, "RunMachiningFeatureDialog", kRowPlain},
    {858, 858, RunJobListCommand, "RunJobListCommand", kRowPlain},
    {860, 860, RunHoldingTabsShort, "RunHoldingTabsShort", kRowPlain},
    {861, 861, RunMachiningPropertyDialog, "RunMachiningPropertyDialog", kRowPlain},
    {944, 944, EditToolTableOfLayer, "EditToolTableOfLayer", kRowPlain},
    {945, 945, EditToolOfCurrentLayer, "EditToolOfCurrentLayer", kDefault},
    {1003, 1003, ShowMillingTrackOfLayer, "ShowMillingTrackOfLayer", kRowPlain},
    {1092, 1092, RunSettingsMenu, "RunSettingsMenu", kDefault},
    {1094, 1094, EditDisplayOptionsCommand, "EditDisplayOptionsCommand", kDefault},
    {1102, 1102, RefreshViewCommand, "RefreshViewCommand", kCursorDefault},
    {1105, 1105, ShowPlateCommand, "ShowPlateCommand", kCursorDefault},
    {1106, 1106, ZoomOutViewCommand, "ZoomOutViewCommand", kCursorDefault},
    {1107, 1107, ZoomByRectangleViewCommand, "ZoomByRectangleViewCommand", kCursorDefault},
    {1109, 1109, PickShownLayers, "PickShownLayers", kRowPlain},
    {1110, 1110, ShowOverviewWindow, "ShowOverviewWindow", kDefault},
    {1111, 1111, ZoomToExtentsViewCommand, "ZoomToExtentsViewCommand", kDefault},
    {1112, 1112, PanViewCommand, "PanViewCommand", kRowPlain},
    {1113, 1113, BackgroundImageCommand, "BackgroundImageCommand", kCursor},
    {1114, 1114, ChooseZoomFactorCommand, "ChooseZoomFactorCommand", kCursorDefault},
    {1201, 1201, Show3DCurrentLayer, "Show3DCurrentLayer", kRowPlain},
    {1202, 1202, Show3DLayerViewCommand, "Show3DLayerViewCommand", kRowPlain},
    {1203, 1203, RunMillingSimulationCommand, "RunMillingSimulationCommand", kRowPlain},
    {1204, 1204, RunSimulationExportCommand, "RunSimulationExportCommand", kRowPlain},
    {1306, 1306, ShowToolWidthPreview, "ShowToolWidthPreview", kDefault},
    {1311, 1311, EditPathFileNote, "EditPathFileNote", kRowPlain},
    {1318, 1318, RunSignNavigator, "RunSignNavigator", kRowPlain},
    {1319, 1319, TextWorkspaceCommand, "TextWorkspaceCommand", kRowPlain},
    {1381, 1382, TextWorkspaceCommand, "TextWorkspaceCommand", kRowPlain},
    {1383, 1383, RunTextInFrameCommand, "RunTextInFrameCommand", kRowPlain},
    {1384, 1384, TextWorkspaceCommand, "TextWorkspaceCommand", kRowPlain},
    {1695, 1695, GuideLineAtCursor, "GuideLineAtCursor", kRowPlain},
    {1696, 1696, GuideLineHorizontal, "GuideLineHorizontal", kRowPlain},
    {1697, 1697, GuideLineVertical, "GuideLineVertical", kRowPlain},
    {1698, 1698, GuideLineDefault, "GuideLineDefault", kRowPlain},
    {1754, 1754, RunPhotoCommandAnew, "RunPhotoCommandAnew", kCursor},
    {1791, 1791, RunLineEngravingJobOfCode, "RunLineEngravingJobOfCode", kRowPlain},
    {1792, 1792, RunStoneBlasterJob, "RunStoneBlasterJob", kRowPlain},
    {1794, 1794, RunLineEngravingJobOfCode, "RunLineEngravingJobOfCode", kRowPlain},
    {3011, 3011, OpenDrawingWithSaveQuestion, "OpenDrawingWithSaveQuestion", kRowPlain},
    {3012, 3012, OpenProjectDialog, "OpenProjectDialog", kRowPlain},
    {3095, 3095, SaveToolLibrary, "SaveToolLibrary", kRowPlain},
    {3096, 3096, LoadToolLibrary, "LoadToolLibrary", kRowPlain},
    {3098, 3098, OpenNamedTextFileCommand, "OpenNamedTextFileCommand", kRowPlain},
    {3099, 3099, EditToolsOfLayerFile, "EditToolsOfLayerFile", kRowPlain},
    {3113, 3113, SaveProjectCommand, "SaveProjectCommand", kRowPlain},
    {3114, 3114, SaveProjectAsCommand, "SaveProjectAsCommand", kRowPlain},
    {3185, 3185, CalculateAndWriteNc, "CalculateAndWriteNc", kRowPlain},
    {3186, 3186, ExportMultipleCommand, "ExportMultipleCommand", kRowPlain},
    {3188, 3189, RunNcOutputCommand, "RunNcOutputCommand", kRowPlain},
    {3190, 3190, RunAutoExportMenu, "RunAutoExportMenu", kRowPlain},
    {3192, 3192, AskProjectSaveOrDelete, "AskProjectSaveOrDelete", kRowPlain},
    {3194, 3194, OpenProjectArchive, "OpenProjectArchive", kRowPlain},
    {3195, 3195, SaveProjectArchive, "SaveProjectArchive", kRowPlain},
    {3196, 3196, RepeatLastExport, "RepeatLastExport", kRowPlain},
    {3197, 3197, ExportInFieldTiles, "ExportInFieldTiles", kRowPlain},
    {3198, 3198, OutputMode7Command, "OutputMode7Command", kRowPlain},
    {3199, 3199, OutputMode8Command, "OutputMode8Command", kRowPlain},
    {3232, 3232, OutputMode88Command, "OutputMode88Command", kRowPlain},
    {3002, 3030, ImportExportCommand, "ImportExportCommand", kRowPlain},
    {3100, 3249, ImportExportCommand, "ImportExportCommand", kRowPlain},
    {6001, 6001, OpenNavigatorStart, "OpenNavigatorStart", kRowPlain},
    {6005, 6005, ReliefNavigatorPageCommand, "ReliefNavigatorPageCommand", kRowPlain},
    {7901, 7901, RunProgramMenuCommand, "RunProgramMenuCommand", kRowPlain},
    {7903, 7906, ShowHelpTopicOfCode, "ShowHelpTopicOfCode", kRowPlain},
    {7925, 7925, PickLayersCommand, "PickLayersCommand", kRowPlain},
    {7926, 7926, SelectActiveLayerCommand, "SelectActiveLayerCommand", kRowPlain},
    {7927, 7927, SetActiveLayerByClickCommand, "SetActiveLayerByClickCommand", kRowPlain},
    {7937, 7937, DeleteChosenLayers, "DeleteChosenLayers", kRowPlain},
    {7938, 7938, ConfirmResetSignText, "ConfirmResetSignText", kRowPlain},
    {8795, 8795, ReliefProjectionCommand, "ReliefProjectionCommand", kCursor},
    {8800, 8800, RunVectorOptimisation, "RunVectorOptimisation", kRowPlain},
    {8801, 8801, RunPathCheckMenu, "RunPathCheckMenu", kRowPlain},
    {8802, 8802, ShowContourAreas, "ShowContourAreas", kRowPlain},
    {8803, 8803, RunPathCheck, "RunPathCheck", kRowPlain},
    {8804, 8804, RunJoinOpenContours, "RunJoinOpenContours", kRowPlain},
    {8917, 8917, ShowLayerStatisticsCommand, "ShowLayerStatisticsCommand", kRowPlain},
    {9911, 9911, FontEditorCommand, "FontEditorCommand", kRowPlain},
    {9912, 9912, TextWorkspaceCommand, "TextWorkspaceCommand", kRowPlain},
    {9915, 9915, RunReliefNavigatorCommand, "RunReliefNavigatorCommand", kRowPlain},
    {9917, 9917, ImageWorkspaceCommand, "ImageWorkspaceCommand", kCursor},
    {9920, 9920, TextWorkspaceCommand, "TextWorkspaceCommand", kRowPlain},
    {9923, 9923, RunPhotoCommandKept, "RunPhotoCommandKept", kCursor},
    {9925, 9925, QuickImportMenuCommand, "QuickImportMenuCommand", kRowPlain},
    {9929, 9929, ContourClearingCommand, "ContourClearingCommand", kCursor},
    {9944, 9945, EnterReliefWorkspace, "EnterReliefWorkspace", kCursor},
    {9948, 9948, EnterReliefWorkspace, "EnterReliefWorkspace", kCursor},
    {9999, 9999, RequestQuit, "RequestQuit", kRowPlain},
};

}  // namespace

void DispatchCommand() {
    // Read once into a local, so that a routine which changes CommandCode, as a nested command
    // loop may, does not affect this run.
    const uint16_t code = CommandCode;
    // Dispatches can be nested, so the code of the surrounding command is kept here. Without it an
    // outer routine that calls Code() after a nested command would see the inner code.
    const uint16_t outer = DispatchedCommand;
    DispatchedCommand = code;
    // Finds the row, runs its routine and hands the row back. For a code in no row the result is
    // null and the flags are skipped. DispatchedCommand has to be set before this line, because
    // the routines read it.
    if (const CommandRow* row = RunTracedCommand(kMainCommands, TCommandLoop::Main, code)) {
        // The flags take effect after the routine has finished. The cursor kind is taken before
        // the default mode is entered, so with both flags, as for 1102, the shape kept is the one
        // the command itself left behind.
        if (row->flags & kRowTakesCursor) TakeCursorKind();
        if (row->flags & kRowDefaultMode) EnterDefaultCommandMode();
    }
    // Reached with and without a row, so a code that does nothing also leaves the surrounding code
    // as it was.
    DispatchedCommand = outer;
}

// A view of the constant table, not a copy; it stays valid for the whole run of the program.
std::span<const CommandRow> MainCommandTable() { return kMainCommands; }

// 3188 and 3189 end here without being told apart. Their row stands before the range 3100 to 3249,
// which would otherwise send them to ImportExportCommand.
void RunNcOutputCommand() {
    const bool autoExportOff = IsAutoExportOff();
    if (autoExportOff) {
        RepeatLastExport();
        return;
    }
    // Mode 2 with calculation 7; code 3198 runs the same calculation with mode 1.
    SetOutputMode(2);
    CalculateAndOutput(7);
}

void OpenNavigatorStart() { ShowNavigatorStart(true, 11); }

void SetReliefNavigatorView() {
    // The section is read, changed in two bytes and written back whole, so the other 118 bytes
    // keep their values. The buffer starts at zero, so a byte the read did not fill would be
    // written back as 0 and not as stray memory.
    uint8_t s3[kScreenSectionSize] = {};
    ReadParamSection(kScreenSection, s3, sizeof s3);
    s3[63] = 2;
    s3[86] = 0;
    WriteParamSection(kScreenSection, s3, sizeof s3);
}

// Resets only the cursor kind. DispatchedCommand needs no reset here because DispatchCommand
// restores it itself, and the two test seams keep whatever routine they hold.
void ResetDispatcher() {
    SavedCursorKind = 0;
}

}  // namespace zevo
