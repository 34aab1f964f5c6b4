// Process-wide set-up of the platform layer.
#pragma once

#include <string>

namespace zevo::platform {

// Creates the application object once (the desktop connection, fonts). Safe to call
// more than once; later calls do nothing.
void Initialise(int& argc, char** argv);
bool IsInitialised();
// Ends the process at once with the exit code (after the window is gone).
[[noreturn]] void ExitProcess(int code);
// The folder of the running executable, with a trailing '/'.
std::string ExecutableFolder();

}  // namespace zevo::platform
