/*
 * Puts the program's modules back to their start values by calling one reset function after
 * another, for start-up and for tests. The calls take no arguments, nothing is read back from them
 * and no branch lies between them, so each run makes the same calls in the same order. That order
 * is what ties the modules together here: a reset finds the modules called above it already
 * cleared, and those called below it still in the state of the previous run. An exception leaving
 * one reset would skip the calls after it.
 */
#include "drawing/SplineEditor.h"
#include "machine/MachineControlWindow.h"
#include "projection/ConeProjection.h"
#include "projection/CylinderProjection.h"
#include "projection/EllipseProjection.h"
#include "projection/MultiPlaneProjection.h"
#include "projection/ProjectionCommands.h"
#include "projection/PlaneProjection.h"
#include "projection/PolyRadiusProjection.h"
#include "projection/ProjectionWorkspace.h"
#include "shell/ContourClearingWorkspace.h"
#include "shell/ModuleReset.h"

#include "core/ActiveObjects.h"
#include "core/ArcPoints.h"
#include "core/CharacterSetFile.h"
#include "core/CheckedFiles.h"
#include "core/RandomGenerator.h"
#include "core/RoutineTrace.h"
#include "core/CodePage.h"
#include "core/Colours.h"
#include "core/CommandIcons.h"
#include "core/DamagedFiles.h"
#include "core/GeneralSettings.h"
#include "core/LayerVisibility.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RamFile.h"
#include "core/ReliefBackup.h"
#include "core/ReliefMemory.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "core/TimeFormat.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "drawing/ConstructionFrame.h"
#include "drawing/PointMarkers.h"
#include "drawing/View3DDialog.h"
#include "editing/LayoutTransforms.h"
#include "drawing/ViewNavigation.h"
#include "editing/ObjectHandles.h"
#include "editing/TransformPanel.h"
#include "exchange/ExportAids.h"
#include "exchange/Printing.h"
#include "image/ImageWorkspace.h"
#include "image/PhotoWorkspace.h"
#include "image/MillingSimulation.h"
#include "image/MillingTrack.h"
#include "image/ScanRaster.h"
#include "image/TraceDialog.h"
#include "machine/HpglChannel.h"
#include "machine/LaserJob.h"
#include "machine/MachineDispatcher.h"
#include "machine/VhfDriver.h"
#include "machine/PathRun.h"
#include "machine/SerialLink.h"
#include "machining/ContourClearingWorkspace.h"
#include "machining/MachiningProperties.h"
#include "relief/FloatReliefWork.h"
#include "relief/ReliefFilters.h"
#include "relief/ReliefShading.h"
#include "relief/ReliefView.h"
#include "relief/ReliefWork.h"
#include "relief/ToolShapeOffset.h"
#include "reliefformats/ObjectOrientation.h"
#include "reliefformats/ReliefRasterPanel.h"
#include "reliefformats/VdaSurfaces.h"
#include "projection/ReliefProjection.h"
#include "projection/SaddleProjection.h"
#include "projection/SupportPointProjection.h"
#include "projection/SupportSurface.h"
#include "projection/SurfaceKindLoop.h"
#include "reliefmill/ReliefDrop.h"
#include "reliefmill/ReliefTransformMenu.h"
#include "reliefmill/ReliefWorkspace.h"
#include "reliefmill/ReliefLayerPicture.h"
#include "reliefmill/ReliefLinePatterns.h"
#include "reliefmill/ReliefSingleLayer.h"
#include "reliefmodel/MaskSmoothing.h"
#include "reliefmodel/ProfileBoundary.h"
#include "reliefmodel/ProfileStamping.h"
#include "reliefmodel/PropertyBlocks.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/StandardProfiles.h"
#include "relieftools/LayerInsertTool.h"
#include "relieftools/LineReliefTool.h"
#include "signs/ScaleGraduation.h"
#include "signs/ScaleLabelEditor.h"
#include "signs/ScaleWorkspace.h"
#include "signs/SerialSignGenerator.h"
#include "signs/SerialSignText.h"
#include "signs/SignNavigator.h"
#include "signs/SignSetStore.h"
#include "shell/Dispatcher.h"
#include "shell/IconPanel.h"
#include "shell/InputLoop.h"
#include "shell/JobList.h"
#include "shell/JobListMenus.h"
#include "shell/LanguageSwitch.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/MenuText.h"
#include "shell/Navigators.h"
#include "shell/PointerHints.h"
#include "shell/ReliefNavigator.h"
#include "shell/ScreenFrame.h"
#include "shell/Startup.h"
#include "signs/CharacterOffsetDialog.h"
#include "signs/TextLineEditor.h"
#include "signs/TextLineTools.h"
#include "signs/TextTyping.h"
#include "signs/ToolWidthPreview.h"
#include "text/FontEditorState.h"
#include "text/HzeFont.h"
#include "text/LayerChoicePanel.h"
#include "text/PairSpacing.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "text/TextLineBlocks.h"
#include "text/GlyphRaster.h"
#include "text/ZeiExport.h"
#include "text/ZeiFont.h"
#include "text/ZeiToHze.h"
#include "toolpath/LayerWorkFiles.h"
#include "toolpath/OffsetEngine.h"
#include "toolpath/PathChecks.h"
#include "ui/ChoiceMenus.h"
#include "ui/CurrentLayer.h"
#include "ui/CursorTracking.h"
#include "ui/EntryFields.h"
#include "ui/FileDlg.h"
#include "ui/FilePreviews.h"
#include "ui/GraphicToolbar.h"
#include "ui/LibraryBrowser.h"
#include "ui/NotAvailable.h"
#include "ui/Palettes.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/ProgressBar.h"
#include "ui/RedrawModes.h"
#include "ui/Sounds.h"
#include "ui/StatusLine.h"
#include "ui/TabBox.h"
#include "ui/TextEdit.h"
#include "ui/TextPage.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"
#include "ui/WideLines.h"
#include "ui/WorkspaceRepaint.h"
#include "ui/ZoomCommands.h"

namespace zevo {

// Order: the channels close their files before the window and the shell cells go.
void ResetAllModules() {
    // These calls come before the parameter store, the main window and the messages are reset, so
    // whatever a reset in this first group reads from those modules is still the old state, not
    // the start values.
    ResetConeCommandCall();
    ResetCylinderCommandCall();
    ResetEllipseCommandCall();
    ResetMultiPlaneCommandCall();
    ResetPlaneCommandCall();
    ResetPolyRadiusCommandCall();
    ResetReliefCommandCall();
    ResetSaddleCommandCall();
    ResetSupportPointCommandCall();
    ResetSurfaceKindCall();
    ResetSurfaceKindRepaint();
    ResetWorkspaceRepaint();
    ResetGlyphRaster();
    ResetZeiFont();
    ResetZeiExport();
    ResetZeiToHze();
    // Has to stay above ResetMainWindow and the shell group for the order given at the top of the
    // function: closing a channel's file may still need what those later calls clear.
    ResetVectorChannels();
    // Runs ahead of ResetGeneralSettings. The two meet in MenuStyle, which is byte 63 of section 3
    // of the parameter store and is held by the general settings, so changing the place of either
    // call can change which value is left there.
    ResetParamStore();
    ResetRamFiles();
    ResetUndoStores();
    ResetActiveObjects();
    ResetArcPoints();
    ResetProgressBar();
    // Dividing point of the sequence: a reset called below this line runs with the window's state
    // already cleared, so one that still has to draw or to release something belonging to the
    // window must be placed above it.
    ResetMainWindow();
    ResetDrawing();
    ResetCodePage();
    ResetMessages();
    // The menu text file reports its failures through the checked operations, and its own reset
    // follows much later. A reset below this line that closes a file does so after this module has
    // been cleared.
    ResetCheckedFiles();
    ResetRoutineTrace();
    ResetRandomGenerator();
    ResetTimeFormat();
    ResetGeneralSettings();
    ResetCharacterSetFile();
    ResetSystemServices();
    ResetNamedBitmaps();
    ResetSounds();
    ResetNumberFormat();
    ResetTabBox();
    ResetPanels();
    ResetLibraryBrowser();
    ResetFilePreviews();
    ResetFileDlg();
    // No header included above carries this name, so look for the function by its own name. The
    // same goes for ResetFontEngine and ResetJobListEditor further down.
    ResetImportVerdict();
    ResetTextEdit();
    ResetTextPage();
    ResetEntryFields();
    ResetStatusLine();
    ResetParamForms();
    ResetRedrawModes();
    ResetCursorTracking();
    ResetTraceDialog();
    ResetImageWorkspace();
    ResetPhotoWorkspace();
    ResetScanRaster();
    ResetSignTextDrawing();
    ResetLayerChoicePanel();
    ResetGraphicToolbar();
    ResetQuietFiles();
    ResetReliefMemory();
    ResetOffsetEngine();
    ResetPathChecks();
    ResetConstructionFrame();
    ResetPointMarkers();
    ResetViewNavigation();
    ResetLayerWorkFiles();
    ResetViewTransform();
    ResetScreenLayout();
    ResetVectorDrawing();
    ResetWideLines();
    ResetViewFurniture();
    ResetCurrentLayer();
    ResetLayerVisibility();
    ResetZoomCommands();
    ResetPalettes();
    ResetColours();
    // The shell frame: start-up, command loop, menus and screen frame.
    ResetStartup();
    // MenuStyle is a reference and cannot be bound anew, so a value written through it here would
    // replace what the settings resets above have left. Binding and opening the menu file
    // (AssignMenuTextFile, then OpenMenuTextFile) belongs after the whole sequence, because this
    // call resets the module that owns the file variable.
    ResetMenuText();
    ResetMenuBar();
    // Kept together with the menu text because SelectMenuBlock sets both: block 5, for example,
    // loads side menu 5 and shows icon-panel page 4. Resetting only one of the two could leave a
    // page that does not match the side menu.
    ResetIconPanel();
    ResetCommandIcons();
    ResetPointerHints();
    ResetScreenFrame();
    ResetInputLoop();
    ResetMainLoop();
    ResetDispatcher();
    // The language switch replaces the working copy of ZEVO.TXT that the menu text reads, so the
    // two modules share a file on disk as well as the run of the program. Resetting variables does
    // not by itself bring back an earlier copy.
    ResetLanguageSwitch();
    ResetSignTextState();
    ResetSerialSignText();
    ResetSerialSignGenerator();
    ResetSignSetStore();
    ResetSignNavigator();
    ResetTextLineBlocks();
    ResetScaleGraduation();
    ResetScaleWorkspace();
    ResetScaleLabelEditor();
    ResetTextTyping();
    ResetCharacterOffsetDialog();
    ResetTextLineTools();
    ResetToolWidthPreview();
    ResetFontEngine();
    ResetPairSpacing();
    ResetFontEditorState();
    ResetPropertyBlocks();
    ResetJobList();
    ResetJobListEditor();
    ResetReliefDrop();
    ResetSupportSurface();
    ResetReliefWorkspace();
    ResetTextLineEditorCommand();
    ResetProjectionWorkspaceCommand();
    ResetMachineWindowCommand();
    // Not the same as ResetContourClearingWorkspace near the end. Two headers named
    // ContourClearingWorkspace.h are included, one from shell/ and one from machining/, and both
    // calls are needed.
    ResetContourClearingCommand();
    ResetSplineEditorCommand();
    ResetReliefTransformMenu();
    ResetView3DDialog();
    ResetReliefWork();
    ResetReliefFilters();
    ResetObjectOrientation();
    ResetReliefRasterPanel();
    ResetVdaSurfaces();
    ResetProfileBoundary();
    ResetFloatReliefWork();
    ResetProfileStamping();
    ResetMaskSmoothing();
    ResetToolShapeOffset();
    ResetReliefView();
    ResetReliefShading();
    ResetPropertyStore();
    ResetStandardProfiles();
    ResetReliefFunctionList();
    ResetLayerInsert();
    ResetLineRelief();
    ResetNotAvailable();
    ResetTransformPanel();
    ResetObjectHandles();
    ResetLayoutTransforms();
    // The resets above still find the program state of the previous run, while the machine,
    // printing and milling resets below find it cleared. Keep this in mind when moving a call
    // across this line.
    ResetProgramState();
    ResetSerialLink();
    ResetMachineDispatcher();
    ResetVhfDriver();
    ResetPrinting();
    ResetExportAids();
    ResetHpglChannel();
    ResetLaserJob();
    ResetPathRun();
    ResetMillingTrack();
    ResetMillingSimulation();
    ResetLayerPicture();
    ResetSingleLayer();
    ResetLinePatterns();
    ResetNavigators();
    ResetReliefNavigator();
    ResetContourClearingWorkspace();
    // A new module with state of its own needs its call in this list, or its values carry over
    // from one test to the next. Choose the place by what its reset still uses: above the modules
    // it needs intact, below those it needs cleared. Values set before ResetAllModules may be
    // lost, so set them after it returns.
    ResetMachiningProperties();
}

}  // namespace zevo
