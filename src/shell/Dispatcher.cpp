#include "core/LayerVisibility.h"
#include "core/WorkFiles.h"
#include "shell/Dispatcher.h"

#include <cstring>
#include <string>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/EventLog.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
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

TestSeam<void(uint8_t)> LeaveNavigatorStepTestSeam{LeaveNavigatorStep};
TestSeam<void(int16_t)> RunReliefWorkspaceTestSeam{RunReliefWorkspace};

uint8_t SavedCursorKind = 0;

namespace {

constexpr uint8_t kViewMode = 2;
constexpr uint16_t kScreenSectionSize = 120;

// After the view commands marked (v) in the table.
void TakeCursorKind() { SavedCursorKind = CursorShapeShown; }

void PrepareWorkspace() {
    ReleaseFont();
    FreePointMarkers();
}

void DispatchLayerChange() {
    CheckCurrentLayerTurnSense();
    EnterDefaultCommandMode();
    ReleaseStartPointButton();
}

// 9915: the relief navigator.
void RunReliefNavigatorCommand() {
    CutActiveObjectsToClipboard();
    LoadMenuBar(15);
    PrepareWorkspace();
    RestoreMenuBlock = CurrentMenuBlock;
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
    TakeCursorKind();
    ReportCalcError();
}

// 9944, 9945, 9948: the relief workspace with menu block 44, 45 or 48.
void RunReliefWorkspaceCommand() {
    SetReliefZAbsolute(false);
    CutActiveObjectsToClipboard();
    LoadMenuBar(44);
    PrepareWorkspace();
    RestoreMenuBlock = CurrentMenuBlock;
    ReliefZAbsolute = 0;
    RunReliefWorkspaceTestSeam(static_cast<int16_t>(CommandCode - 9900));
    MoveClipboardToActiveObjects();
    SetMenuBarFlags(7);
    LoadMenuBar(0);
    LeaveNavigatorStepTestSeam(1);
    RefreshView(kViewMode);
    TakeCursorKind();
}

// 1754 and 9923: the photo-engraving workspace (1754 empties the parking file first).
void RunPhotoCommand(bool emptyParking) {
    EnterNavigatorStep();
    PrepareWorkspace();
    SelectMenuBlock(23);
    if (emptyParking) CreateEmptyFile(WorkFilePath(kParkingFile));
    RunPhotoWorkspace(0);
    LeaveNavigatorStepTestSeam(1);
    TakeCursorKind();
}

void DispatchLowCodes(uint16_t code) {
    const std::string layerFile = CurrentLayerFileName();
    switch (code) {
        case 1: RepaintView(); return;
        case 20: ShowLayoutLimitsMenu(); return;
        case 26: RunLayoutFunctions(); return;
        case 36: RunSerialSignJob(); return;
        case 37: RunSignTextJob(2); return;
        case 38: SaveBeforeQuery(0, 1 | kPlateWhenEmpty); return;
        case 39: SaveBeforeQuery(1, 1 | kPlateWhenEmpty); return;
        case 40:
            if (LayerShown(CurrentLayer)) {
                DrawFileDirections(layerFile, false);
                if (ActiveBufferInUse) DrawFileDirections(WorkFilePath(kActiveObjectsFile), false);
            }
            return;
        case 41: EditTextLineAtPoint(0); return;
        case 43: TakeWholeLayer(); return;
        case 44: ReselectFromActiveObjects(); return;
        case 45:
            if (RunSelectionMenu()) EditTextLineAtCursor(CurrentLayer);
            return;
        case 69:
            if (ActiveBufferInUse && GetRecordCount(WorkFilePath(kActiveObjectsFile)) > 0)
                RunEditCommand();
            else
                TakeContourFromLayer(layerFile);
            return;
        case 81: CopyFromLayer(); return;
        case 83: RunCutDepthCommand(0); return;
        case 84: MergeContours(); return;
        default: break;
    }
    if ((code >= 50 && code <= 80) || (code >= 700 && code <= 799)) {
        RunEditCommand();
        return;
    }
    if (code >= 90 && code <= 399) {
        RunConstructionCommand(layerFile, code);
        return;
    }
    switch (code) {
        case 400: ScaleDrawingPercent(); return;
        case 401: ScaleDrawingXYZ(); return;
        case 410: ReleaseAllActiveObjects(); return;
        case 411: SelectFromCurrentLayer(layerFile, 1); return;
        case 412: PickObjectInLayer(); return;
        case 413: ShowActiveObjectsInfo(); return;
        case 414: CutActiveObjectsToCopyClipboard(); return;
        case 415: CopyActiveObjectsToCopyClipboard(); return;
        case 416: PasteCopyClipboard(); return;
        default: break;
    }
}

void DispatchEditCodes(uint16_t code) {
    switch (code) {
        case 600: DrawDimensions(12); return;
        case 601: MeasureDistance(); return;
        case 606: DrawDimensions(13); return;
        case 607: SetContourStartPoint(); return;
        case 610: CloseContour(); return;
        case 611: ReplaceContourSection(13); return;
        case 612: AlignPoints(); return;
        case 613: DeletePoints(0); return;
        case 614: ReplaceContourSection(1); return;
        case 615: ReplaceContourSection(2); return;
        case 616: ReplaceContourSection(3); return;
        case 617: InsertPoint(); return;
        case 618: MovePoints(); return;
        case 619: DeleteSegment(); return;
        case 620: ReplaceContourSection(8); return;
        case 621: SplitSegment(); return;
        case 622: EditDrillHole(); return;
        case 624: EditLineWidthSettings(); return;
        case 625: MakeParallelLines(); return;
        case 626: ShortenStretch(); return;
        case 627: SetPointsZ(); return;
        case 628: RunLineStyleMenu(); return;
        case 629: ConnectPoints(); return;
        case 630: RoundCorner(); return;
        case 631: SplitContour(); return;
        case 632:
        case 636:
            if (UndoRedo(code == 636 ? 1 : 0)) RedrawView("", kViewMode);
            return;
        case 633: ReplaceByShape(10); return;
        case 634: ReplaceByShape(11); return;
        case 635: ReplaceByShape(12); return;
        case 637: JoinStretches(); return;
        case 638: AppendPoint(); return;
        case 639: SplitAtPoint(); return;
        case 640: TakeContourFromLayer(CurrentLayerFileName()); return;
        case 641: InsertCornerInFrame(); return;
        case 642: SmoothLineDrawing(); return;
        case 643: RunTransformCommand(); return;
        case 645: RunPathSortMenu(); return;
        case 649: SmoothContourSection(); return;
        case 660: AddIntersectionPoints(); return;
        case 698: RunParallelCutContourMenu(); return;
        case 699: RunBoundaryCommand(); return;
        default: return;
    }
}

void DispatchMachiningAndViewCodes(uint16_t code) {
    switch (code) {
        case 801: RunDrillPatternCommand(); return;
        case 803: RunRhinestoneLayouts(); return;
        case 804: RunRhinestonePhoto(); return;
        case 853: RunLeadInOutCommand(); return;
        case 854: RunHoldingTabsCommand(); return;
        case 855: RunClearingPatternsCommand(); return;
        case 856: RunMachiningFeatureDialog(); return;
        case 858: RunJobListCommand(); return;
        case 860: RunHoldingTabsShort(); return;
        case 861: RunMachiningPropertyCommand(1); return;
        case 944: EditToolTable(CurrentLayer, 0); return;
        case 945:
            EditToolOfCurrentLayer();
            EnterDefaultCommandMode();
            return;
        case 1003:
            PutActiveObjectsInto(CurrentLayerFileName());
            ShowMillingTrack(CurrentLayerFileName());
            return;
        case 1092:
            RunSettingsMenu();
            EnterDefaultCommandMode();
            return;
        case 1094:
            if (EditDisplayOptions(0)) RefreshView(kViewMode);
            EnterDefaultCommandMode();
            return;
        case 1102:
            RefreshView(kViewMode);
            TakeCursorKind();
            EnterDefaultCommandMode();
            return;
        case 1105:
            GraphicArea.Visible = 1;
            ShowWorldRect(PlateRect, kViewMode);
            TakeCursorKind();
            EnterDefaultCommandMode();
            return;
        case 1106:
            GraphicArea.Visible = 1;
            ZoomOutCommand(kViewMode);
            TakeCursorKind();
            EnterDefaultCommandMode();
            return;
        case 1107:
            GraphicArea.Visible = 1;
            ZoomByRectangleCommand(kViewMode);
            TakeCursorKind();
            EnterDefaultCommandMode();
            return;
        case 1109:
            if (PickLayers(12)) RepaintView();
            return;
        case 1110:
            ShowOverviewWindow();
            EnterDefaultCommandMode();
            return;
        case 1111:
            ZoomToExtentsCommand(GetMouseButtons() == 1 ? 13 : 2);
            EnterDefaultCommandMode();
            return;
        case 1112: PanViewWithMouse(1); return;
        case 1113:
            RunBackgroundImageCommand();
            EnterDefaultCommandMode();
            RefreshView(kViewMode);
            TakeCursorKind();
            return;
        case 1114:
            GraphicArea.Visible = 1;
            ChooseZoomFactor("", kViewMode, 13);
            TakeCursorKind();
            EnterDefaultCommandMode();
            return;
        case 1201: Show3DCurrentLayer(); return;
        case 1202: Show3DLayerView(7); return;
        case 1203: RunMillingSimulationCommand(); return;
        case 1204: RunSimulationExportCommand(); return;
        case 1306:
            ShowToolWidthPreview();
            EnterDefaultCommandMode();
            return;
        case 1311: EditPathFileNote(); return;
        case 1318: RunSignNavigator(); return;
        case 1319:
        case 1381:
        case 1382:
        case 1384: RunTextCommand(); return;
        case 1383: RunTextInFrameCommand(); return;
        default: return;
    }
}

void DispatchFileCodes(uint16_t code) {
    switch (code) {
        case 1695: RunGuideLineCommand(3); return;
        case 1696: RunGuideLineCommand(1); return;
        case 1697: RunGuideLineCommand(2); return;
        case 1698: RunGuideLineCommand(0); return;
        case 1754: RunPhotoCommand(true); return;
        case 1791: RunLineEngravingJob(code); return;
        case 1792: RunStoneBlasterJob(); return;
        case 1794: RunLineEngravingJob(code); return;
        case 3011: OpenDrawingWithSaveQuestion(); return;
        case 3012: OpenProjectDialog(); return;
        case 3095: SaveToolLibrary(); return;
        case 3096: LoadToolLibrary(); return;
        case 3098: OpenNamedTextFile(0); return;
        case 3099: EditToolsOfFile(CurrentLayerFileName()); return;
        case 3113: SaveProject(false); return;
        case 3114: SaveProject(true); return;
        case 3185: CalculateAndWriteNc(); return;
        case 3186:
            SetOutputMode(1);
            ExportMultiple();
            return;
        case 3188:
        case 3189: RunNcOutputCommand(); return;
        case 3190: RunAutoExportMenu(); return;
        case 3192: AskProjectSaveOrDelete(); return;
        case 3194: OpenProjectArchive(); return;
        case 3195: SaveProjectArchive(); return;
        case 3196: RepeatLastExport(); return;
        case 3197: ExportInFieldTiles(); return;
        case 3198:
            SetOutputMode(1);
            CalculateAndOutput(7);
            return;
        case 3199:
            SetOutputMode(1);
            CalculateAndOutput(8);
            return;
        case 3232: CalculateAndOutput(0x88); return;
        default: break;
    }
    // The imports and exports of the format menus and of the menu text file. The machine
    // window (3200) runs the current layer with a side menu of its own: afterwards the
    // menu the command was chosen from and the drawing come back.
    if ((code >= 3002 && code <= 3030) || (code >= 3100 && code <= 3249)) {
        const int16_t block = CurrentMenuBlock;
        RunImportExportCommand(CurrentLayerFileName(), false);
        if (CurrentMenuBlock != block) {
            SelectMenuBlock(block);
            ShowWorldRect(PlateRect, kViewMode);
        }
    }
}

void DispatchHighCodes(uint16_t code) {
    switch (code) {
        case 6001: OpenNavigatorStart(); return;
        case 6005:
            RunReliefNavigatorPage(true, 6005);
            ShowWorldRect(PlateRect, kViewMode);
            return;
        case 7901: RunProgramMenuCommand(); return;
        case 7903:
        case 7904:
        case 7905:
        case 7906: ShowHelpTopic(code); return;
        case 7925: PickLayers(2); return;
        case 7926:
            SelectActiveLayer(true);
            DispatchLayerChange();
            return;
        case 7927:
            SetActiveLayerByClick();
            DispatchLayerChange();
            return;
        case 7937: DeleteChosenLayers(); return;
        case 7938: ConfirmResetSignText(); return;
        case 8795:
            ResetProjectionDefaults();
            SetReliefZAbsolute(false);
            EnterNavigatorStep();
            RunReliefProjectionStart();
            LeaveNavigatorStepTestSeam(1);
            TakeCursorKind();
            return;
        case 8800: RunVectorOptimisation(); return;
        case 8801: RunPathCheckMenu(); return;
        case 8802: ShowContourAreas(); return;
        case 8803: RunPathCheck(); return;
        case 8804: RunJoinOpenContours(); return;
        case 8917: ShowLayerStatistics(1); return;
        case 9911:
            CutActiveObjectsToClipboard();
            RunFontEditor();
            MoveClipboardToActiveObjects();
            DrawVectorFile(WorkFilePath(kActiveObjectsFile), 13, 12, 0);
            return;
        case 9912:
        case 9920: RunTextCommand(); return;
        case 9915: RunReliefNavigatorCommand(); return;
        case 9917:
            EnterNavigatorStep();
            PrepareWorkspace();
            RunImageWorkspace(17);
            LeaveNavigatorStepTestSeam(0);
            TakeCursorKind();
            return;
        case 9923: RunPhotoCommand(false); return;
        case 9925: ShowQuickImportMenu(true); return;
        case 9929:
            EnterNavigatorStep();
            FreePointMarkers();
            RunContourClearingWorkspace(29, false);
            LeaveNavigatorStepTestSeam(1);
            TakeCursorKind();
            return;
        case 9944:
        case 9945:
        case 9948: RunReliefWorkspaceCommand(); return;
        case 9999: RequestQuit(); return;
        default: return;
    }
}

void DispatchCode(uint16_t code) {
    if (code <= 416)
        DispatchLowCodes(code);
    else if (code >= 600 && code <= 699)
        DispatchEditCodes(code);
    else if (code >= 700 && code <= 799)
        DispatchLowCodes(code);
    else if (code >= 800 && code <= 1384)
        DispatchMachiningAndViewCodes(code);
    else if (code >= 1695 && code <= 3249)
        DispatchFileCodes(code);
    else if (code >= 6001)
        DispatchHighCodes(code);
}

}  // namespace

void DispatchCommand() {
    const uint16_t code = CommandCode;
    const uint16_t outer = DispatchedCommand;
    DispatchedCommand = code;
    DispatchCode(code);
    DispatchedCommand = outer;
}

void RunNcOutputCommand() {
    const bool autoExportOff = IsAutoExportOff();
    if (autoExportOff) {
        RepeatLastExport();
        return;
    }
    SetOutputMode(2);
    CalculateAndOutput(7);
}

void OpenNavigatorStart() { ShowNavigatorStart(true, 11); }

void SetReliefNavigatorView() {
    uint8_t s3[kScreenSectionSize] = {};
    ReadParamSection(kScreenSection, s3, sizeof s3);
    s3[63] = 2;
    s3[86] = 0;
    WriteParamSection(kScreenSection, s3, sizeof s3);
}

void ResetDispatcher() {
    SavedCursorKind = 0;
}

}  // namespace zevo
