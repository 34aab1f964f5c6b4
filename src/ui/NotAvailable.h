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

// The caption and code of the element that started the running command when it is no
// menu line (a start-screen button, a button of a panel), set by that element's caller
// for the call (CommandCaptionScope); an empty caption: none, the menus name the command.
extern std::string CommandCaption;
extern uint16_t CommandCaptionCode;
class CommandCaptionScope {
public:
    CommandCaptionScope(uint16_t code, std::string caption);
    ~CommandCaptionScope();
    CommandCaptionScope(const CommandCaptionScope&) = delete;
    CommandCaptionScope& operator=(const CommandCaptionScope&) = delete;

private:
    std::string outerCaption_;
    uint16_t outerCode_;
};

// The routine the last stand-in reached stands for (nullptr: none since the reset); kept
// for the program's own checks, shown to nobody.
extern const char* LastStandInRoutine;

// Notes the caption of the element the user chose a command with (a side-menu line, a
// pop-up menu line, an icon button) under the chosen code; a stand-in reached while that
// code runs names the element by it. Called once where the choice is made.
void NoteChosenCommand(uint16_t code, std::string caption);

// The caption and code of the running command as a stand-in names it: "<caption> (<code>)"
// from CommandCaption, else from the menu line of DispatchedCommand (outside the
// dispatcher CommandCode); a command without a caption gives message 4991 and its code.
// Changes nothing.
std::string RunningCommandName();

// Shows that the running command is not available yet: a warning with message 4990 and
// RunningCommandName; the event log gets "nicht verfügbar: " and the same name under the
// command's code. The routine named is the one the stand-in stands for: it goes into
// LastStandInRoutine and is shown to nobody (the user knows the command by its caption).
// Waits for the mouse buttons first.
void ShowCommandNotAvailable(const char* routine);

// CommandCaption and the noted caption := empty, their codes := 0, LastStandInRoutine :=
// nullptr.
void ResetNotAvailable();

}  // namespace zevo
