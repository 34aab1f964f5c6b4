#include "nc/NcNumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstddef>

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
    NcText Trimmed() const {
        size_t first = 0;
        while (first < length && chars[first] == ' ') ++first;
        return NcText(std::string_view(chars + first, length - first));
    }
};

// Str(value:width:decimals): the value rounded at its last decimal (exact halves to the
// even neighbour), right-aligned in width characters, wider when it needs more. A value
// that rounds to zero loses its minus ("-0.000" would read as a value that is not there).
Field StrField(float value, int width, int decimals) {
    char digits[60];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, static_cast<double>(value), std::chars_format::fixed, decimals);
    size_t n = static_cast<size_t>(result.ptr - digits);
    size_t start = 0;
    if (n > 0 && digits[0] == '-') {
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

bool AppendsPoint(int dialect) {
    switch (dialect) {
    case 4: case 27: case 28: case 30: case 32: case 33: case 38: case 43: case 60: case 61: case 84: case 89:
    case 90: case 104:
        return true;
    default:
        return false;
    }
}

}  // namespace

NcText FormatRoundedInteger(float value) {
    Field field = StrField(std::nearbyint(value), 0, 0);
    field.KeepFirst(15);
    return field.Trimmed();
}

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
    Field field = StrField(value, 0, 3);
    std::string_view text(field.chars, field.length);
    const size_t point = text.find('.');
    if (point != std::string_view::npos) {
        while (field.length > point + 1 && field.chars[field.length - 1] == '0') --field.length;
        if (field.length == point + 1) --field.length;
    }
    return field.Trimmed();
}

NcText FormatFixedDecimals(float value, int decimals) { return StrField(value, 0, decimals).Trimmed(); }

NcText FormatNcNumber(float value, int dialect) {
    switch (dialect) {
    case 9:
    case 106:
        return FormatRoundedInteger(value * 1000.0f);
    case 87: {
        const NcText number = StrField(value * 1000.0f, 9, 0).Trimmed();
        return value >= 0.0f ? NcText("+") + number : number;
    }
    case 23: {
        Field f = StrField(value, 9, 3);
        if (f.CutZeroAt(9)) f.CutZeroAt(8);
        return f.Trimmed();
    }
    case 25:
    case 45:
    case 81: {
        Field f = StrField(value, 11, 4);
        if (f.CutZeroAt(11) && f.CutZeroAt(10) && f.CutZeroAt(9)) f.CutZeroAt(8);
        return f.Trimmed();
    }
    case 26: {
        Field f = StrField(value, 11, 4);
        if (f.CutZeroAt(11) && f.CutZeroAt(10)) f.CutZeroAt(9);
        return f.Trimmed();
    }
    case 31:
        return StrField(value, 9, 2).Trimmed();
    case 80: {
        Field f = StrField(value / kMillimetresPerInch, 11, 4);
        if (f.CutZeroAt(11) && f.CutZeroAt(10) && f.CutZeroAt(9) && f.At(8) == '0') f.KeepFirst(6);
        return f.Trimmed();
    }
    default: {
        Field f = StrField(value, 9, 3);
        if (f.CutZeroAt(9) && f.CutZeroAt(8) && f.At(7) == '0') f.KeepFirst(5);
        if (dialect == 48) f.KeepFirst(8);
        NcText text = f.Trimmed();
        if (!text.Contains('.')) {
            if (AppendsPoint(dialect)) text += '.';
            else if (dialect == 42) text += ".0";
        }
        return text;
    }
    }
}

float DialectResolution(int dialect) {
    switch (dialect) {
    case 25: case 26: case 45: case 80: case 81: return 10000.0f;
    case 48: return 100.0f;
    default: return 1000.0f;
    }
}

float RoundedToDialectResolution(float value, int dialect) {
    const float k = DialectResolution(dialect);
    return std::nearbyint(value * k) / k;
}

void RoundToDialectResolution(float& value, int dialect) { value = RoundedToDialectResolution(value, dialect); }

}  // namespace zevo
