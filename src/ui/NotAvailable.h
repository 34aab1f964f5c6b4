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

// The routine of the running command, set by a built routine that reaches a stand-in
// on the way (CommandRoutineScope), so that the event log names the command after its
// own routine; nullptr: the stand-in's name is logged.
extern const char* CommandRoutineName;
class CommandRoutineScope {
public:
    explicit CommandRoutineScope(const char* routine) : outer_(CommandRoutineName) { CommandRoutineName = routine; }
    ~CommandRoutineScope() { CommandRoutineName = outer_; }
    CommandRoutineScope(const CommandRoutineScope&) = delete;
    CommandRoutineScope& operator=(const CommandRoutineScope&) = delete;

private:
    const char* outer_;
};

// Shows that the command of DispatchedCommand (or, outside the dispatcher, CommandCode)
// is not available yet: a warning with message 4990 and the command's caption and code
// (a command without a caption: message 4991 and its code, never a routine's name); the
// event log gets the routine's name under the command code. Waits for the mouse buttons
// first.
void ShowCommandNotAvailable(const char* routine);

// CommandRoutineName := nullptr.
void ResetNotAvailable();

}  // namespace zevo
