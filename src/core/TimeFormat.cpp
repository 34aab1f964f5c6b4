/*
 * Builds the clock and date texts from one ClockMoment. Both texts take it from CurrentMoment,
 * which returns the moment held in g_fixed while one is set and otherwise breaks the system time
 * down into local fields.
 */
#include "core/TimeFormat.h"

#include <chrono>
#include <ctime>
#include <optional>

namespace zevo {

namespace {

std::optional<ClockMoment> g_fixed;

std::string TwoDigits(int v) {
    // Brings any number into 0 to 99, so that both characters are digits: 123 gives 23, -5 gives
    // 95.
    v = ((v % 100) + 100) % 100;
    return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

}  // namespace

ClockMoment CurrentMoment() {
    if (g_fixed) return *g_fixed;
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    ClockMoment m;
    m.year = local.tm_year + 1900;
    m.month = local.tm_mon + 1;
    m.day = local.tm_mday;
    m.hour = local.tm_hour;
    m.minute = local.tm_min;
    m.second = local.tm_sec;
    m.millisecond = static_cast<int>(ms);
    return m;
}

std::string FormatTimeNow() {
    // One reading serves all three fields, so the text cannot mix two different seconds.
    ClockMoment m = CurrentMoment();
    return TwoDigits(m.hour) + ":" + TwoDigits(m.minute) + ":" + TwoDigits(m.second) + " h ";
}

std::string FormatDateToday() {
    ClockMoment m = CurrentMoment();
    return TwoDigits(m.day) + "." + TwoDigits(m.month) + "." + TwoDigits(m.year % 100) + "  ";
}

void SetFixedClock(const ClockMoment& moment) { g_fixed = moment; }

void ClearFixedClock() { g_fixed.reset(); }

void ResetTimeFormat() { g_fixed.reset(); }

}  // namespace zevo
