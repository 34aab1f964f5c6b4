// The tool changes of the controllers whose change runs machine cycles: reference moves
// and tool-length offsets, homing, dwells and start positions, tool measuring, turrets,
// and the engraving heads whose Z axis counts the other way.
//
// WriteToolChange (ToolChange.h) runs these sequences when the path asks for another
// tool. The notation is that of ToolChange.h and ToolChangeSteps.h; in addition -H is the
// negated SafeZ, N(v) a value in the dialect's number format, (Coolant) a block written
// only with CoolantOn set, dwell WriteDwellFixed, home WriteHomeAxes; "at safe height"
// means LastPosition Z lies within 0.001 of -SafeZ. The tool is taken (CurrentToolNumber
// and CurrentSpeed) right before the first block that uses the tool number unless a row
// says otherwise.
//
// Reference moves, length offsets and coolant:
//   24  ["G0 Z" H " M5"] (Coolant) ["M9"] ["G49" CC " " TC] ["G43 H" T " Z" H]; CP;
//       (Coolant) [K]; [S " M3"] ["G0" XYZ]
//   27  as 24, but [CC] [TC] apart when the tool-change code is 4, [CC " " TC] otherwise
//   26  ["G0 Z" H " G49 M9"] [TC CC] ["G43H" T] [S " M3"]; CP; ["G0" P " " K]; LF0
//   42  ["G00 G91 G30Z0"] (Coolant) ["M09"] ["G30X0Y0"] ["G00 Z" H " M05"] ["M01"]
//       [TC CC] ["G90 G54"] ["G00" XYZ " " S " M03"] ["G43 H" T2 " Z" H] (T2: two
//       digits below 10); CP; (Coolant) [K]
//   43  ["G0 Z" H] (Coolant) ["M9"] [TC CC] ["M3 " S] ["H" T " Z" H] ["E1 G0" XYZ]; CP;
//       (Coolant) [K]
//   90  ["G0 Z" H] ["M05"] ["M09"] ["G91 G28 Z0."] ["G49"] [TC CC] [S " M03"]
//       ["G0 G43 G90 Z" H " H" T] ["G0" PY]; CP
//   61  ["G0 Z" H] ["M9"] ["G00 G28 G91 Z0"] [CC] ["G40 G49 G80 G90"] [S " M3"]; CP;
//       [K]; ["G00 G58 G43" P " H" T " " NT " " K] (NT: the next tool of the tool list,
//       preselected; no tool call); LF0
//   62  ["G0 G53 Z0"] (Coolant) ["M9"] ["G0 X0 Y0"] (LastPosition X, Y := 0) ["M5"] [TC]
//       [CC] [S " M3"] ["G0" P]; LF0; CP; [K]
//   92  ["G0 Z" H] (Coolant) ["M22"] ["M05"] ["G04 Q9"] [TC CC] [S " M03"] ["G04 Q8"]
//       ["G0" P]; CP; (Coolant) [K]
//   83  (Coolant) ["M9"]; ["G0 Z" H] ["M20"]; tool number; [TC] [CC] ["D1"] ["M46 M21"];
//       speed; ["M3 " S] ["G0" P]; CP; (Coolant) [K]
//   84  ["G53 Z100. M5"]; tool number; [TC CC]; speed; [S " M3"]
//       ["G90 G0 X" N(StartX) " Y" N(StartY) " Z" H] ["G0" P] (no CP)
//   87  speed first; ["G00 Z" H D] (D: the D word of the tool put away); (Coolant) ["M9"];
//       tool number; [TC CC] [S]; CP; [K]; ["G00" P]; LF0
//   98  (Coolant) ["M9"]; ["G00 Z" H]; tool number; [TC CC]; speed; ["G00 Z" H " " S];
//       CP; [K]; ["G00" P]; LF0
// Homing, dwell and start-position cycles (L: "N" T " " without block numbers):
//   20  ["G0 Z" H] ["M05"] ["M09"] [L TC CC] [S " M03"]; dwell; with rotary words
//       ["G0 X0 Y0"]; home; ["G0" XY] ["G0" P]; CP; [K]; LF0
//   39  unless at safe height ["G0 Z" H]; ["M05"] ["M09"] [L TC CC] ["M114"] [S " M03"];
//       dwell; ["G0 X" N(StartX) " Y" N(StartY) " C0"] ["G0 Z" H " B0"]; ["G0" P] when P
//       is not empty; CP; [K]; LF0
//   108 unless at safe height ["G0 Z" H]; ["M05"] (Coolant) ["M09"] [TC CC]; with rotary
//       records ["G114 K=P781 B0 L2"]; [S " M3"] ["G0 X" N(StartX) " Y" N(StartY)]
//       ["G0 Z" H " B0"]; ["G0" P] when P is not empty; CP; [K]; LF0
//   109 as 108 without the "G114" block
//   55  ["G0 Z" H] ["M05"] ["M09"] [TC CC] [S " M03"]; with rotary words ["G0 X0 Y0"];
//       home unless RotaryCentring is 1; ["G0" XY] ["G0" P]; CP; [K]; LF0
//   59  ["G0 Z" H] ["G115"] ["M05"] ["M09"] ["M11"] [TC CC] ["G0" S " M3"]; dwell; with
//       rotary words ["G0 X0 Y0"] (LastPosition X, Y := 0); home; ["G0" XY] ["G0" P]; CP;
//       [K] ["M10"]; LF0
//   66  ["G0 Z" H] [TC CC] ["G0" S " M3"]; dwell; with rotary words ["G0 X0 Y0"]
//       (LastPosition X, Y := 0); ["G0" XY] ["G0" P]; CP; [K]; LF0
//   91  ["G0 Z" H] ["G0 X" N(EndX) " Y" N(EndY)] ["G115"] ["M05"] ["M09"] ["M11"] [TC CC]
//       ["G17"] ["G60 X0"] ["G40"] ["G90"] ["G0" S " M3"]; CP; [K]; dwell;
//       ["G0 X" N(StartX) " Y" N(StartY)] ["M10"] ["G0 Z" H]; with rotary words
//       ["G0 X0 Y0"] (LastPosition X, Y := 0); home; ["G0" P]; LF0
//   77  (Coolant) ["M9"]; ["G0 Z" H] [TC CC]; measuring by ToolMeasuring: 1 ["G383"]
//       ["G79"] [W], 2 ["G188"] ["G79"] [W], else none (W by ZeroOffsetChoice: 1 "G59 P3",
//       3 "G54 P1", else ";G59 P3"); [S " M3"]; with the rotary axis ["G0 Y" N(StartY)];
//       ["G0" XY] ["G0" P]; CP
//   12  ["G0 G40 Z" H] while compensation is on (then off), else ["G0 Z" H]; (Coolant)
//       ["M37"]; ["M5 S0"] ["h0"] ["G79 Z0"] [TC CC] ["h" T] ["M3 " S]; CP; [K]; ["G0" P]
//   19  [CC " " TC] of the tool put away; ["G0 Z" H] [CC " " TC] ["M101 " TC];
//       compensation on; ["G56"] [S] ["G0" P]; CP
//   4   ["R Z10."] ["M05"] ["G49 R"] [TC " M06"] ["G48 R"] ["M03" S " R" P]; CP
//   48  ["M10 O6.0"] ["M10 O2.0"] ["G0 Z" H] ["M06 " TC] ["M25 " S] ["M10 O6.1"]
//       ["M10 O2.1"] ["G0" P]; CP
//   2, 78 ["G0 Z" H] [TC] [S]; to the approach target: with the rotary axis
//       ["G0 X" N(X) " Y" N(StartY)] and ["G0" X and Y words, not rounded], otherwise
//       ["G0 X" N(X) " Y" N(Y)]; LastPosition X, Y := the target's; LastFeed := 0.85;
//       ["G1" P F] (F: the feed word of 0.85 m/min); CP
// Engraving heads (Z counts upwards, so -H is the retract height):
//   25  speed first; a tool above 1000 (a drill head, called by the feed block) only
//       ["G0" P] and the tool number is not taken; otherwise ["G00 Z" -H], the tool call
//       [TC] or, with tool-change code 2, ["G00 C" ToolName] (its trailing blanks removed
//       in place, the whole name written); ["G97 " S]; CP; [K]; ["G0" P]
//   81  ["G40"] while compensation is on (then off); then as 25 for every tool number
//   45  ["G00 Z" -H] ["G00 " TC] [S] (no positioning, no CP)
//   80  ["G0 Z" -H] ["M22"] [TC] ["M12"] ["G0" P]; CP
//   82  ["G00 Z" H] [S]; CP; [K]; ["G0" P] (the tool is taken; no tool call). Its Z
//       counts like a mill's (its moves write the depth negated), so its retract goes to
//       +SafeZ: -SafeZ would drive the tool into the work at rapid speed.
// Dialect 45 ends without a move to the position, and 39, 84, 91, 108 and 109 move over
// the start position: afterwards X and Y of LastPosition are unknown (kNoPosition), so
// the next move writes both words and reaches the new contour instead of plunging where
// the old one ended or over the start position.
#pragma once

#include "nc/NcGeneratorState.h"
#include "nc/NcText.h"

namespace zevo {

// The tool change of the dialects above; any other dialect gets the plain change
// (WritePlainToolChange).
void WriteCycleToolChange(const NcText& position, TNcGeneratorState& state);

// True for 39, 84, 91, 108 and 109, whose change moves over the start position before its
// final ["G0" P]: a position text built while such a change waits must hold X and Y, as
// the tool no longer stands where the last position was counted from.
bool ChangeEndsOverStartPosition(int dialect);

}  // namespace zevo
