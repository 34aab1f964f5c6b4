// The survey of a path file before an NC program is written: one pass over the file
// that gathers what the preamble and the tool changes need before the first line is
// written.
//
// Gathered into the pass's state:
//   PathExtents   op 1 with the minimum X, Y, Z and op 5 with the maximum: X and Y of
//                 the moves (ops 10, 11, 12, 27, 28); Z from 0 down to minus the largest
//                 depth (deepest move or tool depth, at least the first tool's depth).
//                 Without moves X and Y keep their start values 10000 and -10000.
//   FirstMove     the first record with op 11, 27 or 28; X = Y = Z = 0 without one.
//   ToolList, ToolCount
//                 one entry per tool header (ops 150-157) in file order, the entry closed
//                 by its op 157; at most 199 closed entries, further tools all gathered
//                 into entry 199. Entries not reached keep the defaults of a tool record.
//   the first tool: ApproachDepth and FirstToolClearance (its op 156), FirstToolSpeed,
//                 FirstToolNumber and ToolName (its op 157).
//   HasRotaryRecords (an op 131 is there) and ZCorrection (Z of the last op 158).
//
// Tool numbers come from a float of the file: they are rounded and clamped to 0..65535
// (ToolNumberOfRecord, core/ToolRecordDecode.h) before they become integers, so a damaged
// record never reaches an integer conversion with a value out of range.
#pragma once

#include "nc/NcGeneratorState.h"

namespace zevo {

// Reads PathFileName in blocks of 5000 records through the shared record buffer, for as
// long as a read returns 5000 records, and fills the fields above. A file that cannot be
// opened (CalcErrorCode 1001) or read (1011) leaves the values gathered so far; nothing
// else is reported. Allocates the tool list when the state has none.
void SurveyPathFile(TNcGeneratorState& state);

}  // namespace zevo
