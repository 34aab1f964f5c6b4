// The machine-control window: the workspace in which a path file runs on the directly
// driven machine (export command 3200).
//
// RunMachineControlWindow loads a private copy of the machine record (section 22), surveys
// the path file once into a run context, shows the summary, switches the side menu to
// block 27 and runs its own command loop until a code of 9900 or more arrives:
//
//   1101, 1105  redraw the path file in the plate rectangle     3218  the file's tool list
//   1106, 1107  zoom out, zoom by a rectangle                   3223  tool change (mode 5)
//   3208  choose the machine type (not when a type was given)  3224  run from the start
//   3209  parameter menu (six pages)                           3225  run from a chosen start
//   3210  set-up menu (tool lengths, stations)                 3226  preview
//   3211  clamp menu (zero point, copies, preview, start/end,  3227  preview from a chosen start
//         teach-in)                                            3228  probing and milling
//   3214  guided set-up                                        3229  relief probing (LANG MCG)
//
// Every other code below 9900 does nothing. After each command the LANG MCG status panel
// is closed and a machine error of the command is shown once. The window never writes the
// machine record itself: handlers that change it store it; what a handler keeps only in
// the copy is lost when the window closes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/CommandTable.h"
#include "core/Hook.h"
#include "core/MachineSections.h"

namespace zevo {

struct TPathRunContext;

// Relief probing with the LANG MCG (command 3229); the probing folder fills it.
extern Hook<void()> RunMcgRectangleProbeHook;
// The probe-and-mill menu (command 3228) and the zero-point dialog (button 1 of the clamp
// menu) on the window's machine copy and run context; the probing folder fills them.
extern Hook<void(TMachineRecord& machine, TPathRunContext& context)> RunProbeAndMillMenuHook;
extern Hook<void(TMachineRecord& machine, TPathRunContext& context)> RunZeroPointDialogHook;

inline constexpr int16_t kMachineMenuBlock = 27;
inline constexpr uint16_t kMachineWindowEndCode = 9900;  // this code and above end the loop

// The name of a machine type behind the first item of the window's menu: 0 "MIMAKI",
// 2 "LANG MCG", 3 "DIN/ISO", 4 "vhf cnc750", 5 "Kuhlmann", 6 "PC - NC", 7 "isel CPM",
// 8 "Gravograph", 9 "Roland 3D", 10 "Roland 2D", any other "undef".
std::string MachineTypeName(int type);

// The side-menu items of the type (at entry and after a type change): items 2, 4 and 10
// off for the types without set-up and probing (vhf, Gravograph, Roland 3D and 2D), on
// otherwise; item 14 (relief probing) on only for the LANG MCG.
void SetMachineMenuStates(uint8_t type);

// The window's type is one without set-up and probing (4, 8, 9, 10): a warning with
// messages 2443 and 1605 on two lines, and true (refused).
bool RefuseUnsupportedType(uint8_t type);
// The warning that the guided set-up comes first: messages 1995, 1996, 1997 on three lines.
void ShowSetupFirstWarning();

// Command 3218: the tools of the surveyed file in the tool list (caption 1509). A failed
// survey shows message 840 (no tool header, status -1) or 42 (any other status) instead.
// A tool whose depth now lies below its surveyed maximum depth raises that maximum; a
// changed name or tool value (the eleven values from the depth on and the byte after them)
// sounds the error signal and shows help topic 7801.
void EditRunToolTable(TPathRunContext& context);

// The three button menus (commands 3209, 3210, 3211) on the window's machine copy, its
// type and run context. Each acts only on clicks and ends when its box is closed. The
// set-up menu is refused for the types without set-up and, before the guided set-up was
// done, shows that warning instead of its box.
void MachineParameterMenu(TMachineRecord& machine, TPathRunContext& context, uint8_t windowType);
void MachineSetupMenu(TMachineRecord& machine, TPathRunContext& context, uint8_t windowType);
void MachineClampMenu(TMachineRecord& machine, TPathRunContext& context, uint8_t windowType);

// The window (above). machineType -1: the type of the stored machine record; 0 or more:
// the window works with this type (the store keeps its own) and 3208 does nothing.
// A path file whose survey fails returns at once.
void RunMachineControlWindow(const std::string& pathFile, int16_t machineType);
// The window's command table (core/CommandTable.h): each code runs the routine of its row
// (noted in the routine trace as TCommandLoop::MachineControl); for the menu check and
// the crawl.
std::span<const CommandRow> MachineWindowCommandTable();

// Forgets the window of the row being run (module reset).
void ResetMachineWindowCommand();

}  // namespace zevo
