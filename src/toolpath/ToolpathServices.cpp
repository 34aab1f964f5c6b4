#include "toolpath/ToolpathServices.h"

#include "core/ScreenPixels.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"

namespace zevo {

void ReliefSetDrawMode(int rop, uint16_t colour) { SetDrawMode(rop, colour); }

void ReliefMoveTo(float x, float y) { MoveToWorld(x, y); }
void ReliefLineTo(float x, float y) { LineToWorld(x, y); }

bool ReliefEscPressed() { return EscapePressed(); }

// No progress bar exists yet; long computations still call these at their steps.
void ReliefProgressStart(int32_t total) { StartProgress(total); }
void ReliefProgressStep(int32_t count) { UpdateProgress(count); }
void ReliefProgressRange(int32_t total) { SetProgressPhaseTotal(total); }

}  // namespace zevo
