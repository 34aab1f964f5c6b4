// The program starts of the PC-based machine controls, the engraving and sign-making
// machines, the routers and cutters and the robot dialect: the set-up codes, the blank
// form, the first tool call, the spindle start and the first positioning of the dialects
// 5, 9, 25, 31, 37, 40, 41, 44 to 46, 48, 50, 56, 58, 76, 80 to 82, 86, 94 to 96, 100, 106,
// 107 and 110 to 112. Notation and building blocks: NcPreamble.h.
#pragma once

#include "nc/NcGeneratorState.h"

namespace zevo {

// The sequence of the state's Dialect; nothing for a dialect of another family.
//
// Unless a sequence says otherwise, the first tool is taken (CurrentToolNumber :=
// FirstToolNumber, CurrentSpeed := FirstToolSpeed) before its first block, and
// LastPosition changes only through the start-position rule. Exceptions:
//   9, 44, 106   take no tool; 9 and 106 set LastPosition X, Y to where they position
//                (also over the mark a rotary axis left) and Z to -SafeZ;
//   25, 81       take only the speed; a first tool numbered above 1000 (a drill head) is
//                not called, CurrentToolNumber stays as it was and the first tool header
//                of the path calls it. With the tool-change choice 2 the tool is called
//                by its name: ToolName loses its trailing blanks;
//   5            always positions at the first move, 50 only when a start position is
//                set, 100 without one at X of the first move and Y0 (LastPosition X, Y
//                follow, rounded to the dialect's resolution);
//   31           SpindleStateFlag := 0, so that the first cut writes "SCI";
//   40           ToolIndex := 0 and UseCounter counts up (the tool-use condition).
// Fixed start blocks and the positioning go through EmitNcBlock (numbered as the
// numbering mode says); the tape-start lines "%", "%12345*%" and the empty lines of
// dialect 44 are raw lines.
void WritePcControlProgramStart(TNcGeneratorState& state);

}  // namespace zevo
