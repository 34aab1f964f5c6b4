// The program starts of the other machine-tool controllers: the MAHO and Philips controls
// (11, 53, 67, 97), the DECKEL controls (6, 87, 98), Andronic (7, 63, 77), KOERNER (2, 78),
// Bosch CC220 (49), SELCA (52), Allen Bradley (12), the turret lathe (32) and single
// machines (3, 4, 14, 16, 23, 79). Notation and building blocks: NcPreamble.h.
#pragma once

#include "nc/NcGeneratorState.h"

namespace zevo {

// The sequence of the state's Dialect; nothing for a dialect of another family. Every
// dialect takes the first tool before its first block (23 takes it and never calls it;
// it does not position either, so LastPosition X and Y become kNoPosition).
// Besides the blocks: 2 and 78 copy "ErgaenzKopf.PGM" after "G90", go down to the first
// tool's clearance at 0.85 m/min (LastFeed 0.85, LastPosition Z at the clearance); 3 clears
// LastFeed so that the first feed block writes its F word; 32 sets LastPosition Y to StartY
// (where its positioning went; 0 without a start position); 11 writes the start position
// in the G18 plane (X negated, the drawing's Y as Z).
void WriteMachineToolProgramStart(TNcGeneratorState& state);

}  // namespace zevo
