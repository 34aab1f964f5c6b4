// The preamble of an NC program: the header of comment lines, the start position, the
// dialect's program-start sequence and the two settings the main loop expects.
//
// WriteNcPreamble runs once per pass, after the survey of the path file (extents, first
// move, tool list) and before the main loop, in this order:
//   1. the header of the dialect (the table in NcPreamble.cpp, one row per dialect): lead
//      lines (program number, tape start, subprogram head), the title, version and export
//      comment lines framed by the dialect's opener and closer, the cylinder diameter of a
//      wrapped rotary axis, one comment line per tool, and trailing lines;
//   2. LastPosition := (StartX, StartY, -SafeZ); with the rotary axis active the axis it
//      replaces gets kNoPosition, so that the first move writes it;
//   3. the program-start sequence of the dialect (ProgramStartSequenceOf);
//   4. NextToolNumber := CurrentToolNumber (the first tool header of the path names the
//      tool already called and causes no change), ApproachSafeZ := SafeZ.
//
// Texts go into the NC file as bytes of the Windows code page: the literal texts of this
// module are written so ("f\xFCr"), the program title and the controller names are
// converted from the DOS code page; tool names and extra lines go out as typed. The
// date and time of the header come from NcDateTimeTestSeam, so tests compare headers
// byte for byte.
//
// Notation of the program-start sequences (IsoProgramStart.cpp and the other families):
// B a block through EmitNcBlock, R a raw line through AppendToNcBuffer ended by CR LF;
// "first tool": CurrentToolNumber := FirstToolNumber, CurrentSpeed := FirstToolSpeed;
// "Start XY": the start-position rule of ChooseStartXY.
//
// Failures: none of its own. A failed write of the output buffer sets WriteError (block
// output); the preamble goes on and the driver stops after the main loop.
#pragma once

#include <string>

#include "core/Hook.h"
#include "nc/NcGeneratorState.h"
#include "nc/NcText.h"

namespace zevo {

// The caption of the cylinder-diameter comment line.
inline constexpr int16_t kMsgCylinderDiameter = 222;
// The purpose half of the title comment ("CAD/CAM for milling/engraving machines"), in the
// language of the messages.
inline constexpr int16_t kMsgNcTitlePurpose = 5671;

// The date and time of the header: "dd.mm.yy  hh:mm:ss h " (FormatDateToday, then
// FormatTimeNow). Dialect 48's date line is its first ten characters.
std::string NcHeaderDateTime();
extern TestSeam<std::string()> NcDateTimeTestSeam;

// A program-start sequence of a dialect (each family of controllers in its own file).
using ProgramStartSequence = void (*)(TNcGeneratorState& state);
// The program-start sequence of a dialect (every dialect has one); nullptr for a number
// outside 0..112.
ProgramStartSequence ProgramStartSequenceOf(int dialect);

// Writes the preamble of the state's Dialect (steps above).
void WriteNcPreamble(TNcGeneratorState& state);

// ---- Header elements ----------------------------------------------------------------------

// '"', the controller name of Dialect from the copy of section 14 without trailing
// blanks (in the Windows code page, as the rest of the header), '"' and two blanks.
NcText FormatDialectLabel(const TNcGeneratorState& state);
// The product title in the Windows code page ("ZEVO - CAD/CAM f\xFCr ...").
NcText NcProgramTitle();
// "Ver.: 7.038.3 170812".
NcText NcVersionText();
// "Export " + FormatDialectLabel + NcDateTimeTestSeam().
NcText NcExportText(const TNcGeneratorState& state);
// Only when RotaryActive is set or Dialect is 74: the raw line opener + message 222 (at
// most 29 characters, trailing blanks removed) + CylinderDiameter in 8 characters with 3
// decimals + closer.
void WriteCylinderComment(const char* opener, const char* closer, TNcGeneratorState& state);
// The text of message 222 and the diameter, as the cylinder line carries it.
NcText CylinderDiameterText(const TNcGeneratorState& state);
// One comment line per tool of the tool list, in list order: "T" number " FrS=" ...
// (FrK only when above 0) "  " name; in capitals for 102 and 103; framed by opener and
// closer, as blocks or raw lines. Dialect 37 with byte 24 of its record set adds after
// each tool the declarations of its feeds and speed (.VorschubXY, .VorschubZ_,
// .SpdDrehz__ with the tool's position from 1).
void WriteToolTableComments(const char* opener, const char* closer, bool asBlocks, TNcGeneratorState& state);
// Dialect 51: "%_N_" base name "_" extension (without its dot), and
// ";$PATH=/_N_WKS_DIR/_N_" workpiece "_WPD", where the workpiece is the base name of the
// NC file: never the folder of this machine, which the control cannot know.
void WriteSiemensProgramHeader(TNcGeneratorState& state);
// The text in capitals (UpperCaseGerman: ä, ö, ü of the Windows code page too) as one
// block.
void EmitUpperCaseBlock(std::string_view text, TNcGeneratorState& state);

// ---- Building blocks of the program-start sequences -------------------------------------------

// First tool: CurrentToolNumber := FirstToolNumber, CurrentSpeed := FirstToolSpeed.
void TakeFirstTool(TNcGeneratorState& state);
// First tool, then B {ToolCall} + middle + {SpindleSpeed} + tail; CoolantPending := 1.
void EmitFirstToolCall(std::string_view middle, std::string_view tail, TNcGeneratorState& state);
// The start-position rule: StartX and StartY when both are above -9999 (LastPosition is
// left alone); otherwise X and Y of FirstMove, which also become LastPosition X and Y,
// rounded to the dialect's resolution (only when updateLast).
void ChooseStartXY(TNcGeneratorState& state, float& x, float& y, bool updateLast = true);
// B "G0 X" x " Y" y at the chosen start position. With zAfter the program also goes to the
// safe height, and does so first: B "G0 Z" SafeZ, then the XY block, so that the first
// rapid across the work never runs at the height the machine happened to stand at.
void EmitStartPosition(bool zAfter, TNcGeneratorState& state);
void EmitStartPositionXY(TNcGeneratorState& state);
// {T#}: CurrentToolNumber in decimal, without blanks or leading zeros.
NcText CurrentToolNumberText(const TNcGeneratorState& state);

}  // namespace zevo
