// Unit conversion of a path file in place.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Rewrites the path file with its coordinates times factor: X and Y of the point records
// (ops 10, 11, 12, 27, 28) and the radius of arcs (op 13); with mode 1 the Z of the
// points as well. Tool headers and other records stay. A factor of 1 leaves the file as
// it is; a factor that is 0 or not a number changes nothing. File errors are reported by
// the checked file routines (CalcErrorCode and the event log).
void ConvertPathFileUnits(const std::string& fileName, uint8_t mode, float factor);

}  // namespace zevo
