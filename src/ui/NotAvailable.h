// The answer of every command whose routine is not built yet.
//
// Each subsystem folder keeps the entry points of such commands in its PendingCommands
// files; each entry shows ShowCommandNotAvailable and changes nothing. The module that
// builds the routine removes its entry there.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"

namespace zevo {

// The message of a command that is not available yet.
inline constexpr int16_t kMsgCommandNotAvailable = 4990;

// The caption of the menu entry that runs a command code (empty when none); filled by
// the shell, which reads the menus.
extern Hook<std::string(uint16_t code)> MenuCaptionHook;

// Shows that the command of DispatchedCommand is not available yet: a warning with
// message 4990 and the command's menu caption and code; the event log gets the routine's
// name under the command code. Waits for the mouse buttons first.
void ShowCommandNotAvailable(const char* routine);

}  // namespace zevo
