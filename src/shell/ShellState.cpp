#include "shell/ShellState.h"

namespace zevo {

uint8_t SideMenuFlag = 0;
uint8_t IconPanelActive = 0;
uint8_t IconPanelStale = 0;
int16_t ToolbarPageCode = 0;
uint8_t InReliefWorkspace = 0;
uint8_t WorkLayerShown = 0;
uint8_t PathLayerShown = 0;
int16_t ButtonHintShown = -1;
int16_t NavigatorSavedMenuBlock = 0;

int (*ValidateLayerFilesHook)() = nullptr;

Handler ShowHelpForCommandHook = nullptr;
void (*ShowHelpForCodeHook)(uint16_t&, bool) = nullptr;
FileRoutine OpenTextFileIfExistsHook = nullptr;

Handler ShowStartScreenHook = nullptr;
Handler EnsureToolbarHook = nullptr;
Handler ClearToolbarPointersHook = nullptr;
Handler LayoutToolbarButtonsHook = nullptr;
void (*BuildToolbarHook)(int16_t, bool) = nullptr;
Handler DrawIconPanelHook = nullptr;
Handler FreeToolbarHook = nullptr;
Handler ReleaseHoveredIconButtonHook = nullptr;
Handler RefreshIconPanelStatesHook = nullptr;
bool (*HandleSideAreaZonesHook)() = nullptr;
void (*FindCommandIconHook)(int16_t&, std::string&) = nullptr;
BlockRoutine LoadMenuBarHook = nullptr;
Handler HandleMenuBarHook = nullptr;
Handler DrawTopMenuBarHook = nullptr;
FlagRoutine DrawRunIndicatorHook = nullptr;
Handler CheckLayerHoldsPathsHook = nullptr;
int16_t (*MenuBarHotKeyXHook)(uint8_t) = nullptr;
void (*UpdatePointerHintHook)(int16_t, int16_t) = nullptr;
Handler ResetPointerHintHook = nullptr;
Handler CloseHintOutsideMenusHook = nullptr;
Handler ShowButtonHintHook = nullptr;
Handler CloseButtonHintHook = nullptr;
Handler ShowLayerHintHook = nullptr;
Handler CloseLayerHintHook = nullptr;
Handler LogAutoCorrectionParamsHook = nullptr;
BlockRoutine DeletePLayerFilesHook = nullptr;
Handler EnterNavigatorStepHook = nullptr;
ModeRoutine LeaveNavigatorStepHook = nullptr;

Handler FreePointMarkersHook = nullptr;
Handler RedrawTransformPanelHook = nullptr;
Handler OpenTransformPanelHook = nullptr;
Handler CloseTransformPanelHook = nullptr;
bool (*HandleTransformPanelClickHook)() = nullptr;
Handler ApplyTransformPanelHook = nullptr;
bool (*IsCursorNearGuideLineHook)() = nullptr;
Handler InitFontEditorStateHook = nullptr;
void (*RebuildFontListHook)(int16_t) = nullptr;
Handler InitFontEngineHook = nullptr;
Handler NewEmptyFontHook = nullptr;
Handler CheckFontsPresentHook = nullptr;
int (*RepairSignParamsHook)() = nullptr;
Handler DropSignSetStoreHook = nullptr;
Handler ReleaseFontHook = nullptr;
void (*LoadCurrentTextLineHook)(int16_t&) = nullptr;
Handler LogSignParamsHook = nullptr;
Handler ShowGlyphEditorViewHook = nullptr;
Handler CloseSerialPortHook = nullptr;
Handler FreeMcgDriverStateHook = nullptr;
bool (*IsAutoExportOffHook)() = nullptr;
void (*OpenFileFromCommandLineHook)(const std::string&) = nullptr;
Handler ResetProjectionDefaultsHook = nullptr;
FlagRoutine SetReliefZAbsoluteHook = nullptr;

void ResetShellState() {
    SideMenuFlag = 0;
    IconPanelActive = 0;
    IconPanelStale = 0;
    ToolbarPageCode = 0;
    InReliefWorkspace = 0;
    WorkLayerShown = 0;
    PathLayerShown = 0;
    ButtonHintShown = -1;
    NavigatorSavedMenuBlock = 0;
    // The hook cells are wiring, not state: they keep what the modules put there.
}

}  // namespace zevo
