// Clock and date texts for the event log and reports.
#pragma once

#include <string>

namespace zevo {

// The current local time: "hh:mm:ss h " (two digits each with leading zeros).
std::string FormatTimeNow();
// Today's local date: "dd.mm.yy  " (the last two digits of the year, two blanks).
std::string FormatDateToday();

// Tests fix the clock: every routine above then reads this moment instead of the
// system clock. ClearFixedClock goes back to the system clock.
struct ClockMoment {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};
void SetFixedClock(const ClockMoment& moment);
void ClearFixedClock();
// The moment the routines above read (the fixed one in tests, else the local time).
ClockMoment CurrentMoment();

// Puts the clock back to the system clock.
void ResetTimeFormat();

}  // namespace zevo
