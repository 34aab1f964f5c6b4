/*
 * Converts between the value text of a property's data line and C++ numbers and strings. Each
 * numeric Take routine goes through TakeRealValue, which finds a run of number characters, has
 * ParseDecimal check it as a whole and shortens the caller's line; the integer forms then round
 * and range-check the result. The line itself is the read position, so values must be taken in the
 * order in which they were written.
 */
#include "reliefmodel/PropertyValues.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zevo {

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == '.'; }

// Assumes the default rounding mode of nearbyint: 2.5 gives 2 and 3.5 gives 4. The limits are
// tested before the cast because converting a double outside the int32_t range is undefined.
int32_t RoundHalfEven(double value) {
    if (std::isnan(value)) return 0;
    const double r = std::nearbyint(value);
    if (r <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (r >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

namespace {

// A complete decimal number: optional sign, digits with at most one ".", at least one
// digit. False for anything else.
bool ParseDecimal(const std::string& run, double& value) {
    size_t i = 0;
    bool negative = false;
    // The sign is taken by hand because std::from_chars accepts no leading "+"; a second sign then
    // fails in the scan below.
    if (i < run.size() && (run[i] == '+' || run[i] == '-')) negative = run[i++] == '-';
    const std::string body = run.substr(i);
    bool digit = false, point = false;
    for (char c : body) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // Stops runs such as "-" or "." that have passed the scan without a digit.
    if (!digit) return false;
    double parsed = 0.0;
    const auto result = std::from_chars(body.data(), body.data() + body.size(), parsed, std::chars_format::fixed);
    if (result.ec != std::errc() || result.ptr != body.data() + body.size()) return false;
    value = negative ? -parsed : parsed;
    return true;
}

void CutLine(std::string& line, size_t maxLength) {
    if (line.size() > maxLength) line.resize(maxLength);
}

}  // namespace

float TakeRealValue(std::string& line, size_t maxLength, float defaultValue) {
    size_t start = 0;
    while (start < line.size() && !IsNumberChar(line[start])) ++start;
    if (start == line.size()) return defaultValue;
    size_t end = start;
    while (end < line.size() && IsNumberChar(line[end])) ++end;
    double value = 0.0;
    const bool parsed = ParseDecimal(line.substr(start, end - start), value);
    // Erased before the result is judged, so a bad run costs one value and the next call reads the
    // following one: " 1,5 3" gives the default and leaves " 3".
    line.erase(0, end);
    CutLine(line, maxLength);
    // Beyond single precision the number is no value of a data line.
    if (!parsed || std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) return defaultValue;
    return static_cast<float>(value);
}

float TakeReal(std::string& line, size_t maxLength) { return TakeRealValue(line, maxLength, 0.0f); }

uint8_t TakeByteValueOr(std::string& line, size_t maxLength, uint8_t defaultValue) {
    const int32_t v = RoundHalfEven(TakeRealValue(line, maxLength, defaultValue));
    return (v >= 0 && v <= 255) ? static_cast<uint8_t>(v) : defaultValue;
}

uint8_t TakeByte(std::string& line, size_t maxLength) {
    const int32_t v = RoundHalfEven(TakeReal(line, maxLength));
    return (v >= 0 && v <= 255) ? static_cast<uint8_t>(v) : 0;
}

int16_t TakeSmallInt(std::string& line, size_t maxLength) {
    const int32_t v = RoundHalfEven(TakeReal(line, maxLength));
    // Both ends are exclusive: 32766 passes, 32767 and -32767 give 0.
    return (v > -32767 && v < 32767) ? static_cast<int16_t>(v) : 0;
}

std::string TakeTextValue(std::string& line, size_t maxLength) {
    size_t start = 0;
    while (start < line.size() && line[start] == ' ') ++start;
    std::string text;
    size_t rest = 0;
    // An empty or all-blank line also comes here; open then lies behind the end and the text stays
    // empty.
    if (start == line.size() || line[start] == '"') {
        const size_t open = start + 1;
        const size_t close = open < line.size() ? line.find('"', open) : std::string::npos;
        if (open < line.size()) text = line.substr(open, close == std::string::npos ? std::string::npos : close - open);
        rest = close == std::string::npos ? line.size() : close + 1;
    } else {
        const size_t blank = line.find(' ', start);
        text = line.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
        // The unquoted form swallows its separating blank, the quoted form leaves it: "abc 3"
        // leaves "3", but "abc" in quotes leaves " 3".
        rest = blank == std::string::npos ? line.size() : blank + 1;
    }
    if (text.empty()) return text;
    line.erase(0, rest);
    CutLine(line, maxLength);
    return text;
}

// Nothing is escaped, so a double quote inside the text ends it early when TakeTextValue reads it
// back.
std::string QuoteText(const std::string& text) { return "\"" + text + "\""; }

std::string FormatPropertyReal(double value) {
    if (!std::isfinite(value)) return "0";
    // The largest double needs 309 digits before the point, so sign, point and 3 decimals still
    // fit and the result needs no error check.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 3);
    std::string text(buffer, result.ptr);
    const size_t point = text.find('.');
    // The loop stops at the point at the latest, so zeros before it survive: "100.000" becomes
    // "100." and then "100".
    if (point != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    // Small negatives round to this form: -0.0001 gives "-0.000", then "-0".
    if (text == "-0") text = "0";
    return text;
}

std::string FormatPropertyInteger(int32_t value) { return std::to_string(value); }

}  // namespace zevo
