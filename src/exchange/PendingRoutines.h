// Routines of the exchange formats that built code calls but that are not built yet:
// each gives the neutral answer its comment names. The module that builds a routine
// removes its entry here.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// True when the auto-export mode is off: true.
bool IsAutoExportOff();
// The drawing or project named on the command line opened: nothing.
void OpenFileFromCommandLine(const std::string& argument);
// The file handed raw to the printer named in the output settings: nothing is printed.
void SpoolFileToPrinter(const std::string& name);

}  // namespace zevo
