// The end of an NC program, written after the main loop unless a block write failed.
//
// Five phases, each a column of the dialect table in NcProgramEnd.cpp (one row per
// dialect) or a short rule of its own:
//   0. RotaryActive is cleared for the whole end (its value is kept for dialect 105's
//      rotary reset): positioning blocks of the end carry no wrapped axis;
//   1. switching off while the tool is still at the last position (coolant, spindle,
//      compensation);
//   2. the retract: CurrentToolNumber := NextToolNumber (no tool change from here on),
//      then the dialect's rapid move to P = LastPosition at the depth -SafeZ;
//   3. switching off after the retract;
//   4. the park position, only when EndX >= 0 or EndY >= 0: the rapid move to
//      (EndX, EndY) at the depth -SafeZ (a negative coordinate is written as it is);
//   5. the end code and the dialect's trailer lines.
// Dialects a phase does not name write nothing in it. Failures: none of its own; a failed
// write of the output buffer sets WriteError.
#pragma once

#include "nc/NcGeneratorState.h"

namespace zevo {

// Writes the program end of the state's Dialect (phases above). Leaves RotaryActive
// cleared and CurrentToolNumber equal to NextToolNumber; the driver flushes the buffer.
void WriteNcProgramEnd(TNcGeneratorState& state);

}  // namespace zevo
