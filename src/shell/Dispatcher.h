// The dispatcher: every command code becomes the routine that runs it, by the main loop's
// command table (kMainCommands in Dispatcher.cpp, see docs/commands.md). Commands run to
// their end inside DispatchCommand; the workspaces run their own command loops nested in
// it. Codes that are not in the table do nothing.
//
// A command whose routine belongs to a module not built yet reaches an entry point of
// that module's folder (PendingCommands.h) that shows ShowCommandNotAvailable
// (ui/NotAvailable.h).
#pragma once

#include <cstdint>
#include <span>

#include "core/CommandTable.h"
#include "core/Hook.h"

namespace zevo {

// Test seam of the end of a navigator step (LeaveNavigatorStep).
extern TestSeam<void(uint8_t redraw)> LeaveNavigatorStepTestSeam;
// RunReliefWorkspace, for tests of the main loop that must not enter the workspace.
extern TestSeam<void(int16_t block)> RunReliefWorkspaceTestSeam;

// The cursor kind the main loop restores before every wait: taken from CursorShapeShown
// after the first plate view and after every view command.
extern uint8_t SavedCursorKind;

// Runs the command of CommandCode: the routine of its row in the main loop's command table
// (noted in the routine trace as TCommandLoop::Main), with DispatchedCommand := the code.
void DispatchCommand();
// The main loop's command table, in its order.
std::span<const CommandRow> MainCommandTable();

// 3188, 3189: with the auto-export mode off the last export again, else the output of the
// calculation with output mode 2.
void RunNcOutputCommand();
// 6001: the navigator start page for signs, front panels and stamps.
void OpenNavigatorStart();
// Section 3: the icon panel (byte 63 := 2) without layer column (byte 86 := 0).
void SetReliefNavigatorView();

void ResetDispatcher();

}  // namespace zevo
