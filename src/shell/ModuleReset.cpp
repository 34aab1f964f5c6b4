#include "shell/ModuleReset.h"

#include "core/ActiveObjects.h"
#include "core/ArcPoints.h"
#include "core/CharacterSetFile.h"
#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/CommandIcons.h"
#include "core/Colours.h"
#include "core/Drawing.h"
#include "core/GeneralSettings.h"
#include "core/LayerVisibility.h"
#include "core/MainWindow.h"
#include "core/NamedBitmaps.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RamFile.h"
#include "core/ScreenLayout.h"
#include "core/ReliefBackup.h"
#include "core/ReliefMemory.h"
#include "core/SystemServices.h"
#include "core/TimeFormat.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "shell/Dispatcher.h"
#include "shell/IconPanel.h"
#include "shell/InputLoop.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/LanguageSwitch.h"
#include "shell/MenuText.h"
#include "shell/PointerHints.h"
#include "shell/ScreenFrame.h"
#include "reliefmodel/PropertyBlocks.h"
#include "reliefmill/JobList.h"
#include "reliefmill/JobListMenus.h"
#include "reliefmill/ReliefDrop.h"
#include "relief/FloatReliefWork.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/ProfileStamping.h"
#include "relief/ToolShapeOffset.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "drawing/ConstructionFrame.h"
#include "drawing/View3DDialog.h"
#include "image/ScanRaster.h"
#include "text/TextLineBlocks.h"
#include "text/SignTextDrawing.h"
#include "toolpath/LayerWorkFiles.h"
#include "toolpath/OffsetEngine.h"
#include "toolpath/PathChecks.h"
#include "ui/CurrentLayer.h"
#include "ui/CursorTracking.h"
#include "ui/GraphicToolbar.h"
#include "ui/NotAvailable.h"
#include "ui/ProgressBar.h"
#include "text/LayerChoicePanel.h"
#include "text/SignText.h"
#include "text/HzeFont.h"
#include "text/FontEditorState.h"
#include "text/PairSpacing.h"
#include "shell/Startup.h"
#include "ui/ChoiceMenus.h"
#include "ui/EntryFields.h"
#include "core/NumberFormat.h"
#include "ui/FileDlg.h"
#include "ui/FilePreviews.h"
#include "ui/LibraryBrowser.h"
#include "ui/ParamForms.h"
#include "ui/Palettes.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/Sounds.h"
#include "ui/StatusLine.h"
#include "ui/TabBox.h"
#include "ui/TextEdit.h"
#include "ui/TextPage.h"
#include "ui/Waits.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/WideLines.h"
#include "ui/ZoomCommands.h"
#include "ui/ViewTransform.h"
#include "ui/SerialLink.h"
#include "machine/MachineDispatcher.h"
#include "exchange/Printing.h"
#include "machine/HpglChannel.h"
#include "machine/PathRun.h"
#include "image/MillingTrack.h"
#include "shell/Navigators.h"
#include "shell/ReliefNavigator.h"

namespace zevo {

// Order: the channels close their files before the window and the shell cells go.
void ResetAllModules() {
    ResetVectorChannels();
    ResetParamStore();
    ResetRamFiles();
    ResetUndoStores();
    ResetActiveObjects();
    ResetArcPoints();
    ResetProgressBar();
    ResetMainWindow();
    ResetDrawing();
    ResetCodePage();
    ResetMessages();
    ResetCheckedFiles();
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
    ResetTextEdit();
    ResetTextPage();
    ResetEntryFields();
    ResetStatusLine();
    ResetParamForms();
    ResetRedrawModes();
    ResetCursorTracking();
    ResetScanRaster();
    ResetSignTextDrawing();
    ResetLayerChoicePanel();
    ResetGraphicToolbar();
    ResetQuietFiles();
    ResetReliefMemory();
    ResetOffsetEngine();
    ResetPathChecks();
    ResetConstructionFrame();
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
    ResetMenuText();
    ResetMenuBar();
    ResetIconPanel();
    ResetCommandIcons();
    ResetPointerHints();
    ResetScreenFrame();
    ResetInputLoop();
    ResetMainLoop();
    ResetDispatcher();
    ResetLanguageSwitch();
    ResetSignTextState();
    ResetTextLineBlocks();
    ResetFontEngine();
    ResetPairSpacing();
    ResetFontEditorState();
    ResetPropertyBlocks();
    ResetJobList();
    ResetJobListEditor();
    ResetReliefDrop();
    ResetView3DDialog();
    ResetReliefWork();
    ResetFloatReliefWork();
    ResetProfileStamping();
    ResetToolShapeOffset();
    ResetPropertyStore();
    ResetReliefFunctionList();
    ResetNotAvailable();
    ResetProgramState();
    ResetSerialLink();
    ResetMachineDispatcher();
    ResetPrinting();
    ResetHpglChannel();
    ResetPathRun();
    ResetMillingTrack();
    ResetNavigators();
    ResetReliefNavigator();
}

}  // namespace zevo
