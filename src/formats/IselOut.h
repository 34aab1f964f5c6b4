// isel ".OUT" files: text lines of a record code and two integers in hundredths of a
// millimetre, each ended by CR LF, for the isel controllers. Heights are not written.
//
//   "3072,0,0"      first line
//   "5,n,0"         pen (tool) n selected
//   "3,X,Y"         move to (X, Y): a contour start
//   "4,X,Y"         line to (X, Y)
//   "2,0,0"         last line
//
// A coordinate is the value in hundredths rounded (halves to even) and held to
// -200000 ... 200000. The first move or line selects pen 1 when no pen change came before;
// a pen change (op 128) selects round(X) + 1, a tool speed record (op 157) round(Z); a
// pen already selected writes no line. Arcs and curves are not written.
//
// Errors: a short write ends the export after the current block (CalcErrorCode holds the
// file layer's code for the dispatcher); a confirmed Escape shows message 8 and writes no
// last line. In both cases the target stays as it was.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// round(value / 0.01) held to +-200000; 0 for a value that is not a number.
int32_t IselCoordinate(float value);

// Writes the vector file as an isel program (through a temporary that replaces target).
// False after a short write or a confirmed Escape.
bool WriteIselOut(const std::string& source, const std::string& target);

// 3108: asks for the target and writes the vector file.
void ExportIselOut(const std::string& sourceFile);

}  // namespace zevo
