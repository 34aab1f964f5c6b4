/*
 * Each function passes its argument straight on and keeps no state, so these names and the screen
 * kit's own can be mixed.
 */
#include "relief/ReliefProgress.h"

#include "ui/ProgressBar.h"
#include "ui/Questions.h"

namespace zevo {

void ReliefProgressStart(int32_t total) { StartProgress(total); }

void ReliefProgressRange(int32_t total) { SetProgressPhaseTotal(total); }

void ReliefProgressStep(int32_t position) { UpdateProgress(position); }

bool ReliefEscPressed() { return EscapePressed(); }

}  // namespace zevo
