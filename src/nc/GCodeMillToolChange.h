// The tool changes of the G-code mills: dialects whose change is a retract, the tool
// call, the spindle start and the move to the position in ISO G-code, with small
// additions of single machines (coolant off before the change, length offsets, a second
// XY move, a spindle restart).
//
// WriteToolChange (ToolChange.h) runs these sequences when the path asks for another
// tool. Each block goes to EmitNcBlock; a block whose text comes out empty is not written
// (so an empty tool-change code leaves out a [CC] block of its own). The elements are
// those of ToolChange.h: P the position text, PY P with the start Y in front while the
// rotary axis is active, H SafeZ, TC the tool call, CC the tool-change code, S the
// spindle speed, K the coolant word (clears CoolantPending), T the tool number, XY the
// rounded X and Y of ApproachTarget (remembered in LastPosition); CP sets CoolantPending,
// LF0 clears LastFeed, (Coolant) marks a block written only with CoolantOn set. The tool is
// taken (CurrentToolNumber and CurrentSpeed) right before the first TC, or at the same
// place in a sequence without TC.
//
//   0, 15, 94, 95, 96   ["G0 Z" H] [TC CC] [S " M3"] ["G0" P]; CP
//   37                  ["M5"] then as 0
//   3, 13               ["G0 Z" H] [TC " " S] ["G0" P]; CP
//   46                  ["G0 Z" H] [TC " " S " M3"] ["G0" P]; CP
//   8                   ["G0 Z" H] [TC S " M3"] ["G0" P]; CP
//   10                  ["G0 Z" H] [CC] [TC S " M3"] ["G0" P]; CP; no [CC] at the first
//                       change of the pass (FirstChangeNoCode, then cleared)
//   6                   ["G0 Z" H] [TC S CC] ["G0" P " M3"]; CP
//   41, 110             ["G0 Z" H] [TC " " S CC] ["G0" P " M3"]; CP
//   58, 100             as 41; [K]            107  as 41 without the retract; [K]
//   11                  ["G0 Y" H] [TC " " S CC] ["G0" P]; CP (retracts along Y)
//   28, 89              ["G0 Z" H] [TC " " S CC] ["G0 G90" PY]; CP
//   53, 97              ["G0 Z" H] [TC " " S CC] ["G0" XY] ["G0" P]; CP
//   60                  ["G0 Z" H] [S CC] ["G0 G90" PY]; CP; [K] (no tool call)
//   1                   ["G00 Z" H] [TC " G17" S CC] ["G00 G40 G90" PY]; CP; LF0
//   14                  ["G0 Z" H] [TC " L31"] ["M3 " S] ["G0" P]; CP
//   16, 17              ["G0 Z" H] [TC] [S] ["G0" P]; CP; [K]
//   18                  ["G0 Z" H] [TC] [CC] ["G43"] ["G0" P] [S " M3"]; CP
//   49                  ["G0 Z" H] [TC] [CC] [S " M3"] ["G0" P]; CP
//   50                  as 49 with ["G0" XY] before ["G0" P]
//   5                   ["G40"] while compensation is on (then off); ["G0 Z" H] [TC CC]
//                       [S " M3"], the dwell (WriteDwell); ["G0" P]; CP
//   7                   ["G0 Z" H] [TC CC], the cycle call; [S " M3"]; with the rotary
//                       axis ["G0 Y" N(StartY)]; ["G0" XY] ["G0" P]; CP
//   79                  ["G0 Z" H] ["G67 P3"] [TC " " S] ["G68 P3"] ["G0" P]; CP
//   76                  (Coolant) ["M9"]; ["G0 Z" H] [TC CC] [S] ["G0" P]; CP; (Coolant) [K]
//   56                  ["G0 Z" H] ["M9"] [TC CC] [S " M3"] ["G0" P]; CP; [K]; LF0
//   57                  as 56 with the coolant-off words of WriteCoolantCode for "M9"
//   86                  ["G0 Z" H] (Coolant) ["M9"] [TC CC] [S " M3"]; CP; [K]; ["G0" P]; LF0
//   63                  ["G0 Z" H] (Coolant) ["M9"] [TC CC] [S " M3"] ["G0" XY] ["G0" P];
//                       LF0; CP; [K] ["M62"]
//   64                  ["G0 Z" H] (Coolant) ["M9"] [TC " D1"] ["L06"] [S " M3"] ["G0" XY]
//                       ["G0" P]; LF0; CP; [K]
//   67                  ["G0 Z" H] ["M5"] [TC CC] [S " M3"] ["G0" XY] ["G0" P]; LF0; CP; [K]
//   65                  ["G0 Z" H] (Coolant) ["M9"] [TC CC] [S " M3"] ["G0 X0 Y0"]
//                       ["G43 Z3 H" T]; CP; [K]; ["G0" XY] ["G0" P]; LF0
//   85                  ["G0 Z" H] (Coolant) ["M9"] [TC CC] [S " M3"] ["G0" XY]
//                       ["G43 Z3 H" T]; CP; [K]; ["G0" P]; LF0
//   88                  ["G0 Z" H] ["M9"] [TC CC] [S " M3"] ["M13"]; with rotary words
//                       ["G0 X0 Y0"]; ["G0" XY] ["G0" P]; CP; [K]; LF0
//   72                  ["M9"] ["G00 Z" H] ["S0"] [TC] [CC]; CP; [K]; [S " M3"] ["G00" P]
//   111                 [TC CC] [S " M3"]; CP; [K]; ["G0" P]; LF0
//   112                 ["G0 Z" H]; the tool number taken; when the spindle stood (speed 0)
//                       and the new tool has a speed: ["M23"] [TC CC] [S " M3"]; otherwise
//                       [TC CC] and [S] for a new speed of 0, else [S " M3"]; ["G0" P]; CP
// Changes that end without a positioning block (the caller's next blocks bring the tool to
// the contour):
//   21                  ["G0 Z" H] [TC CC]; CP; [K]; [S " M3"]
//   33, 34              ["G00 Z" H] [TC CC]; CP; [K]; [S]
//   35                  [TC CC]; CP; [K]; [S]; ["G0" P]: it has no retract of its own, so
//                       the move it was handed (the lift before an approach) is written
//   51                  ["G00 Z" H] ["S0"] [TC CC]; CP; [K]; [S]
//   52                  ["G00 Z" H] [TC CC]; CP; [K]; [S " M3"]
//   104                 ["G0 Z" H] [S " M13"]; CP (no tool call)
// Afterwards the X and Y of LastPosition are unknown again (kNoPosition): the position
// handed in was not written, so the next move writes both words and reaches the new
// contour instead of plunging where the old one ended.
#pragma once

#include "nc/NcGeneratorState.h"
#include "nc/NcText.h"

namespace zevo {

// The tool change of the dialects above; any other dialect gets the plain change
// (WritePlainToolChange).
void WriteGCodeMillToolChange(const NcText& position, TNcGeneratorState& state);

}  // namespace zevo
