// The program starts of the Siemens controllers: Sinumerik 8M (34) and its subprogram
// form (35), 810 (51), 840D in the LANG (36), subprogram (64) and standard (72) forms, the
// Portatec 840D machine (83) and the lathe-mill with 840D control on the cylinder surface
// (74) and the face (75). Their program heads belong to the header. Notation and building
// blocks: NcPreamble.h.
#pragma once

#include "nc/NcGeneratorState.h"

namespace zevo {

// The sequence of the state's Dialect; nothing for a dialect of another family. Every
// dialect takes the first tool before its first block. 34 and 36 position at the start
// position as set; 64 always at the first move; 51 at the start position ("G00") or,
// without one, at the first move ("G0"); 35 not at all (LastPosition X and Y become
// kNoPosition, so that the first move writes both); 74 writes the drawing's X as Z and its
// Y negated.
void WriteSiemensProgramStart(TNcGeneratorState& state);

}  // namespace zevo
