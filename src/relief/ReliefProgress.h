// The progress bar and the Esc test of the relief code: the screen kit's StartProgress,
// SetProgressPhaseTotal, UpdateProgress and EscapePressed under the names the relief
// routines call.
#pragma once

#include <cstdint>

namespace zevo {

void ReliefProgressStart(int32_t total);
void ReliefProgressRange(int32_t total);
void ReliefProgressStep(int32_t position);
// A waiting key is read; Esc asks the cancel question, and a yes sets CalcErrorCode 1
// and gives true.
bool ReliefEscPressed();

}  // namespace zevo
