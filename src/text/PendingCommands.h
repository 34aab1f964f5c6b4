// Commands of the text, fonts and signs that the dispatcher and the input loop start but whose
// routines are not built yet. Each shows that the command is not available yet
// (ShowCommandNotAvailable) and changes nothing; the module that builds the routine
// removes its entry here. Numbers are the command codes that run them.
#pragma once

#include <cstdint>

namespace zevo {

// 26
void RunLayoutFunctions();
// 36
void RunSerialSignJob();
// 37
void RunSignTextJob(uint8_t mode);
// 1306
void OutputTextLinesToLayers();
// 1318
void RunSignNavigator();
// 1319, 1381, 1382, 1384, 9912, 9920 (reads CommandCode)
void RunTextCommand();
// 1383
void RunTextInFrameCommand();
// 1113
void RunBackgroundImageCommand();
// 9911
void RunFontEditor();

}  // namespace zevo
