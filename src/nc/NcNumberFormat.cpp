#include "nc/NcNumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "nc/DecimalDigits.h"

namespace zevo {

namespace {

// A fixed-notation field: up to 39 integer digits of a float, a sign, the point and a
// few decimals, or "nan" and "inf". The buffer is as long as a text can be, so that
// copying the field into a text never reads beyond it.
struct Field {
    char chars[NcText::kCapacity + 1];
    size_t length = 0;

    // Character at 1-based position p, or 0 beyond the end.
    char At(size_t p) const { return p >= 1 && p <= length ? chars[p - 1] : '\0'; }
    // Cuts the field before position p when a zero stands there; true when it cut.
    bool CutZeroAt(size_t p) {
        if (At(p) != '0') return false;
        length = p - 1;
        return true;
    }
    void KeepFirst(size_t n) {
        if (n < length) length = n;
    }
    // The field without its leading blanks.
    std::string_view Text() const {
        size_t first = 0;
        while (first < length && chars[first] == ' ') ++first;
        return std::string_view(chars + first, length - first);
    }
    NcText Trimmed() const { return NcText(Text()); }
};

constexpr int kMaxExactDecimals = 8;
constexpr double kPowersOfTen[kMaxExactDecimals + 1] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
constexpr double kLargestScaled = 1e18;  // below this a scaled value fits an unsigned 64-bit integer

// The digits of the value with that many decimals into digits (at least 60 characters);
// returns their number. A float times 10^d for d up to 8 is exact in a double (24 bits of
// the float and at most 19 of 5^d), so rounding that product to an integer, halves to even,
// rounds the value at its last decimal exactly as to_chars does; the integer is then
// written as digits. Other values (not finite, too large, more decimals) go through
// to_chars.
size_t FixedDigits(float value, int decimals, char* digits) {
    const double scaled = decimals >= 0 && decimals <= kMaxExactDecimals
                              ? static_cast<double>(value) * kPowersOfTen[decimals]
                              : INFINITY;
    if (!(std::fabs(scaled) < kLargestScaled)) {
        const auto result = std::to_chars(digits, digits + 60, static_cast<double>(value), std::chars_format::fixed,
                                          decimals);
        return static_cast<size_t>(result.ptr - digits);
    }
    const double rounded = std::nearbyint(scaled);
    auto n = static_cast<uint64_t>(std::fabs(rounded));
    // The digits from the last one backwards: the decimals, the point, the integer part.
    char reversed[32];
    size_t count = 0;
    for (int d = 0; d < decimals; ++d) {
        reversed[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    if (decimals > 0) reversed[count++] = '.';
    do {
        reversed[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    size_t length = 0;
    if (value < 0.0f) digits[length++] = '-';  // also when it rounds to zero
    while (count > 0) digits[length++] = reversed[--count];
    return length;
}

// Whether a value below zero that rounds to zero keeps its minus.
enum class ZeroSign { Kept, Dropped };

// Str(value:width:decimals): the value rounded at its last decimal (exact halves to the
// even neighbour), right-aligned in width characters, wider when it needs more. A value
// below zero that rounds to zero is "-0.000" with its minus kept, and "0.000" with it
// dropped.
Field StrField(float value, int width, int decimals, ZeroSign zeroSign) {
    char digits[60];
    const size_t n = FixedDigits(value, decimals, digits);
    size_t start = 0;
    if (zeroSign == ZeroSign::Dropped && n > 0 && digits[0] == '-') {
        bool zero = true;
        for (size_t i = 1; i < n; ++i)
            if (digits[i] != '0' && digits[i] != '.') zero = false;
        if (zero) start = 1;
    }
    const size_t length = n - start;
    Field field;
    const size_t pad = static_cast<size_t>(width) > length ? static_cast<size_t>(width) - length : 0;
    for (size_t i = 0; i < pad; ++i) field.chars[i] = ' ';
    for (size_t i = 0; i < length; ++i) field.chars[pad + i] = digits[start + i];
    field.length = pad + length;
    return field;
}

// The field of FormatRoundedInteger.
Field RoundedIntegerField(float value) {
    Field field = StrField(std::nearbyint(value), 0, 0, ZeroSign::Dropped);
    field.KeepFirst(15);
    return field;
}

bool AppendsPoint(int dialect) {
    switch (dialect) {
    case 4: case 27: case 28: case 30: case 32: case 33: case 38: case 43: case 60: case 61: case 84: case 89:
    case 90: case 104:
        return true;
    default:
        return false;
    }
}

// The dialects with a notation of their own (48 only cuts its common field differently).
bool HasOwnNotation(int dialect) {
    switch (dialect) {
    case 9: case 23: case 25: case 26: case 31: case 45: case 48: case 80: case 81: case 87: case 106:
        return true;
    default:
        return false;
    }
}

}  // namespace

WholeNumberSuffix WholeNumberSuffixOf(int dialect) {
    if (AppendsPoint(dialect)) return {{'.', '\0'}, 1};
    if (dialect == 42) return {{'.', '0'}, 2};
    return {};
}

size_t WriteCommonNotation(float value, int dialect, char* out) {
    return WriteCommonNumber(value, out, WholeNumberSuffixOf(dialect));
}

namespace {

// AppendNcNumber for the values the common notation does not write and for the dialects
// of their own notation: the field of the dialect's rule. Out of line, so that the common
// notation does not set up the frame of a field.
[[gnu::noinline]] void AppendFieldNumber(NcText& text, float value, int dialect) {
    switch (dialect) {
    case 9:
    case 106:
        text += RoundedIntegerField(value * 1000.0f).Text();
        return;
    case 87: {
        const Field f = StrField(value * 1000.0f, 9, 0, ZeroSign::Kept);
        if (value >= 0.0f) text += '+';
        text += f.Text();
        return;
    }
    case 23: {
        Field f = StrField(value, 9, 3, ZeroSign::Kept);
        if (f.CutZeroAt(9)) f.CutZeroAt(8);
        text += f.Text();
        return;
    }
    case 25:
    case 45:
    case 81: {
        Field f = StrField(value, 11, 4, ZeroSign::Kept);
        if (f.CutZeroAt(11) && f.CutZeroAt(10) && f.CutZeroAt(9)) f.CutZeroAt(8);
        text += f.Text();
        return;
    }
    case 26: {
        Field f = StrField(value, 11, 4, ZeroSign::Kept);
        if (f.CutZeroAt(11) && f.CutZeroAt(10)) f.CutZeroAt(9);
        text += f.Text();
        return;
    }
    case 31:
        text += StrField(value, 9, 2, ZeroSign::Kept).Text();
        return;
    case 80: {
        Field f = StrField(value / kMillimetresPerInch, 11, 4, ZeroSign::Kept);
        if (f.CutZeroAt(11) && f.CutZeroAt(10) && f.CutZeroAt(9) && f.At(8) == '0') f.KeepFirst(6);
        text += f.Text();
        return;
    }
    default: {
        Field f = StrField(value, 9, 3, ZeroSign::Kept);
        if (f.CutZeroAt(9) && f.CutZeroAt(8) && f.At(7) == '0') f.KeepFirst(5);
        if (dialect == 48) f.KeepFirst(8);
        const std::string_view number = f.Text();
        text += number;
        if (number.find('.') == std::string_view::npos) {
            if (AppendsPoint(dialect)) text += '.';
            else if (dialect == 42) text += ".0";
        }
        return;
    }
    }
}

}  // namespace

NcText FormatRoundedInteger(float value) { return RoundedIntegerField(value).Trimmed(); }

NcText FormatNcIntegerPadded(int64_t value, int width) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    const int length = static_cast<int>(result.ptr - digits);
    NcText text;
    for (int i = length; i < width; ++i) text += '0';
    text += std::string_view(digits, static_cast<size_t>(length));
    return text;
}

NcText FormatNcInteger(int64_t value) { return FormatNcIntegerPadded(value, 0); }

NcText FormatTrimmedNumber(float value) {
    Field field = StrField(value, 0, 3, ZeroSign::Dropped);
    std::string_view text(field.chars, field.length);
    const size_t point = text.find('.');
    if (point != std::string_view::npos) {
        while (field.length > point + 1 && field.chars[field.length - 1] == '0') --field.length;
        if (field.length == point + 1) --field.length;
    }
    return field.Trimmed();
}

NcText FormatFixedDecimals(float value, int decimals) {
    return StrField(value, 0, decimals, ZeroSign::Dropped).Trimmed();
}

void AppendNcNumber(NcText& text, float value, int dialect) {
    if (!HasOwnNotation(dialect)) {
        // Straight into the text when it has the room.
        char digits[kCommonNotationRoom];
        const bool inPlace = text.Room() >= kCommonNotationRoom;
        const size_t n = WriteCommonNotation(value, dialect, inPlace ? text.End() : digits);
        if (n > 0) {
            if (inPlace) text.Grow(n);
            else text += std::string_view(digits, n);
            return;
        }
    }
    AppendFieldNumber(text, value, dialect);
}

NcText FormatNcNumber(float value, int dialect) {
    NcText text;
    AppendNcNumber(text, value, dialect);
    return text;
}

void RoundToDialectResolution(float& value, int dialect) { value = RoundedToDialectResolution(value, dialect); }

}  // namespace zevo
