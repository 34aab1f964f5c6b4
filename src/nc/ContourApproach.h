// Contour approach, plunge and retract of NC output.
//
// Between two contours the tool stands at a clearance height. The first cutting move of a
// contour calls WriteApproachAtDepth, which writes as the dialect requires the lift to
// the clearance (LiftBeforeApproach), the rapid positioning over the contour start
// (through WriteToolChange, which also writes a tool change that is due), the radius-
// compensation words of the dialects that have them, the lowering of the head of dialects
// 25 and 81 and the plunge to the cutting depth with the plunge feed. After 3D points the
// same routine writes the plunge of a following 2D cut. WriteRetractBlock turns the
// rotary axis for the centring records of dialect 55.
//
// Approach by dialect (POS the positioning words of ApproachTarget, ROT the rotary words
// of RotaryAtStart, "rapid" WriteToolChange):
//   5   lift; rapid " G41"/" G42" POS by CompensationSide 2/3 (compensation on), else POS
//   12  lift; rapid " G41" POS with Dialect12Compensation (compensation on), else POS
//   39, 108  lift; rapid POS ROT
//   81  lift; rapid POS; then the block " G41"/" G42" by CompensationSide 2/3
//   100 lift; LastPosition Y := 0; rapid POS with Y 0; then the feed block of POS with
//       the plunge feed
//   102 same tool: lift, rapid POS; another tool: rapid POS at the present height (the
//       change happens there), then the lift
//   all others lift; rapid POS
// Lift (only when LastPosition Z is not already -ApproachSafeZ; always ApproachTarget Z
// := -ApproachSafeZ), with c = ApproachSafeZ: 11 rapid " Y" c; 25, 81 rapid " Z" -c, then
// "M22" while the head is down; 31, 45, 80 rapid " Z" -c; 32 rapid " X" c on the rotary
// axis, else " Z" c; 38, 93 nothing; 39, 108 rapid " Z" c ROT; 44 rapid "Z " c; 74 rapid
// " X" c; 87 rapid " Z" c and the D word of NextToolNumber; 102 rapid " X" c + the cylinder
// diameter; 107, 111 the block "S0"; all others rapid " Z" c.
#pragma once

#include "core/VectorRecords.h"
#include "nc/NcGeneratorState.h"

namespace zevo {

// Approach and plunge to the depth; nothing while neither ApproachPending nor
// After3DPoints is set. After 3D points the plunge starts where they ended. The plunge
// (only when the depth lies below ApproachTarget Z, or after 3D points) adds its path,
// uses the plunge feed for a depth below ZOffset and the XY feed otherwise, and is
// followed by CheckToolLife; dialects 25 (tools up to 1000) and 81 lower the head first
// ("M12"). Ends with ApproachPending := 0, After3DPoints := 0, ApproachDepth := ZOffset.
void WriteApproachAtDepth(float depth, TNcGeneratorState& state);

// The lift to ApproachSafeZ (table above).
void LiftBeforeApproach(TNcGeneratorState& state);

// The rotary positioning of an op-132 record (X the angle in degrees, Y the centre Y of
// the coming contour). Without the rotary axis active, W = " A", " B" or " C" (rotary
// letter 1, 2, 3) and the angle: 1, 42 "G00" W; 4 "R" W; 5, 81 "G40" while compensation
// is on (then off), "G0" W; 9 "FASTABS" W; 12 the pending coolant block, then "G0 G40" W
// while compensation is on (then off), else "G0" W; 22, 47, 54 "L" W " R FMAX M"; 69, 93,
// 105 "L" W " F MAX"; 70, 71 "L" W " F5000"; 106 coolant off, "FASTABS" W; all others "G0"
// W. Another rotary letter has no word: nothing is written. Dialect 55 with
// RotaryCentring 1 then takes the record's Y as CentringYOffset.
void WriteRetractBlock(const TVectorRecord& record, TNcGeneratorState& state);

}  // namespace zevo
