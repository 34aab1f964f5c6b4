// Cells of the application shell: the cells of the icon panel, the menu bar and the
// hints that the shell's later modules own; and the hook cells through which the shell
// reaches routines of modules that are not there yet.
#pragma once

#include <cstdint>
#include <string>

#include "core/MainWindow.h"
#include "ui/ViewTransform.h"

namespace zevo {

// ---- Cells of the icon panel, menu bar and hints ------------------------------------
// Owned by the toolbar, menu-bar and hint modules of the shell; defined here until those
// modules exist.

// 1: the icon panel is switched on (the start sets 1).
extern uint8_t SideMenuFlag;
// 1 while the icon panel holds the focus (drawn over the side menu).
extern uint8_t IconPanelActive;
// ActiveBufferInUse xor 1 when the icon panel was last drawn: equal to ActiveBufferInUse
// when its button states are out of date.
extern uint8_t IconPanelStale;
// The icon-panel page that the side menu's block selected (0 none).
extern int16_t ToolbarPageCode;
// 1 while the relief workspace runs (its entry parked the active objects).
extern uint8_t InReliefWorkspace;
// The two switches of the menu bar: the work layers "WLayer<n>.TMP" and the path layers
// "PLayer<n>.TMP" hold data.
extern uint8_t WorkLayerShown;
extern uint8_t PathLayerShown;
// The graphic-window button whose hint is open, -1 none.
extern int16_t ButtonHintShown;
// The side-menu block that the relief navigator and the relief workspace restore.
extern int16_t NavigatorSavedMenuBlock;

// ---- Hook cells ------------------------------------------------------------------------
// Routines of modules that are not built yet, under the names their modules give them.
// nullptr: nothing is done (a routine with a result gives the neutral answer noted).
// Each module fills its cells when it arrives.

using ModeRoutine = void (*)(uint8_t mode);
using BlockRoutine = void (*)(int16_t block);
using FlagRoutine = void (*)(bool flag);
using FileRoutine = void (*)(const std::string& name);

// Core services and vector store.
// The number of repairs of the layer files (0 when missing).
extern int (*ValidateLayerFilesHook)();

// The view and dialog kit.
extern Handler ShowHelpForCommandHook;
// Shows the help topic of the code when show is set.
extern void (*ShowHelpForCodeHook)(uint16_t& code, bool show);
extern FileRoutine OpenTextFileIfExistsHook;

// The shell's later modules: start screen, icon panel, command icons, menu bar, hints,
// layer work files.
extern Handler ShowStartScreenHook;
extern Handler EnsureToolbarHook;
extern Handler ClearToolbarPointersHook;
extern Handler LayoutToolbarButtonsHook;
extern void (*BuildToolbarHook)(int16_t pageCode, bool redrawSideMenu);
extern Handler DrawIconPanelHook;
extern Handler FreeToolbarHook;
extern Handler ReleaseHoveredIconButtonHook;
extern Handler RefreshIconPanelStatesHook;
// True when it took the pointer. nullptr: the side menu alone is handled (side-menu zone
// of the input loop).
extern bool (*HandleSideAreaZonesHook)();
// The icon name of a code (empty when none); a code found as negative comes back negative.
extern void (*FindCommandIconHook)(int16_t& code, std::string& name);
extern BlockRoutine LoadMenuBarHook;
extern Handler HandleMenuBarHook;
// Redraws the menu bar and clears the header after MenuBarFlags changed.
extern Handler DrawTopMenuBarHook;
extern FlagRoutine DrawRunIndicatorHook;
extern Handler CheckLayerHoldsPathsHook;
// The x of the first menu-bar entry 1 ... 25 with this hot key, -1 none.
extern int16_t (*MenuBarHotKeyXHook)(uint8_t key);
extern void (*UpdatePointerHintHook)(int16_t kind, int16_t code);
extern Handler ResetPointerHintHook;
extern Handler CloseHintOutsideMenusHook;
extern Handler ShowButtonHintHook;
extern Handler CloseButtonHintHook;
extern Handler ShowLayerHintHook;
extern Handler CloseLayerHintHook;
extern Handler LogAutoCorrectionParamsHook;
extern BlockRoutine DeletePLayerFilesHook;
extern Handler EnterNavigatorStepHook;
extern ModeRoutine LeaveNavigatorStepHook;

// The other subsystems.
extern Handler FreePointMarkersHook;         // 2D construction and editing
extern Handler RedrawTransformPanelHook;
extern Handler OpenTransformPanelHook;
extern Handler CloseTransformPanelHook;
// True when the transform panel took the click.
extern bool (*HandleTransformPanelClickHook)();
extern Handler ApplyTransformPanelHook;
extern bool (*IsCursorNearGuideLineHook)();
extern Handler InitFontEditorStateHook;      // text, fonts and signs
extern void (*RebuildFontListHook)(int16_t flag);
extern Handler InitFontEngineHook;
extern Handler NewEmptyFontHook;
extern Handler CheckFontsPresentHook;
extern int (*RepairSignParamsHook)();        // the number of repairs
extern Handler DropSignSetStoreHook;
extern Handler ReleaseFontHook;
extern void (*LoadCurrentTextLineHook)(int16_t& number);
extern Handler LogSignParamsHook;
extern Handler ShowGlyphEditorViewHook;
extern Handler CloseSerialPortHook;          // machine control
extern Handler FreeMcgDriverStateHook;
extern bool (*IsAutoExportOffHook)();        // nullptr: off
extern void (*OpenFileFromCommandLineHook)(const std::string& argument);  // exchange
extern Handler ResetProjectionDefaultsHook;  // relief machining and projection
extern FlagRoutine SetReliefZAbsoluteHook;

void ResetShellState();

}  // namespace zevo
