// Numbers in the notation of an NC dialect.
//
// The NC generator never writes a coordinate or a value itself: it asks for the text of
// a number here. Dialects differ in the number of decimals, in whether trailing zeros and
// the decimal point stay, in micrometre and inch notation and in signs. Values arrive as
// 32-bit floats and every product or quotient is computed in 32-bit floats, as the
// records hold them (0.0125 mm in micrometres is 12 in float, 13 in double); roundings go
// to the nearest value with exact halves to the even neighbour. Texts are built without
// the locale and without allocating.
//
// Notation of FormatNcNumber by dialect. Str(w:d) is the value with d decimals right-
// aligned in w characters (wider when the number needs more room); "a zero in position p
// is cut" means: when character p (from 1) of that field is "0", the field is cut to
// p - 1 characters; in each chain a step runs only when the step before it cut. Leading
// blanks go at the end of every rule. A value below zero that rounds to zero keeps its
// minus (-0.0001 gives "-0" in dialect 0); a zero, also a negative zero, has none.
//   9, 106       value x 1000 rounded to an integer (micrometres)
//   87           Str(9:0) of value x 1000, "+" in front of a value of 0 or more
//   23           Str(9:3), cut at 9, then 8
//   25, 45, 81   Str(11:4), cut at 11, 10, 9, then 8 (the point stays)
//   26           Str(11:4), cut at 11, 10, then 9
//   31           Str(9:2), nothing cut
//   48           Str(9:3), cut at 9, then 8, then a zero in 7 cuts to 5 characters; then
//                the field keeps its first 8 characters
//   80           value / 25.4 (inches), Str(11:4), cut at 11, 10, 9, then a zero in 8 cuts
//                to 6 characters
//   all others   Str(9:3), cut at 9, then 8, then a zero in 7 cuts to 5 characters; then
//                "." appended when no point is left for 4, 27, 28, 30, 32, 33, 38, 43, 60,
//                61, 84, 89, 90 and 104, ".0" for 42
// For values up to 99999.999 and down to -9999.999 the cutting removes trailing zeros only.
#pragma once

#include <cmath>
#include <cstdint>

#include "nc/NcGeneratorState.h"
#include "nc/NcText.h"

namespace zevo {

// Dialect 80 writes its coordinates in inches.
inline constexpr float kMillimetresPerInch = 25.4f;

// The value in the notation of the dialect (table above), without letter or blanks.
NcText FormatNcNumber(float value, int dialect);
// The same text appended to text (cut at its capacity), without a text of its own.
void AppendNcNumber(NcText& text, float value, int dialect);
inline NcText FormatNcNumber(float value, const TNcGeneratorState& state) {
    return FormatNcNumber(value, state.Dialect);
}
// The value rounded to an integer (halves to even), in decimal, at most 15 characters.
// Values beyond the integers are written as they round, never through an integer cast.
NcText FormatRoundedInteger(float value);
// An integer in plain decimal.
NcText FormatNcInteger(int64_t value);
// The integer in at least width digits, with leading zeros (a minus sign counts as one).
NcText FormatNcIntegerPadded(int64_t value, int width);
// The value with three decimals, trailing zeros dropped and the point with them when no
// decimal is left: 2.5 gives "2.5", 3.0 gives "3".
NcText FormatTrimmedNumber(float value);
// The value with exactly that many decimals (0 to 8) and no blanks: 2.5 with 4 gives
// "2.5000".
NcText FormatFixedDecimals(float value, int decimals);
// Resolution of the dialect's coordinates: 10000 steps per mm for 25, 26, 45, 80 and 81,
// 100 for 48, 1000 for all others.
inline float DialectResolution(int dialect) {
    switch (dialect) {
    case 25: case 26: case 45: case 80: case 81: return 10000.0f;
    case 48: return 100.0f;
    default: return 1000.0f;
    }
}
// The value rounded to an integer, halves to the even neighbour: the result of
// std::nearbyint in the default rounding mode (the program never changes it), without the
// library call. Below 2^23 adding and taking away 2^23 leaves exactly that integer; larger
// floats, infinities and NaN are their own result.
inline float RoundedHalfEven(float value) {
    constexpr float kTwoTo23 = 8388608.0f;
    const float magnitude = std::fabs(value);
    if (!(magnitude < kTwoTo23)) return value;
    return std::copysign((magnitude + kTwoTo23) - kTwoTo23, value);
}
// Rounds a coordinate in place to the dialect's resolution, so that a change below the
// written resolution compares equal and produces no word.
void RoundToDialectResolution(float& value, int dialect);
inline void RoundToDialectResolution(float& value, const TNcGeneratorState& state) {
    RoundToDialectResolution(value, state.Dialect);
}
// The same as a result, for the fields of packed records.
inline float RoundedToDialectResolution(float value, int dialect) {
    const float k = DialectResolution(dialect);
    return RoundedHalfEven(value * k) / k;
}
inline float RoundedToDialectResolution(float value, const TNcGeneratorState& state) {
    return RoundedToDialectResolution(value, state.Dialect);
}

}  // namespace zevo
