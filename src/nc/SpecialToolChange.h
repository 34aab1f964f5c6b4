// The tool changes of the controllers that do not speak plain ISO G-code: the
// plain-language controllers with "L" blocks and "TOOL DEF" lines, the controllers that
// switch a cylinder or face transformation on, the absolute-move language of dialects 9
// and 106, the turret of dialect 32 and the macro program of dialect 40.
//
// WriteToolChange (ToolChange.h) runs these sequences when the path asks for another
// tool. The notation is that of ToolChange.h and ToolChangeSteps.h. The tool is taken
// (CurrentToolNumber and CurrentSpeed) right after the first retract block, before any TC
// or T.
//
// Plain-language controllers (the first block lifts to SafeZ at rapid speed):
//   22      ["L Z" H " R FMAX M"] [TC " " S] ["L R F" CC] ["L" PY " R FMAX M"]; CP; LF0
//   47      ["L Z" H " R FMAX M"] ["TOOL DEF " T " L0 R0"] [TC " " S] ["L R F" CC]
//           ["L" PY " R FMAX M03"]; CP; LF0
//   54      ["L Z" H " R FMAX M"] [TC " " S] ["L" PY " R FMAX M03"]; CP; LF0
//   68      ["L Z" H " FMAX"] [TC " " S] ["M3"] ["L" XY " FMAX"] ["L" PY " FMAX"]; CP; [K];
//           LF0
//   69      ["L Z" H " F MAX"] ["TOOL DEF " T " L0 R0"] [TC " " S] ["L" CC]
//           ["L" PY " F MAX M03"]; CP; [K]; LF0
//   70, 71  ["L Z" H " F5000 M9"] ["TOOL DEF " T " L0 R0"] ["L" CC] [TC " " S]
//           ["L" PY " F5000 M03"]; CP; [K]; LF0
//   73      ["L Z" H " F MAX"] [TC " " S]; ["L" CC] only when CC is not empty;
//           ["L" XY " M13"] ["L" PY " F MAX M03"]; CoolantPending := 0; LF0
//   93      (no retract) ["TOOL DEF " T " L0 R0"] [TC " " S] ["L M06"]; CP; [K]; LF0
//   99      ["L Z" H " FMAX"] [TC " " S] ["M3"] [K]; with the rotary axis by
//           RotaryParallelAxis 1 ["L X0 FMAX"], 2 ["L Y0 FMAX"], else ["L X0 Y0 FMAX"];
//           ["L" XY " FMAX"] ["L" P " FMAX"]; CP; LF0
//   105     ["L Z" H " F MAX"] ["TOOL DEF " T " L0 R0"] [TC " " S] ["L" PY " F MAX M03"];
//           CP; [K]; LF0
// Transformation controllers (Dm: CylinderDiameter with up to 3 decimals, Dr half of it):
//   74      ["G0 X" H] ["DIAMON"] ["TRANS"] ["TRAFOOF"] ["SETMS()"] ["G54"]
//           ["G0 G95 X300 D0"] ["G0 Z150 D0"] ["G19 " TC " D1 M7"] ["SPOS[1]=0"]
//           ["TRACYL(" Dm ")"] ["G54"] ["TRANS X" Dr] ["DIAMOF"]
//           ["G0 G40 G90 G94 Z0 Y0 " S " M2=3"]; CP; [K]; ["G0" P]
//   75      ["G0 Z" H] ["TRAFOOF"] ["TRANS"] ["DIAMON"] ["SETMS()"] ["G54"]
//           ["G0 G95 X300 D0"] ["G0 Z150 D0"] ["G17 " TC " D1 M7"] ["SPOS[1]=0"] ["DIAMOF"]
//           ["TRANSMIT"] ["G54"] ["G0 G40 G90 G94 Z5 " S " M2=3"]; CP; [K]; ["G0" P]
//   102     from the second change of the pass on, the release
//           ["G01 X" N(SafeZ + CylinderDiameter) " F12000"] ["M61"] ["M9"] ["G107 C0"]
//           ["G01 X250 T00 F12000"] ["G01 Z150"] ["M25"]; then [TC] ["G98"]
//           [S " M23 " K] ["M60"] ["G107 C" N(CylinderDiameter / 2)] ["G01" P " F12000"]
//   103     from the second change on, the release ["G01 Z" H " F12000"] ["G113"] ["M61"]
//           ["M9"] ["G01 X250 T00 F12000"] ["G01 Z150"] ["M25"]; then [TC] ["G98"]
//           [S " M23 " K] ["M60"] ["G112"] ["G01" P " F12000"]
//           (the first change is told by FirstChangeNoRelease, cleared by it; no CP)
// Absolute moves 9, 106: (106) coolant off; ["FASTABS Z" H] unless LastPosition Z lies
// within 0.01 of -SafeZ (then LastPosition Z := -SafeZ); [TC] [S]; ["FASTABS" XY], the
// whole ApproachTarget becomes LastPosition; ["FASTABS Z" N(-target Z)]; (106) coolant on;
// CP; LF0.
// Turret 32 (by Dialect32Rotary, no block moves to P): ["G0 X" H] or ["G0 Z" H];
// ["M212"]; ["G50 W0. H0. U0."] ["G0 C0."] or ["G13.1"]; ["G28 U0."] ["G28 W0."]
// [TC " " S " M203"]; ["G50 W0. H0. U-" N(|CylinderDiameter|)] ["G0 C0."] ["G0 X" H] or
// ["G0 Z" H] ["G50 H0."] ["G0 C0."] ["G12.1"] ["M211"]; CP.
// Macro program 40: ["G0 Z" H], ["M9"] with CoolantOn; ["Xcall $kontroll"] ["EndIf"];
// the use condition (WriteToolUseCondition); [TC CC] [S " M3"], the tool variables
// (WriteToolVariables); ["IF (( $Dia_Diff_d1 != 0 ) or ($rad_Diff_l1 != 0 ))"]
// ["  Xcall $laenge"] ["ENDIF"] ["SH"]; ["G0" XY] ["G0" P]; CP.
// Dialects 93 and 32 end without a move to the position, and 74 ends its change at Z0 Y0
// of the transformation: afterwards X and Y of LastPosition are unknown (kNoPosition), so
// the next move writes both words and reaches the new contour.
#pragma once

#include "nc/NcGeneratorState.h"
#include "nc/NcText.h"

namespace zevo {

// The tool change of the dialects above; any other dialect gets the plain change
// (WritePlainToolChange).
void WriteSpecialToolChange(const NcText& position, TNcGeneratorState& state);

}  // namespace zevo
