// Validation of vector files: damaged numbers in the records of a file repaired in place,
// and the pass over all layer files that start-up runs.
//
// A value is bad when the seven high bits of its exponent are all set (not a number,
// infinite, or a magnitude of 2^127 or more). Repairs by kind of value:
//   coordinate    bad or |v| > 100000 becomes 0
//   coordinate-1  bad or |v| > 100000 becomes 1
//   angle         bad or |v| > 2 pi: the whole turns are removed (a value that is not a
//                 finite number becomes 0); a sweep of one whole turn stays
//   degrees       bad or |v| > 360: the whole turns are removed (not finite: 0)
//   count         bad or |v| > 999999 becomes 0
//   range a..b    outside a..b (or not a number) becomes 0
//
//   ops                                          X             Y           Z
//   1, 7                                         coordinate    coordinate  0 when negative or bad
//   5, 10, 11, 12, 14-18, 25, 26, 27, 129,
//   150, 154, 155, 156, 158                      coordinate    coordinate  coordinate
//   6                                            coordinate-1  coordinate  coordinate
//   13                                           coordinate    angle       angle
//   128                                          range -1..50  -           -
//   132                                          degrees       coordinate  coordinate
//   133                                          range 0..3    range 0..100 coordinate
//   151                                          coordinate    coordinate  -
//   157                                          range 0..100000 count     range 0..9999
// Other ops are not checked.
#pragma once

#include <cstdint>
#include <string>

#include "core/VectorRecords.h"

namespace zevo {

// Repairs the values of one record by the table above; gives the number of values
// repaired.
int RepairVectorRecord(TVectorRecord& record);

// Repairs a file of 13-byte records in place, in blocks of 5000: a block with repairs is
// written back over itself. Escape is polled after each block (PassEscapeHook); on
// Escape fixes is -1 and the blocks already written stay repaired. A missing file has 0
// fixes. A file that cannot be opened, or a read or write that fails, ends the pass with
// the error number of the checked file operations (1001, 1011) and the fixes written
// until then.
void ValidateVectorFile(const std::string& name, int32_t& fixes);

// ValidateVectorFile over the layer files 0 ... MaxLayer; gives the sum of their fixes.
// A file cancelled with Escape ends the pass without adding to the sum. Start-up shows
// message 1234, the sum and message 278 when the sum is above 0.
int ValidateLayerFiles();

}  // namespace zevo
