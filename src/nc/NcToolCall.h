// The tool call of NC output in the notation of each dialect, and the next-tool word.
#pragma once

#include <cstdint>

#include "nc/NcGeneratorState.h"
#include "nc/NcText.h"

namespace zevo {

// Message numbers of the warning about an unnamed tool (dialects 36 and 51).
inline constexpr int16_t kMsgToolName = 542;
inline constexpr int16_t kMsgToolNameMadeUp = 2610;

// The tool-call words for CurrentToolNumber n (plain decimal):
//   "T" n for most dialects; 2, 78 "T0" instead when dialect 2's tool-change code is 2;
//   6 "TT" (n - 1000) from 1000 on; 9, 106 "GETTOOL " n; 12 "T" n (and G27Pending set);
//   18 "T" n " D" n; 22, 54, 68, 99, 105 "TOOL CALL " n " Z"; 47, 69, 70, 71, 73, 93
//   "TOOL CALL " n " W"; 40 "TT=" n; 42, 74, 75, 87 "T" with two digits below 10;
//   60 "(Werkzeug: T" n ")"; 80 "G0 C" n; 81 "G00 T" n; 98 "G17 T" n; 102, 103 "T" nn nn;
//   none for 23, 29, 30, 31, 35, 38, 44, 82, 104.
//   25: drill heads for n above 1000 ("M38" when the spindle was selected, then CR LF
//   "G98 P300 D" head when the head changes), else "G00 T" n after "M48" CR LF when a
//   head was selected: one call can give two lines.
//   32: the turret word "T" + number part + ".0" or ".1" (TurretOptions).
//   36, 51: "T=" and the tool name in double quotes; an unnamed tool is called
//   "Werkzeug" n, with one warning box per pass.
// Every call sets NumberAfterToolCall and clears PathUsed.
NcText WriteToolCall(TNcGeneratorState& state);
// Dialect 61: "T" and the number of the next tool of the tool list (the first after the
// last); empty for other dialects. Sets NumberAfterToolCall and clears PathUsed.
NcText WriteNextToolWord(TNcGeneratorState& state);

}  // namespace zevo
