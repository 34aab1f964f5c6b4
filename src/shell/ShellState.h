// Cells of the application shell that every subsystem reads: the program and work
// folders, the pending command and the running command loop.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Folders with a trailing backslash, in the program's own notation (the platform
// maps backslashes to the file system's separators).
extern std::string ProgramFolder;
extern std::string WorkFolder;

extern uint16_t CommandCode;
extern uint8_t CommandReady;
extern uint8_t MenuBarFlags;
extern uint16_t WorkspaceMode;
// Set by the window procedure when the desktop asks the window to close; the command
// wait turns it into the quit command 9999.
extern bool CloseRequested;

// Sets both folders to the given folder (a trailing separator is added).
void SetProgramAndWorkFolder(const std::string& folder);
void ResetShellState();

}  // namespace zevo
