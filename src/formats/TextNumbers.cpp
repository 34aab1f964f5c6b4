/*
 * Cuts number runs out of loosely formatted text and converts them with std::from_chars.
 * ReadNumberRun and ReadIntegerRun share FindRun, which moves pos past the run before its form is
 * checked, so a caller looping over a line also gets past a malformed number. ParseDecimal checks
 * the form itself before it converts.
 */
#include "formats/TextNumbers.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace zevo {

// The cast matters: std::isdigit is undefined for a negative char. Only the capital E counts, so
// with exponent set "1e5" is two runs, 1 and 5.
bool IsNumberRunChar(char c, bool exponent) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || (exponent && c == 'E');
}

bool ParseDecimal(std::string_view text, double& value, bool exponent) {
    value = 0;
    size_t i = 0;
    const size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // By now ".5" and "5." have passed, while "", "-" and "." fail; a digit also means that
    // text[0] below exists.
    if (digits == 0) return false;
    if (i < n && exponent && text[i] == 'E') {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    // "12-5" and "1.2.3" are single runs that stop the scan early, so they fail as a whole instead
    // of giving 12 or 1.2.
    if (i != n) return false;
    // from_chars takes no leading '+' and reads 'E' as the exponent letter.
    const size_t start = text[0] == '+' ? 1 : 0;
    double v = 0;
    const auto res = std::from_chars(text.data() + start, text.data() + n, v, std::chars_format::general);
    // "1E999" has a valid form but is out of range; value then keeps the 0 set at the start.
    if (res.ec != std::errc() || res.ptr != text.data() + n || !std::isfinite(v)) return false;
    value = v;
    return true;
}

namespace {

// The bounds of the next run from pos; false when there is none.
bool FindRun(std::string_view text, size_t& pos, size_t& begin, bool exponent, size_t maxRun) {
    while (pos < text.size() && !IsNumberRunChar(text[pos], exponent)) ++pos;
    begin = pos;
    while (pos < text.size() && IsNumberRunChar(text[pos], exponent) && pos - begin < maxRun) ++pos;
    return pos > begin;
}

}  // namespace

bool ReadNumberRun(std::string_view text, size_t& pos, double& value, bool exponent, size_t maxRun) {
    value = 0;
    size_t begin = 0;
    if (!FindRun(text, pos, begin, exponent, maxRun)) return false;
    return ParseDecimal(text.substr(begin, pos - begin), value, exponent);
}

bool ReadIntegerRun(std::string_view text, size_t& pos, long long& value, bool& found, size_t maxRun) {
    value = 0;
    size_t begin = 0;
    found = FindRun(text, pos, begin, false, maxRun);
    if (!found) return false;
    const std::string_view run = text.substr(begin, pos - begin);
    const size_t start = run[0] == '+' || run[0] == '-' ? 1 : 0;
    if (start == run.size()) return false;
    for (size_t i = start; i < run.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(run[i]))) return false;
    long long v = 0;
    const auto res = std::from_chars(run.data() + start, run.data() + run.size(), v);
    // The digits are converted without their sign, so negating v below cannot overflow.
    if (res.ec != std::errc()) return false;
    value = run[0] == '-' ? -v : v;
    return true;
}

}  // namespace zevo
