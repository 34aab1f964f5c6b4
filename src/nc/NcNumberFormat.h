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

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "nc/DecimalDigits.h"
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
// The room WriteCommonNotation writes in: its numbers have at most nine characters (a
// minus, four digits, the point and three decimals); it writes the digits of the integer
// part in eight bytes, then the four of the tail, nine at most.
inline constexpr size_t kCommonNotationRoom = 9;
// What the common notation of a dialect puts behind a number without decimals: nothing,
// "." (dialects 4, 27, 28, 30, 32, 33, 38, 43, 60, 61, 84, 89, 90 and 104) or ".0" (42).
struct WholeNumberSuffix {
    char chars[2] = {};
    uint8_t length = 0;
};
WholeNumberSuffix WholeNumberSuffixOf(int dialect);
// The common notation of a value whose three-decimal form has at most nine characters, so
// that it fills the field of nine to its end and the cuts of the rule only drop the
// trailing zeros of its decimals, and the point with the last of them: the rounded
// thousandths (exact halves to even, a minus on any value below zero), then the suffix
// when no decimal is left. Held as words, not as characters in memory, so that a line
// put together of several numbers is only stored, never read back while it is made.
struct CommonNumber {
    uint64_t Integer = 0;  // the digits of the integer part, the first in the low byte
    uint32_t Tail = 0;     // the point and the decimals, or the suffix
    uint8_t Minus = 0;
    uint8_t IntegerLength = 0;
    uint8_t TailLength = 0;
};
// The common notation of the value; false for a value that needs the field.
//
// The thousandths are made as eight digits at once (EightDigits): five of the integer part,
// of which the leading zeros are shifted out (the last one always stays), and three
// decimals, of which those up to the last that is not 0 count.
inline bool MakeCommonNumber(float value, WholeNumberSuffix suffix, CommonNumber& number) {
    // A float times 1000 is exact in a double. Below 2^52 adding and taking away 2^52
    // rounds it to the integer, halves to even, as std::nearbyint does in the default
    // rounding mode; larger values and NaN fail the test.
    constexpr double kTwoTo52 = 4503599627370496.0;
    const double scaled = std::fabs(static_cast<double>(value) * 1000.0);
    const bool minus = value < 0.0f;
    if (!(scaled < (minus ? 1e7 : 1e8))) return false;
    const auto thousandths = static_cast<uint32_t>((scaled + kTwoTo52) - kTwoTo52);
    if (thousandths >= (minus ? 10000000u : 100000000u)) return false;

    const uint64_t digits = EightDigits(thousandths);
    const uint64_t values = digits ^ 0x3030303030303030ull;  // each byte the digit's value
    // Leading zeros among the first four digits: the low bytes of the word.
    const int zeros = std::countr_zero((values & 0xFFFFFFFFull) | (uint64_t{1} << 32)) >> 3;
    number.Minus = minus;
    number.Integer = (digits & 0xFFFFFFFFFFull) >> (8 * zeros);
    number.IntegerLength = static_cast<uint8_t>(5 - zeros);
    const int decimals = (std::bit_width(values >> 40) + 7) >> 3;  // up to the last that is not 0
    if (decimals > 0) {
        number.Tail = static_cast<uint32_t>('.' | ((digits >> 40) << 8));
        number.TailLength = static_cast<uint8_t>(1 + decimals);
    } else {
        number.Tail = static_cast<uint32_t>(static_cast<uint8_t>(suffix.chars[0]) |
                                            static_cast<uint8_t>(suffix.chars[1]) << 8);
        number.TailLength = suffix.length;
    }
    return true;
}
// The characters of the number at out (room for kCommonNotationRoom: the minus is always
// stored, the integer part as eight bytes, the tail as four); the end of them.
inline char* StoreCommonNumber(char* out, const CommonNumber& number) {
    out[0] = '-';
    char* p = out + number.Minus;
    std::memcpy(p, &number.Integer, sizeof number.Integer);
    p += number.IntegerLength;
    std::memcpy(p, &number.Tail, sizeof number.Tail);
    return p + number.TailLength;
}
// MakeCommonNumber and StoreCommonNumber at out; the number of characters, or 0 for a
// value that needs the field.
inline size_t WriteCommonNumber(float value, char* out, WholeNumberSuffix suffix) {
    CommonNumber number;
    if (!MakeCommonNumber(value, suffix, number)) return 0;
    return static_cast<size_t>(StoreCommonNumber(out, number) - out);
}
// WriteCommonNumber with the suffix of the dialect. For a dialect without a notation of
// its own these are the characters AppendNcNumber appends.
size_t WriteCommonNotation(float value, int dialect, char* out);
// " " letter and the number at out (room for 2 + kCommonNotationRoom characters); the end
// of the word.
inline char* StoreCommonWord(char* out, char letter, const CommonNumber& number) {
    out[0] = ' ';
    out[1] = letter;
    return StoreCommonNumber(out + 2, number);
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
