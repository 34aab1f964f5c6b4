// The number forms shared by the plain-text drawing formats (the ASCII vector listing and
// the macro files of the CAD program): a value written with three decimals and its
// trailing zeros dropped, and a value read as the next run of number characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zevo {

// Three decimals, trailing zeros dropped one by one from the third decimal on and the
// point with the last one: 12.5 gives "12.5", 12.0 "12", 12.05 "12.05", -0.25 "-0.25"
// (FormatNumber of width 0). A wide value keeps all its digits; a value that rounds to
// zero has no minus sign. Not-a-number and infinities are written as 0.
std::string FormatListingNumber(float value);

// Skips characters that are not digits, "+", "-" or "." from pos on and reads the run
// of such characters after them (at most maxRun characters) as a decimal number. pos is
// left behind the run. False when no run is found or it is not a decimal number.
bool ReadListingNumber(std::string_view text, size_t& pos, double& value, size_t maxRun = 255);

// The same for a whole number (no point and no exponent).
bool ReadListingInteger(std::string_view text, size_t& pos, long long& value, size_t maxRun = 255);

}  // namespace zevo
