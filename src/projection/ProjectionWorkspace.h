// The projection workspace (WorkspaceMode 2): the command loop in which 2D paths are laid
// onto surfaces and the projected PLayer files are shown, transferred and output. A
// navigator step enters it with its side-menu block (31); the relief navigator's line 9931
// enters it with kProjectionReliefBlock, the relief-projection entry, which needs relief
// data and sets the record's relief flag.
//
// The loop keeps one copy of the projection record for its whole run and hands it to
// every handler; the handlers that change it write it back. It ends on a code of 9998 or
// more from the wait; the codes 9901-9997 reset CommandCode to 0, so a surface kind that
// ends on 9998 returns to the workspace. On exit "VekAR1.TMP" is emptied and the path
// layer flag is set from the PLayer files.
#pragma once

#include <cstdint>
#include <span>

#include "core/CommandTable.h"
#include "core/Hook.h"
#include "core/ProjectionSections.h"

namespace zevo {

inline constexpr uint16_t kProjectionWorkspaceMode = 2;
// The side-menu block of the relief-projection mode (the relief navigator's entry 9931): it
// offers only the lines this workspace runs, and its "Zurück" leads back to the navigator.
inline constexpr int16_t kProjectionReliefBlock = 30;

// Messages of the workspace (with kMsgNoObjects and kMsgNoRelief of core).
inline constexpr int16_t kMsgProjectionDrawingHint = 1661;
inline constexpr int16_t kMsgProjectionFewPaths = 2444;
inline constexpr int16_t kMsgProjectionUseDrawing = 2445;
inline constexpr int16_t kMsgProjectionSummarySource = 235;
inline constexpr int16_t kMsgProjectionLayer = 1511;
inline constexpr int16_t kMsgProjectionMethodFile = 818;
inline constexpr int16_t kMsgProjectionFileTools = 1509;
inline constexpr int16_t kMsgProjectionTool = 1782;
inline constexpr int16_t kMsgProjectionLayerTools = 2754;
inline constexpr int16_t kMsgProjectionDepth = 163;
inline constexpr int16_t kMsgNoProjectedPaths = 1255;

// What the shell does for the workspace; filled at start (RegisterShellHooks), empty
// they do nothing.
// The multi-axis help page (7942).
extern Hook<void()> ProjectionHelpPageHook;
// After an output (3198): the navigator-step state as entering a step leaves it, with the
// side-menu block.
extern Hook<void(int16_t block)> ProjectionRestoreNavigatorHook;
// The path layer flag of the menu bar (1 when any PLayer file holds records).
extern Hook<void(uint8_t present)> SetPathLayersPresentHook;

// The X and Y step of the record from the cell sizes of the relief working file.
void SetProjectionStepsFromRelief(TProjectionRecord& record);

// The redraw mode of the view commands: relief flag set 15 ('W') or 16, else 10 or 11.
uint8_t ProjectionViewMode(const TProjectionRecord& record);
// True when the drawing file holds more than one record; otherwise warning 42 + 1661.
bool CheckProjectionDrawing();
// Source 'H': the drawing is checked. Source 'W' with fewer than 13 records in all WLayer
// files and 2 or more in the current layer: asks to switch to 'H' (written back and the
// drawing rebuilt on Yes).
void CheckProjectionSource(TProjectionRecord& record);
// The parameter summary: the source, the tools and the largest cutting depth of them.
void ShowProjectionSummary(const TProjectionRecord& record);
// 9926: the PLayer files gathered into "VekAR1.TMP" and handed to the export menus.
void OutputProjectedPaths(const TProjectionRecord& record, int16_t block);

// One command of the workspace: the routine of the code's row in its command table
// (noted in the routine trace as TCommandLoop::Projection), working on the record and
// the block; codes in no row do nothing.
void RunProjectionWorkspaceCommand(TProjectionRecord& record, uint16_t code, int16_t block);
// The workspace's command table (core/CommandTable.h), for the menu check and the crawl.
std::span<const CommandRow> ProjectionCommandTable();

// The workspace loop (see above).
void RunProjectionWorkspace(int16_t block);

// Forgets the record, code and block of the row being run (module reset).
void ResetProjectionWorkspaceCommand();

}  // namespace zevo
