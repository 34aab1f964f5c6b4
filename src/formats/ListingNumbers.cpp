#include "formats/ListingNumbers.h"

#include <charconv>
#include <cmath>

#include "core/NumberFormat.h"

namespace zevo {

std::string FormatListingNumber(float value) {
    return FormatNumber(0, 3, std::isfinite(value) ? value : 0.0f);
}

namespace {

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// The next run of number characters; empty when there is none.
std::string_view NextRun(std::string_view text, size_t& pos, size_t maxRun) {
    while (pos < text.size() && !IsNumberChar(text[pos])) ++pos;
    const size_t start = pos;
    while (pos < text.size() && IsNumberChar(text[pos]) && pos - start < maxRun) ++pos;
    std::string_view run = text.substr(start, pos - start);
    // A leading plus sign is allowed before the number.
    if (run.size() > 1 && run.front() == '+' && run[1] != '-' && run[1] != '+') run.remove_prefix(1);
    return run;
}

}  // namespace

bool ReadListingNumber(std::string_view text, size_t& pos, double& value, size_t maxRun) {
    const std::string_view run = NextRun(text, pos, maxRun);
    if (run.empty()) return false;
    double v = 0;
    const auto result = std::from_chars(run.data(), run.data() + run.size(), v, std::chars_format::fixed);
    if (result.ec != std::errc() || result.ptr != run.data() + run.size()) return false;
    value = v;
    return true;
}

bool ReadListingInteger(std::string_view text, size_t& pos, long long& value, size_t maxRun) {
    const std::string_view run = NextRun(text, pos, maxRun);
    if (run.empty()) return false;
    long long v = 0;
    const auto result = std::from_chars(run.data(), run.data() + run.size(), v);
    if (result.ec != std::errc() || result.ptr != run.data() + run.size()) return false;
    value = v;
    return true;
}

}  // namespace zevo
