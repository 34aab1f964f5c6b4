// Coolant words and blocks of NC output.
//
// "On" is the NC setting CoolantOn of the pass's copy of section 14. Dialects 9 and 106
// switch the coolant with blocks of their own and remember its state (CoolantState:
// 1 on, 0 off, 255 not known yet), so that a switch is written only when it changes.
#pragma once

#include "nc/NcGeneratorState.h"
#include "nc/NcText.h"

namespace zevo {

// "M8" (on) or "M9" (off), then " M50"/" M51" when the dialect's CoolantM50 is 1 and
// " M52"/" M53" when its CoolantM52 is 1.
NcText WriteCoolantCode(bool on, const TNcGeneratorState& state);
// The coolant word of the dialect for the NC setting (on or off); clears CoolantPending.
NcText WriteCoolantBlock(TNcGeneratorState& state);
// Emit "COOLANT OFF" / "COOLANT ON" unless the coolant is known to be off / on already.
void WriteCoolantOff(TNcGeneratorState& state);
void WriteCoolantOn(TNcGeneratorState& state);

}  // namespace zevo
