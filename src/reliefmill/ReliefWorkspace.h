// The relief workspace: the command loop through which the relief commands run (creating,
// loading and saving reliefs, the relief tools and their function list, relief editing,
// imports and exports, relief machining and its output). The main dispatcher enters it
// with 9944, 9945 and 9948 (side-menu block = code - 9900), the relief navigator inside a
// navigator step. WorkspaceMode is 1 while it runs.
//
// States: entered (the side menu of the entry block, the start panel for block 44 until
// the first command redraws the view), looping while CommandCode is below 9998 (unsigned:
// 9998, 9999 and above end it; 9999 then ends the program in the calling loop), left (the
// active-object buffer "VekAR1.TMP" emptied, the return block put back). Every pass reports
// a pending CalcErrorCode once and clears it and ReliefStatus.
//
// Code 9900 (back) ends the workspace from the entry block and leads from any other block
// to block 44. Codes 1201, 1202, 3123 and 9926 need path layers made by relief machining;
// otherwise they refuse with message 1254.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/CommandTable.h"
#include "core/Hook.h"
#include "core/VectorRecords.h"
#include "ui/Questions.h"

namespace zevo {

inline constexpr uint16_t kReliefWorkspaceMode = 1;
inline constexpr int16_t kReliefMainBlock = 44;
inline constexpr uint16_t kMenuBackCommand = 9900;

// Messages of the start panel and of the loop.
inline constexpr uint16_t kMsgPathLayersNotRelief = 1254;
inline constexpr int16_t kMsgReliefSummarySize = 1803;
inline constexpr int16_t kMsgReliefSummaryNone = 1409;
inline constexpr int16_t kMsgReliefSummaryZ = 2045;
inline constexpr int16_t kMsgReliefSummaryZAbsolute = 336;
inline constexpr int16_t kMsgReliefSummaryZRelative = 337;
inline constexpr int16_t kMsgReliefSummaryClipboard = 1919;
inline constexpr int16_t kMsgReliefSummaryPoints = 1931;
inline constexpr int16_t kMsgReliefSummaryClosed = 1812;
inline constexpr int16_t kMsgReliefSummaryOpen = 672;

// 1 when any PLayer file holds records (the path-layer switch of the menu bar).
extern uint8_t PathLayersPresent;

// What the shell does for the workspace; the shell fills these at start
// (RegisterShellHooks). Empty they do nothing.
// BuildToolbar (page, redraw side menu).
extern Hook<void(int16_t page, bool redrawSideMenu)> ReliefBuildToolbarHook;
// RunProgramMenu: true when it changed the menus.
extern Hook<bool()> ReliefProgramMenuHook;
// LoadMenuBar (block).
extern Hook<void(int16_t block)> ReliefLoadMenuBarHook;
// The shell's flag of a running relief workspace (a File, Draw or Toolpath tab then ends it).
extern Hook<void(uint8_t active)> SetReliefWorkspaceActiveHook;
// The side-menu block a navigator step goes back to.
extern Hook<int16_t()> ReturnMenuBlockHook;
extern Hook<void(int16_t block)> SetReturnMenuBlockHook;
// The project commands 3192, 3194 and 3195.
extern Hook<void()> AskProjectSaveOrDeleteHook;
extern Hook<void()> OpenProjectArchiveHook;
extern Hook<void()> SaveProjectArchiveHook;

void ResetReliefWorkspace();

// At program start: FloatReliefFolder := the current folder in full, with a trailing
// separator.
void InitReliefWorkspaceUnit();

// The relief tools keep their objects (the relief function list) in the file of the relief
// objects layer: ReliefObjectFileName := LayerFileName(ReliefObjectLayer) for a layer in
// 0..MaxLayer. The workspace does this on entry and after a project is opened in it, so that
// the list lives in a layer file that is saved with the project, never in the clipboard file
// "VekArZw.TMP" that the machining passes take as their boundary.
void UseReliefObjectsLayerFile();

// The workspace loop (see above).
void RunReliefWorkspace(int16_t block);
// One command: the routine of its row in the workspace's command table (noted in the
// routine trace as TCommandLoop::ReliefWorkspace); codes in no row do nothing. entryBlock
// is the block the workspace was entered with (for 9900).
void RunReliefWorkspaceCommand(uint16_t code, int16_t entryBlock);
// The relief command of the code as the relief workspace runs it from its main block, for
// the relief navigator and the dispatcher (not noted in the routine trace: the caller's
// loop notes its own). A code in no row, or a row whose routine is not built (its hook cell
// empty), shows that the command is not available and changes nothing; false then.
bool RunReliefCommand(uint16_t code);
// True when the code has a row in the workspace's table whose routine is there to run.
bool HasReliefCommandRoutine(uint16_t code);
// The workspace's command table, in its order.
std::span<const CommandRow> ReliefWorkspaceCommandTable();

// The start panel's counts of the contours of a vector file: every op-10, 11 or 12 record
// is a point; a contour is closed when its last point lies within 0.001 of its start.
struct TContourCounts {
    int32_t points = 0;
    int32_t closed = 0;
    int32_t open = 0;
};
TContourCounts CountFileContours(const std::string& name);

// The seven label/value lines of the start panel.
TParameterSummary ReliefWorkspaceSummaryLines();
// The start panel (caption message 2674): relief size, Z mode, title, and the contours of "VekArZw.TMP".
void ShowReliefWorkspaceSummary();
// The start panel as the loop shows it; tests count its calls.
extern TestSeam<void()> ReliefWorkspaceSummaryTestSeam;
// Codes 7901 and 7902: the program menu; after a change the menu bar and block 2 anew.
void RunReliefProgramMenu();

}  // namespace zevo
