// Services of the relief core that the toolpath engine calls: the preview pen in world
// millimetres, the Escape poll and the progress bar of long computations. (The status
// word ReliefStatus and the quiet file routines are in core/QuietFiles.h.)
//
// They are defined here until the relief core has a module of its own; the names and
// meanings are the ones that module gives them. The pen and the Escape poll forward to
// the view (MoveToWorld, LineToWorld) and the dialog kit (EscapePressed), the progress
// routines to the progress bar (StartProgress, UpdateProgress).
#pragma once

#include <cstdint>

namespace zevo {

// The preview pen: draw mode and colour, then moves and lines in world millimetres.
void ReliefSetDrawMode(int rop, uint16_t colour);
void ReliefMoveTo(float x, float y);
void ReliefLineTo(float x, float y);

// True when the key waiting is Escape and the user confirmed the abort (a waiting key
// is taken from the queue either way).
bool ReliefEscPressed();

// The progress bar of the relief core: a total, then the current count.
void ReliefProgressStart(int32_t total);
void ReliefProgressStep(int32_t count);
// The total of the current phase of a bar over a range (SetProgressPhaseTotal).
void ReliefProgressRange(int32_t total);

}  // namespace zevo
