// The extra NC lines of the Siemens 8M subprogram dialect (35): four lines of the user's
// own, kept in section 56 of the parameter store, offered for editing at every pass and
// written right after the program's "%" line.
#pragma once

#include "nc/NcGeneratorState.h"

namespace zevo {

// Offers the stored lines in the editor (EditExtraNcLines, captioned with the dialect's
// controller name as stored), then writes each line that is not empty, in the order 1 to
// 4, as a raw line (its text and CR LF, no block number). Lines typed and then cancelled
// are written into this program all the same; only a confirmed edit is stored for the
// next pass.
void WriteExtraNcLines(TNcGeneratorState& state);

}  // namespace zevo
