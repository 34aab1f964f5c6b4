// The number forms shared by the plain-text drawing formats (the ASCII vector listing and
// the macro files of the CAD program): a value written with three decimals and its
// trailing zeros dropped. They read their values with ReadNumberRun (formats/TextNumbers.h).
#pragma once

#include <string>

namespace zevo {

// Three decimals, trailing zeros dropped one by one from the third decimal on and the
// point with the last one: 12.5 gives "12.5", 12.0 "12", 12.05 "12.05", -0.25 "-0.25"
// (FormatNumber of width 0). A wide value keeps all its digits; a value that rounds to
// zero has no minus sign. Not-a-number and infinities are written as 0.
std::string FormatListingNumber(float value);

}  // namespace zevo
