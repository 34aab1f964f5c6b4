// Commands of the exchange formats and printing that the dispatcher and the input loop start but whose
// routines are not built yet. Each shows that the command is not available yet
// (ShowCommandNotAvailable) and changes nothing; the module that builds the routine
// removes its entry here. Numbers are the command codes that run them.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// ---- Stand-ins of the hooks of higher folders (exchange/ImportExportDispatcher.h) -----------
void ExportMachineHpglNotAvailable(const std::string& file);
void ShowHpglDialectMenuNotAvailable(const std::string& file);
void ExportAsH2RFileNotAvailable(const std::string& file);

}  // namespace zevo
