// The values of a property's data line (reliefmodel/PropertyStore.h): their text form and
// the routines that take them one by one from the front of the value text.
//
// Values are separated by one blank:
// - real: fixed point with "." and at most 3 decimals, a leading "-" for negatives, no
//   exponent, trailing zeros of the decimals dropped ("2.5", "3", "-0.125", "0");
// - byte and 16-bit integer: whole numbers in the same form, read as reals and rounded
//   (halves to the even neighbour);
// - text: in double quotes; read quoted, or unquoted up to the next blank.
// Nothing here depends on the locale.
//
// Each Take routine removes what it consumed from the front of the line and cuts the
// rest to maxLength characters.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// "0" to "9", "+", ",", "-" and ".".
bool IsNumberChar(char c);

// The value rounded to the nearest integer, halves to the even neighbour; values beyond
// the 32-bit range (and NaN) give the nearer end of it (NaN: 0).
int32_t RoundHalfEven(double value);

// The first run of number characters of the line, parsed as a decimal number (sign,
// digits, "." as the point; the whole run must be the number) and rounded to single
// precision; the line becomes everything behind the run. A run that does not parse
// ("1,5", "1-2", "1.2.3") gives the default, the line still moving behind it. No run at
// all gives the default and leaves the line unchanged.
float TakeRealValue(std::string& line, size_t maxLength, float defaultValue);
float TakeReal(std::string& line, size_t maxLength = 255);
// TakeRealValue rounded; the default unless 0 <= v <= 255.
uint8_t TakeByteValueOr(std::string& line, size_t maxLength, uint8_t defaultValue);
// TakeReal rounded; 0 unless 0 <= v <= 255.
uint8_t TakeByte(std::string& line, size_t maxLength = 255);
// TakeReal rounded; 0 when |v| >= 32767.
int16_t TakeSmallInt(std::string& line, size_t maxLength = 255);
// After leading blanks: a quoted text up to the next double quote (or the end), else the
// text up to the next blank (or the end). A text of at least one character is returned
// and the line moves behind its closing quote or blank; an empty text ("" or an empty
// line) leaves the line unchanged.
std::string TakeTextValue(std::string& line, size_t maxLength = 255);

// A double quote before and after the text.
std::string QuoteText(const std::string& text);
// The real form above: rounded to 3 decimals, trailing zeros and a bare point dropped.
// A value that is not finite is written as 0; "-0" becomes "0".
std::string FormatPropertyReal(double value);
// A whole number in decimal.
std::string FormatPropertyInteger(int32_t value);

}  // namespace zevo
