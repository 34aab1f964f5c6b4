// Conversion between the 9-byte 2D records of the hatch engine's ".H2R" files and the
// 13-byte vector records: op, X and Y are copied unchanged; Z becomes 0 in the vector
// record and is dropped in the 2D one. With append the destination is written at its end
// (a missing destination is then not created), otherwise it is created or emptied.
//
// Failures go through the quiet file routines: ReliefStatus 1001 (open), 1008 (create),
// 1011 (read or write), 1004 (close); the answer is then false and ReliefStatus keeps the
// code. On success ReliefStatus is left as it was.
#pragma once

#include <string>

namespace zevo {

bool ConvertH2RToVector(const std::string& source, const std::string& destination, bool append);
bool ConvertVectorToH2R(const std::string& source, const std::string& destination, bool append);

}  // namespace zevo
