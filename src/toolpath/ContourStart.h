// Moving the start of a closed contour to its topmost point, so that depth passes and
// pocket paths begin there.
#pragma once

#include <string>

namespace zevo {

// The file (13-byte records) holds one closed contour whose last point repeats its first.
// The record with the largest Y (on equal Y the larger X; the first record unless a later
// one is strictly better; all ops take part) becomes the start: the file is rewritten as
// that record with op 11, the records after it, then the records from the second up to and
// including it, so the contour stays closed and starts and ends at its topmost point. A
// file already starting there (or holding fewer than two records) is not rewritten.
// The new contents go to the file's backup name (".BAK") and replace the file in one
// rename; a failure leaves the file as it was. File errors set CalcErrorCode.
void RotateContourStart(const std::string& file);

}  // namespace zevo
