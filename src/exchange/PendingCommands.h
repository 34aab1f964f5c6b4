// Commands of the exchange formats and printing that the dispatcher and the input loop start but whose
// routines are not built yet. Each shows that the command is not available yet
// (ShowCommandNotAvailable) and changes nothing; the module that builds the routine
// removes its entry here. Numbers are the command codes that run them.
#pragma once

#include <cstdint>

namespace zevo {

// 3185
void CalculateAndWriteNc();
// 3186
void ExportMultiple();
// 3188, 3189, 3198, 3199, 3232
void CalculateAndOutput(uint8_t mode);
// 3188, 3189, 3196
void RepeatLastExport();
// 3197
void ExportInFieldTiles();
// 9925
void ShowQuickImportMenu(uint8_t flag);

}  // namespace zevo
