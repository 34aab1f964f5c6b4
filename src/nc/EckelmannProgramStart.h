// The program starts of the Eckelmann controllers and the machines built on them: 20, 39,
// 55, 59, 66, 88, 91, 101, 108 and 109. A wrapped rotary axis goes to the control as the
// cylinder radius in P2011, the control wraps itself; the blank of 55 goes to P2091 to
// P2096. Notation and building blocks: NcPreamble.h.
#pragma once

#include "nc/NcGeneratorState.h"

namespace zevo {

// The sequence of the state's Dialect; nothing for a dialect of another family. Every
// dialect takes the first tool before its first block. 20, 55, 59 and 91 write
// ":P2011=" and the radius with the rotary axis active and clear RotaryActive for the rest
// of the pass (no wrapped rotary words follow), ":P2011=0" without it; 39 always writes
// ":P2011=0" and keeps its rotary axis. 101 sets M15State to 0.
void WriteEckelmannProgramStart(TNcGeneratorState& state);

}  // namespace zevo
