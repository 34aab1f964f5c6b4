// The command loop of the contour-clearing workspace (codes 9929 and the navigator's stamp
// step). Its commands live in machining/ContourClearingWorkspace.h; the loop, the view menu,
// the layer switch and the output of the work layers call folders above machining and stay
// here.
#pragma once

#include <cstdint>
#include <span>

#include "core/CommandTable.h"

#include "core/Hook.h"
#include "core/ScreenLayout.h"

namespace zevo {

// The loop (WorkspaceMode 3) until CommandCode is exactly 9900; 9999 and every other code
// keep it running. Each code runs the routine of its row in the workspace's command table
// (noted in the routine trace as TCommandLoop::ContourClearing); the rows marked
// kRowFromNavigatorOnly run only when entered from the navigator.
void RunContourClearingWorkspace(int16_t menuBlock, bool fromNavigator);
// The workspace's command table (core/CommandTable.h), for the menu check and the crawl.
std::span<const CommandRow> ContourClearingCommandTable();
// The wait for the next command as the loop calls it; tests put their own in.
extern TestSeam<void()> ContourWorkspaceWaitSeam;

// Code 1108: the view menu of the work layers; message 42 without any.
void RunWorkspaceViewMenu();
// Code 7926: another current layer, whose contours become the workspace contours.
void SwitchWorkspaceLayer(TWorldRect& rect);

// Forgets the workspace state of the row being run (module reset).
void ResetContourClearingCommand();

}  // namespace zevo
