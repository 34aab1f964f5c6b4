// The number reading shared by the readers of the text exchange formats (NCI, APT, point
// lists, drill files): characters that cannot belong to a number are skipped, the number is
// the run of number characters that follows, and a run that is no valid number reads as 0
// and fails. Parsing never depends on the locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zevo {

// Characters of a run: digits, '+', '-', '.', and 'E' when exponent is set.
bool IsNumberRunChar(char c, bool exponent);

// Finds the next run in text from pos, parses it and leaves pos directly after the run (at
// the end of the text when there is none). True when a run was found and is a valid
// decimal number (an optional sign, digits with at most one point, and with exponent an
// 'E' with optional sign and digits); otherwise value is 0. A run ends after maxRun
// characters; the rest is the next run.
bool ReadNumberRun(std::string_view text, size_t& pos, double& value, bool exponent,
                   size_t maxRun = std::string_view::npos);

// The run from pos as a whole number (an optional sign and digits only); pos as above.
// found tells whether there was a run at all.
bool ReadIntegerRun(std::string_view text, size_t& pos, long long& value, bool& found,
                    size_t maxRun = std::string_view::npos);

// Parses the whole text as a decimal number (the form ReadNumberRun accepts).
bool ParseDecimal(std::string_view text, double& value, bool exponent);

}  // namespace zevo
