// The tool change and rapid positioning of NC output.
//
// Every rapid positioning the generator writes between two cuts goes through
// WriteToolChange: the main loop, the contour approach and the program end build the
// positioning words with WritePositioningBlock and hand them over. When the path asks for
// another tool (NextToolNumber differs from CurrentToolNumber) the routine writes the tool
// change of the dialect, which in most dialects ends with the move to the position;
// otherwise it writes only the dialect's positioning block.
//
// The tool-change sequences are found by dialect in one table (ToolChangeSequenceOf in
// ToolChangeTable.cpp). Each family of sequences is one routine taking the position text
// and the state: the G-code mills (GCodeMillToolChange.h), the controllers with machine
// cycles (CycleToolChange.h), the conversational and special dialects
// (SpecialToolChange.h); the short changes that write no tool call (29, 30, 31, 38, 44,
// 101) live beside the table. Each family routine switches on the dialect itself.
//
// Notation of the sequences: each block goes to EmitNcBlock (a block whose text comes out
// empty is not written). The elements that sequences share are the routines below: P the
// position text, PY (PositionWithStartY), H (SafeZText), TC (WriteToolCall), CC
// (FormatToolChangeCode), S (WriteSpindleSpeed), K (WriteCoolantBlock), T (ToolNumberText),
// N(v) (FormatNcNumber), XY and XYZ (ApproachXYWords, ApproachXYZWords). Taking the tool
// (TakeTool) comes before the first TC unless a sequence says otherwise; CP sets
// CoolantPending, LF0 clears LastFeed.
#pragma once

#include "nc/NcGeneratorState.h"
#include "nc/NcText.h"

namespace zevo {

// A tool-change sequence of a dialect: writes the change and the move to the position.
using ToolChangeSequence = void (*)(const NcText& position, TNcGeneratorState& state);

// Sets NumberAfterToolChange. Then, when NextToolNumber differs from CurrentToolNumber,
// the dialect's sequence from ToolChangeSequenceOf, and PathUsed := 0 when the sequence
// took the tool (also in the dialects whose change writes no tool call); otherwise, when
// the position text is not empty, WritePositioningWhenToolStays. Nothing is checked: failed writes are left in
// WriteError by the block output.
void WriteToolChange(const NcText& position, TNcGeneratorState& state);

// The tool-change sequence of a dialect (ToolChangeTable.cpp); the plain change for a
// number outside 0..112.
ToolChangeSequence ToolChangeSequenceOf(int dialect);

// The positioning block(s) of the dialect when the tool stays (position not empty):
//   1, 25, 30, 33, 36, 42, 45, 51, 52, 72, 87, 98 ["G00" P]   4 ["R" P]
//   5, 81 ["G40"] while compensation is on (then off), ["G0" P] (81: ["G00" P])
//   9 ["FASTABS" P]   106 coolant off, ["FASTABS" P]
//   12 [K] while coolant is pending; ["G0 G40" P] while compensation is on (then off),
//      else ["G0" P]
//   20, 39, 56, 108, 109 LF0, ["G0" P]   22, 47, 54 ["L" P " R FMAX M"]
//   31 ["HCI"] after a spindle start ("SCI"), ["MOV" P]
//   40 ["G0 Z" H] ["G0" XY] ["G0" P]   44 ["PTP {" P "}"]
//   55 with Dialect55Option 1 ["G0 Z" H] ["G0" XY]; LF0, ["G0" P]
//   68, 99 ["L" P " FMAX"]   69, 73, 93, 105 ["L" P " F MAX"]   70, 71 ["L" P " F5000"]
//   101 ["M15"] after "M14", ["G0" P]   102, 103 ["G01" P " F12000"]   others ["G0" P]
void WritePositioningWhenToolStays(const NcText& position, TNcGeneratorState& state);
// The plain change: takes the tool and writes the positioning block of the dialect. The
// change of dialects 23 and 36, and of a number outside the table.
void WritePlainToolChange(const NcText& position, TNcGeneratorState& state);

// ---- Elements of the sequences -----------------------------------------------------------

// CurrentToolNumber := NextToolNumber and CurrentSpeed := NextSpeed.
void TakeTool(TNcGeneratorState& state);
// H: SafeZ of the copy in the dialect's notation.
NcText SafeZText(const TNcGeneratorState& state);
// -H: the negated SafeZ.
NcText NegatedSafeZText(const TNcGeneratorState& state);
// PY: the position with " Y" and StartY in front while the rotary axis is active.
NcText PositionWithStartY(const NcText& position, const TNcGeneratorState& state);
// T: the low 16 bits of CurrentToolNumber in decimal.
NcText ToolNumberText(const TNcGeneratorState& state);
// XY: FormatXYWords of ApproachTarget; ApproachTarget X and Y are rounded in place to the
// dialect's resolution, as LastPosition X and Y take them.
NcText ApproachXYWords(TNcGeneratorState& state);
// The rapid blocks to ApproachTarget: WriteRapidXYBlock ("G0" XY) and WriteRapidXYFmaxBlock
// ("L" XY " FMAX"); ApproachTarget X and Y are rounded in place as by ApproachXYWords.
void WriteApproachRapidBlock(TNcGeneratorState& state);
void WriteApproachRapidFmaxBlock(TNcGeneratorState& state);
// XYZ: XY, then " Z" and the negated Z of ApproachTarget (rounded in place as well); then
// the whole ApproachTarget becomes LastPosition.
NcText ApproachXYZWords(TNcGeneratorState& state);

}  // namespace zevo
